#pragma once
// The skin's frame for an undecorated window: a title bar with the application icon, the caption
// and the four title-bar buttons, an optional menu band under it, and the window menu. Dragging
// the bar moves the window, a double click maximises or restores it.
#include <gtkmm/accelgroup.h>
#include <gtkmm/box.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/window.h>

#include <functional>

#include "skin/SkinStyle.h"
#include "skin/TitleButton.h"
#include "ui/Colors.h"
#include "ui/Component.h"
#include "ui/Fonts.h"

namespace ui {
class Form;
}

namespace skin {

struct SkinFrameSettings {
  std::string caption;
  ui::FontSpec titleFont{.family = "Tahoma", .pixels = 11, .bold = true, .color = ui::clBlack};
  ui::TColor color = kSkinGrey;
  ui::TColor menuBarColor = kSkinGrey;
  ui::TColor borderColor = kFrameGrey;
  ui::TColor inactiveCaptionColor = ui::clInactiveCaption;
  int borderWidth = 1;
  int titleBarHeight = 20;
  int menuBarHeight = 0;
  int buttonTop = 4;
  bool drawAppIcon = true;
  bool canMaximize = true;
};

// A key that runs a window-menu command anywhere in the window; the menu shows it beside the text.
struct MenuKey {
  guint key = 0;  // 0: none
  Gdk::ModifierType modifiers{};
};

class SkinFrame : public ui::Component {
 public:
  // `requestClose` runs the window's close request (the form decides what closing means).
  SkinFrame(std::string name, Gtk::Window& window, const SkinFrameSettings& settings,
            std::function<void()> requestClose);

  const SkinFrameSettings& settings() const { return settings_; }
  std::string caption() const { return caption_.get_text(); }
  void setCaption(const std::string& caption) { caption_.set_text(caption); }
  Gtk::Widget& titleBar() { return bar_; }
  Gtk::Widget& menuBand() { return band_; }
  // Opens the window menu at the pointer (for a click) or, without a trigger, under the control box
  // with its first command selected (F10 opens it so, for the keyboard).
  void popupWindowMenu(const GdkEvent* trigger);
  // Adds a command of the window's own to the window menu: in the order added, between the window
  // commands and 关闭, set apart by separators. `text` may carry a mnemonic ("查找(_F)").
  Gtk::MenuItem& addMenuCommand(const std::string& text, std::function<void()> run, MenuKey key = {});
  // The same for an on/off setting: its check mark is `isOn()` each time the menu opens (the truth,
  // wherever it is kept); choosing it runs `turn` with the state the user asked for.
  Gtk::CheckMenuItem& addMenuCheck(const std::string& text, std::function<bool()> isOn, std::function<void(bool)> turn);
  void toggleMaximized();
  // Paints the frame border over the window's edge.
  void drawBorder(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) const;

 private:
  bool onBarPress(GdkEventButton* event);
  void onWindowState(GdkWindowState state);
  void buildMenu();
  void insertOwnCommand(Gtk::MenuItem& item);
  void refreshCaptionColour();

  Gtk::Window& window_;
  SkinFrameSettings settings_;
  std::function<void()> requestClose_;
  bool maximized_ = false;

  Gtk::EventBox bar_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 2};
  Gtk::EventBox iconBox_;
  Gtk::Image icon_;
  Gtk::Label caption_;
  Gtk::DrawingArea band_;
  Gtk::Menu menu_;
  Glib::RefPtr<Gtk::AccelGroup> keys_;  // the commands' keys, active in the whole window
  int ownCommandsEnd_ = 0;              // where the next command of the window's own goes in the menu
  bool hasOwnCommands_ = false;
  TitleButton* maxButton_ = nullptr;
  TitleButton* controlBox_ = nullptr;
};

// Gives the form the skin's frame: the title bar (and the menu band, if any) along the top of its
// client area, and the border around the window. The form owns the frame.
SkinFrame& addFrame(ui::Form& form, std::string name, const SkinFrameSettings& settings);

}  // namespace skin
