#include "windows/Main/FrmMain.h"

#include <glibmm/main.h>

#include <array>

#include "skin/StatusBar.h"
#include "skin/UrlLabel.h"
#include "ui/Application.h"
#include "ui/ApplicationEvents.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/Picture.h"
#include "web/DownloadNotices.h"
#include "web/WebBrowser.h"
#include "web/WebEngine.h"
#include "windows/Main/BrowserInputFilter.h"
#include "windows/Main/FrmPopup.h"
#include "windows/Main/MainWindowEntry.h"
#include "windows/Root/HeaderBand.h"

// The module's entry point: the launcher creates its main window through it.
extern "C" windows::TfrmMain* main_window_create(ui::Component* owner, const windows::Product* product) {
  return &owner->own<windows::TfrmMain>(*product);
}

namespace windows {
namespace {

ui::FormSettings formSettings() {
  ui::FormSettings s = TfrmRoot::defaults();
  s.role = "TfrmMain";
  s.clientWidth = 789;
  s.clientHeight = 775;
  s.minWidth = 130;
  s.minHeight = 50;
  s.resizable = true;
  s.maximized = true;
  s.color = skin::kSkinGrey;
  return s;
}

skin::SkinFrameSettings skinSettings(const Product& product) {
  skin::SkinFrameSettings s;
  s.caption = product.caption;
  s.menuBarHeight = 29;  // with the 20-pixel title bar: the first 49 pixels
  s.buttonTop = 2;
  return s;
}

struct WindowActionRow {
  const char* name;
  const char* caption;
  const char* hint;
  int imageIndex;
};

// The frame window's standard commands for child windows; this program opens none.
constexpr std::array<WindowActionRow, 6> kWindowActions{{
    {"WindowClose1", "关闭窗口(&l)", "Close", ui::kNoImage},
    {"WindowCascade1", "层叠窗口(&C)", "Cascade", 17},
    {"WindowTileHorizontal1", "水平平铺(&H)", "Tile Horizontal", 15},
    {"WindowTileVertical1", "垂直平铺(&T)", "Tile Vertical", 16},
    {"WindowMinimizeAll1", "全部最小化(&M)", "Minimize All", ui::kNoImage},
    {"WindowArrange1", "重新排列(&N)", "", ui::kNoImage},
}};

}  // namespace

TfrmMain::TfrmMain(const Product& product)
    : TfrmRoot("frmMain", formSettings(), product),
      suiMDIForm1_(skin::addFrame(*this, "suiMDIForm1", skinSettings(product))),
      panel1_(addHeaderBand(*this, {0, 49, 789, 79}, 4)),
      webBrowser1_(placePageArea()) {
  placeContactPanel();
  placeNonVisualComponents();
  FormCreate();
}

web::WebBrowser& TfrmMain::placePageArea() {
  place<skin::StatusBar>(client(), {0, 756, 789, 19}, ui::Align::Bottom, -1, "suiStatusBar1",
                         std::vector<int>{180, 200, 150, 50}, skin::kSkinGrey);
  // The watermark lies beneath the browser, which covers it.
  place<ui::Picture>(client(), {0, 128, 789, 628}, ui::Align::Client, -1, "Image1", product().pictures.background);
  auto* app = ui::Application::current();
  auto& browser = place<web::WebBrowser>(client(), {0, 128, 789, 628}, ui::Align::Client, 1, "WebBrowser1",
                                         app ? &web::WebEngine::of(*app, product().web) : nullptr);
  // Neither the mouse nor the keyboard (Menu key, Shift+F10) opens the engine's menu in this window.
  browser.setContextMenuEnabled(false);
  browser.openWindow = [this](web::WebBrowser& opener) { return openPopup(opener); };
  return browser;
}

void TfrmMain::placeContactPanel() {
  auto& contact = place<ui::Panel>(panel1_.layout(), {500, 1, 288, 77}, ui::Align::Right, 0, "Panel2",
                                   ui::Rect{500, 1, 288, 77}, ui::clWindow);
  place<ui::Label>(contact.layout(), {0, 30, 192, 19}, ui::Align::None, -1, "Label2", product().phoneCaption(),
                   ui::FontSpec{"MS Sans Serif", 19, true, true, false, ui::clTeal}, ui::Justify::Right);
  place<skin::UrlLabel>(contact.layout(), {65, 55, 112, 17}, ui::Align::None, -1, "suiURLLabel1", product().siteHost,
                        product().siteHost, ui::FontSpec{"Tahoma", 14, false, false, true, ui::clBlue}, ui::clRed);
}

void TfrmMain::placeNonVisualComponents() {
  auto& windowActions = own<ui::ActionList>("WindsowActionList", nullptr);
  for (const auto& row : kWindowActions)
    windowActions.own<ui::Action>(row.name, ui::Action::Settings{.caption = row.caption,
                                                                 .imageIndex = row.imageIndex,
                                                                 .category = "Window",
                                                                 .hint = row.hint,
                                                                 .enabled = false});
  if (ui::Application::current())
    own<ui::ApplicationEvents>("ApplicationEvents1", [this](GdkEvent* message, bool& handled) {
      ApplicationEvents1Message(message, handled);
    });
}

web::WebBrowser* TfrmMain::openPopup(web::WebBrowser& opener) {
  auto popup = std::make_unique<TfrmPopup>(product(), opener, window(), [this] {
    // Freed from the main loop: the close may come from inside the popup's own handlers.
    if (!popupRelease_.connected())
      popupRelease_ = Glib::signal_idle().connect([this] {
        releaseClosedPopups();
        return false;
      });
  });
  popups_.push_back(std::move(popup));
  return &popups_.back()->browser();
}

void TfrmMain::releaseClosedPopups() {
  std::erase_if(popups_, [](const std::unique_ptr<TfrmPopup>& popup) { return !popup->visible(); });
}

TfrmMain::~TfrmMain() {
  // The site's windows go with the main window, before the browser they were opened from.
  popupRelease_.disconnect();
  popups_.clear();
  destroyComponents();
  if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::FormCreate() {
  webBrowser1_.navigate(product().startUrl);
}

void TfrmMain::inid() {
  webBrowser1_.navigate(product().startUrl);
}

void TfrmMain::ApplicationEvents1Message(GdkEvent* message, bool& handled) {
  // Until the browser's window exists no window can lie inside it; asking for it earlier would
  // realise the hidden main window before its first size is known.
  if (!webBrowser1_.widget().get_realized()) return;
  GdkWindow* browserWindow = webBrowser1_.nativeWindow();
  if (auto verdict = filterVerdict(isDescendant(message->any.window, browserWindow), inputKind(*message)))
    handled = *verdict;
}

void TfrmMain::FormClose(ui::CloseAction& action) {
  auto* app = ui::Application::current();  // the running downloads stand beneath the question
  const std::string downloads =
      app ? web::runningDownloadsNote(web::WebEngine::of(*app, product().web).downloads().running()) : "";
  const int answer =
      ui::messageBox(&window(), "确实要退出系统吗？", "提示", ui::MB_YESNO | ui::MB_ICONINFORMATION, downloads);
  if (answer == ui::IDNO) {
    action = ui::CloseAction::None;
    return;
  }
  if (app) app->terminate();
}

}  // namespace windows
