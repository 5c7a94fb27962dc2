#include "windows/Launcher/LauncherWindow.h"

#include <array>

#include "platform/Log.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "windows/Base/HeaderBand.h"
#include "windows/Launcher/MainWindowModule.h"

namespace windows {
namespace {

ui::FormSettings formSettings() {
  ui::FormSettings s = BaseWindow::defaults();
  s.role = "TfrmRoot1";
  s.clientWidth = 456;
  s.clientHeight = 323;
  s.minWidth = 130;
  s.minHeight = 23;
  s.resizable = false;
  s.centred = true;
  s.color = skin::kSkinGrey;
  return s;
}

skin::SkinFrameSettings skinSettings(const Product& product) {
  skin::SkinFrameSettings s;
  s.caption = product.caption;
  s.menuBarHeight = 0;
  s.buttonTop = 4;
  s.canMaximize = false;  // the launcher keeps its size
  return s;
}

struct LabelRow {
  const char* name;
  ui::Rect bounds;
  const char* text;
};

// The two paragraphs, top to bottom (lbl8 is the third line of the second paragraph, lbl7 the fourth).
constexpr std::array<LabelRow, 8> kModeTexts{{
    {"lbl1", {16, 126, 180, 12}, "连网模式下，在后台可以实时看到"},
    {"lbl2", {3, 145, 192, 12}, "前台的销售情况，后台修改的资料能"},
    {"lbl3", {3, 164, 120, 12}, "在前台及时反映出来。"},
    {"lbl5", {17, 204, 180, 12}, "断网模式下，在后台不能及时看到"},
    {"lbl6", {5, 224, 192, 12}, "前台的销售情况，前台必须上传后台"},
    {"lbl8", {4, 243, 192, 12}, "才能看到前台的销售情况。后台修改"},
    {"lbl7", {5, 263, 180, 12}, "的基本资料必须下载到本地后才能"},
    {"lbl9", {3, 283, 60, 12}, "反映出来。"},
}};

const ui::FontSpec kButtonFont{.family = "Tahoma", .pixels = 11, .color = ui::clBlack};

}  // namespace

LauncherWindow::LauncherWindow(const Product& product)
    : BaseWindow("frmRoot1", formSettings(), product),
      mainWindowFactory(loadMainWindow),
      frame_(skin::addFrame(*this, "suiForm1", skinSettings(product))),
      headerBand_(addHeaderBand(*this, {0, 20, 456, 79}, 1)),
      onlineButton_(place<skin::SkinButton>(client(), {224, 118, 129, 82}, ui::Align::None, 2, "suiButton1", "连网模式",
                                            kButtonFont, [this] { onModeChosen(); })),
      offlineButton_(place<skin::SkinButton>(client(), {224, 214, 129, 81}, ui::Align::None, 3, "suiButton2",
                                             "断网模式", kButtonFont, [this] { onOfflineModeChosen(); })),
      progressBar_(place<ui::ProgressBar>(client(), {5, 301, 451, 17}, ui::Align::None, 4, "ProgressBar1", 0, 100, 10)),
      handOverTimer_(own<ui::Timer>("Timer1", 6000, [this] { handOver(); })),
      progressTimer_(own<ui::Timer>("Timer2", 1000, [this] { advanceProgress(); })) {
  placeModeTexts();
  ui::Application* app = ui::Application::current();
  if (app && app->sessionBus())
    trayAndBadge_ =
        std::make_unique<TrayAndBadge>(app->sessionBus(), product,
                                       TrayAndBadge::Commands{.showWindow = [app] { app->presentLatestWindow(); },
                                                              .quit = [this] { quit(); },
                                                              .showAccount =
                                                                  [this](const std::string& id) {
                                                                    if (mainWindow_) mainWindow_->showAccount(id);
                                                                  }});
}

void LauncherWindow::placeModeTexts() {
  // The contact caption stands beyond the band's right edge: it is not seen in the launcher.
  place<ui::Label>(headerBand_.layout(), {752, 24, 177, 19}, ui::Align::None, -1, "Label2", product().phoneCaption(),
                   ui::FontSpec{.family = "MS Sans Serif", .pixels = 19, .italic = true, .color = ui::clTeal},
                   ui::Justify::Right);
  for (const auto& row : kModeTexts)
    place<ui::Label>(client(), row.bounds, ui::Align::None, -1, row.name, row.text, font());
}

LauncherWindow::~LauncherWindow() {
  mainWindow_ = nullptr;
  destroyComponents();  // the main window it owns goes with it
}

void LauncherWindow::onModeChosen() {
  // One main window per run: once a mode is chosen the buttons no longer act.
  if (modeChosen_) return;
  modeChosen_ = true;
  onlineButton_.widget().set_sensitive(false);
  offlineButton_.widget().set_sensitive(false);
  try {
    mainWindow_ = &mainWindowFactory(*this, product());  // created hidden; it starts loading the start page at once
  } catch (const std::exception& e) {
    // Without its main window the program cannot go on: say so, and let the user try again.
    platform::logWarning("the main window cannot be loaded: %s", e.what());
    modeChosen_ = false;
    onlineButton_.widget().set_sensitive(true);
    offlineButton_.widget().set_sensitive(true);
    ui::messageBox(&window(), std::string("主窗口无法加载，程序安装可能不完整。\n") + e.what(), "错误",
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  if (trayAndBadge_)
    mainWindow_->signalIndicators().connect(
        [this](const DesktopIndicators& indicators) { trayAndBadge_->show(indicators); });
  handOverTimer_.setEnabled(true);
  progressTimer_.setEnabled(true);
}

void LauncherWindow::onOfflineModeChosen() {
  onlineButton_.click();
}

void LauncherWindow::handOver() {
  // The hand-over happens once: later ticks would pull a minimised main window back to the front.
  handOverTimer_.setEnabled(false);
  progressTimer_.setEnabled(false);
  mainWindow_->takeOver();
  handedOver_ = true;
  // From now on the main windows are what the program shows, also when all hide in the tray.
  if (ui::Application* app = ui::Application::current())
    app->setFallbackWindow([main = mainWindow_] { main->present(); });
  hide();
}

void LauncherWindow::quit() {
  if (handedOver_)
    mainWindow_->requestClose();
  else
    close();
}

void LauncherWindow::advanceProgress() {
  progressBar_.stepIt();
}

}  // namespace windows
