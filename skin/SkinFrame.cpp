/*
 * Builds a title bar, a menu band and a window menu, and turns the user's gestures into requests
 * to the window or to requestClose_. Maximising takes a round trip: toggleMaximized() only asks,
 * and the window-state event that follows sets maximized_ and the button's picture. The menu is
 * built once, and handlers on its show signal refresh what is enabled and checked at each opening.
 * addFrame() joins a frame to a form, which owns it and calls back into it to paint the border.
 */
#include "skin/SkinFrame.h"

#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include "ui/Form.h"

namespace skin {

SkinFrame::SkinFrame(std::string name, Gtk::Window& window, const SkinFrameSettings& settings,
                     std::function<void()> requestClose)
    : ui::Component(std::move(name)), window_(window), settings_(settings), requestClose_(std::move(requestClose)) {
  bar_.set_name(this->name());
  bar_.set_visible_window(true);
  bar_.add_events(Gdk::BUTTON_PRESS_MASK);
  // The false connects the handler ahead of GTK's default one.
  bar_.signal_button_press_event().connect(sigc::mem_fun(*this, &SkinFrame::onBarPress), false);
  bar_.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        // A brushed-metal band in the skin's grey, lighter at the top.
        const int h = bar_.get_allocated_height();
        const ui::Rgb c = ui::toRgb(settings_.color);
        auto gradient = Cairo::LinearGradient::create(0, 0, 0, h);
        gradient->add_color_stop_rgb(0, 1, 1, 1);
        gradient->add_color_stop_rgb(0.5, c.r / 255.0, c.g / 255.0, c.b / 255.0);
        // Dividing by 300 instead of 255 darkens the colour to 85 percent: a grey of 231 gives
        // 0.91 in the middle and 0.77 at the bottom.
        gradient->add_color_stop_rgb(1, c.r / 300.0, c.g / 300.0, c.b / 300.0);
        cr->set_source(gradient);
        cr->paint();
        // False lets drawing go on to the row of icon, caption and buttons, which lies over the
        // band.
        return false;
      },
      false);
  bar_.add(row_);

  if (settings_.drawAppIcon) {
    // The application's icon, which every window of the program carries.
    if (const auto icons = Gtk::Window::get_default_icon_list(); !icons.empty())
      icon_.set(icons.front()->scale_simple(16, 16, Gdk::INTERP_BILINEAR));
    // Without a visible window the box only catches input, and the metal band shows through behind
    // the icon.
    iconBox_.set_visible_window(false);
    iconBox_.add(icon_);
    iconBox_.set_margin_start(4);
    // Both ways out return true, so a press on the icon stops here and does not reach
    // onBarPress(), which would start moving the window.
    iconBox_.signal_button_press_event().connect([this](GdkEventButton* e) {
      if (e->type == GDK_2BUTTON_PRESS && e->button == 1) {
        requestClose_();  // as on the original platform: a double click on the icon closes
        return true;
      }
      popupWindowMenu(reinterpret_cast<GdkEvent*>(e));
      return true;
    });
    row_.pack_start(iconBox_, Gtk::PACK_SHRINK);
  }
  caption_.set_text(settings_.caption);
  caption_.set_xalign(0.5f);
  caption_.set_ellipsize(Pango::ELLIPSIZE_END);
  refreshCaptionColour();
  row_.pack_start(caption_, Gtk::PACK_EXPAND_WIDGET);

  // Laid out from the right edge leftwards: close, maximise, minimise, then the control box.
  row_.set_margin_end(4);
  auto addButton = [this](const char* buttonName, TitleButtonKind kind, std::function<void()> onClick) -> TitleButton& {
    auto& b = own<TitleButton>(buttonName, kind, std::move(onClick));
    b.widget().set_margin_top(settings_.buttonTop);
    row_.pack_end(b.widget(), Gtk::PACK_SHRINK);
    return b;
  };
  addButton("suiClose", TitleButtonKind::Close, [this] { requestClose_(); });
  // These two buttons are kept: onWindowState() uses maxButton_ and popupWindowMenu() uses
  // controlBox_, both without a null check, so they must be set before any event arrives.
  maxButton_ = &addButton("suiMax", TitleButtonKind::Max, [this] { toggleMaximized(); });
  addButton("suiMin", TitleButtonKind::Min, [this] { window_.iconify(); });
  controlBox_ = &addButton("suiControlBox", TitleButtonKind::ControlBox, [this] { popupWindowMenu(nullptr); });
  if (!settings_.canMaximize) maxButton_->widget().set_sensitive(false);
  row_.show_all();
  bar_.show();

  band_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    const ui::Rgb c = ui::toRgb(settings_.menuBarColor);
    cr->set_source_rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cr->paint();
    return true;
  });
  band_.show();

  // False leaves the event to the window's other handlers.
  window_.signal_window_state_event().connect([this](GdkEventWindowState* e) {
    onWindowState(e->new_window_state);
    return false;
  });
  window_.property_is_active().signal_changed().connect([this] { refreshCaptionColour(); });
  // F10 opens the menu as a desktop application's main menu (Alt+Space is the window manager's).
  window_.signal_key_press_event().connect(
      [this](GdkEventKey* e) {
        // Only a bare F10 counts. The mask drops Caps Lock and Num Lock from the state, so those
        // do not get in the way.
        if (e->keyval != GDK_KEY_F10 || (e->state & gtk_accelerator_get_default_mod_mask())) return false;
        popupWindowMenu(nullptr);
        return true;
      },
      false);
  buildMenu();
}

// A double click arrives as plain presses followed by a GDK_2BUTTON_PRESS, so the types are told
// apart. It is consumed even when the window cannot be maximised.
bool SkinFrame::onBarPress(GdkEventButton* event) {
  if (event->button == 1 && event->type == GDK_2BUTTON_PRESS) {
    if (settings_.canMaximize) toggleMaximized();
    return true;
  }
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    // From here the window manager runs the drag; it needs the position on the screen, not in the
    // bar, and the time of the press.
    window_.begin_move_drag(static_cast<int>(event->button), static_cast<int>(event->x_root),
                            static_cast<int>(event->y_root), event->time);
    return true;
  }
  if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
    popupWindowMenu(reinterpret_cast<GdkEvent*>(event));
    return true;
  }
  return false;
}

void SkinFrame::toggleMaximized() {
  if (maximized_)
    window_.unmaximize();
  else
    window_.maximize();
}

// Follows the state the window really has, so changes made by the window manager or by the menu
// are picked up as well.
void SkinFrame::onWindowState(GdkWindowState state) {
  maximized_ = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  maxButton_->setShowsRestore(maximized_);
}

void SkinFrame::refreshCaptionColour() {
  // Works on a copy, so the active colour in the settings is still there when the window becomes
  // active again.
  ui::FontSpec font = settings_.titleFont;
  if (!window_.property_is_active().get_value()) font.color = settings_.inactiveCaptionColor;
  ui::applyFont(caption_, font);
}

// The entry with a null text is the separator, and its index is where the window's own commands
// will go.
void SkinFrame::buildMenu() {
  struct Entry {
    const char* text;
    std::function<void()> run;
    std::function<bool()> enabled;
  };
  const bool resizable = settings_.canMaximize;
  // Button 0 marks the move and the resize as started from the keyboard, since no mouse press on
  // the window is behind them.
  const std::vector<Entry> entries{
      {"还原(_R)", [this] { window_.unmaximize(); }, [this] { return maximized_; }},
      {"移动(_M)", [this] { window_.begin_move_drag(0, 0, 0, GDK_CURRENT_TIME); }, [this] { return !maximized_; }},
      {"大小(_S)", [this] { window_.begin_resize_drag(Gdk::WINDOW_EDGE_SOUTH_EAST, 0, 0, 0, GDK_CURRENT_TIME); },
       [this, resizable] { return resizable && !maximized_; }},
      {"最小化(_N)", [this] { window_.iconify(); }, [] { return true; }},
      {"最大化(_X)", [this] { window_.maximize(); }, [this, resizable] { return resizable && !maximized_; }},
      {nullptr, nullptr, nullptr},
      {"关闭(_C)", [this] { requestClose_(); }, [] { return true; }},
  };
  for (const auto& entry : entries) {
    // Five commands come before the separator, so this is 5.
    if (!entry.text) ownCommandsEnd_ = static_cast<int>(menu_.get_children().size());
    if (!entry.text) {
      menu_.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
      continue;
    }
    auto* item = Gtk::make_managed<Gtk::MenuItem>(entry.text, true);
    item->signal_activate().connect(entry.run);
    // Asked at each opening, because maximized_ changes while the menu exists.
    menu_.signal_show().connect([item, enabled = entry.enabled] { item->set_sensitive(enabled()); });
    menu_.append(*item);
  }
  menu_.show_all();
  menu_.attach_to_widget(bar_);
}

// Keeps ownCommandsEnd_ one past the last own command. Starting at 5, the first call puts a
// separator at 5 and its item at 6 and leaves 7; the next item goes to 7. The separator from
// buildMenu() and 关闭 move down each time.
void SkinFrame::insertOwnCommand(Gtk::MenuItem& item) {
  if (!hasOwnCommands_) {  // the window commands, a separator, the window's own, a separator, 关闭
    auto* separator = Gtk::make_managed<Gtk::SeparatorMenuItem>();
    separator->show();
    menu_.insert(*separator, ownCommandsEnd_++);
    hasOwnCommands_ = true;
  }
  item.show();
  menu_.insert(item, ownCommandsEnd_++);
}

// The item is managed, so the menu deletes it; the returned reference must not outlive the frame.
Gtk::MenuItem& SkinFrame::addMenuCommand(const std::string& text, std::function<void()> run, MenuKey key) {
  auto* item = Gtk::make_managed<Gtk::MenuItem>(text, true);
  item->signal_activate().connect(std::move(run));
  if (key.key) {
    // One group serves all the commands and is made with the first key. It is attached to the
    // window, so the keys work while the menu is closed.
    if (!keys_) {
      keys_ = Gtk::AccelGroup::create();
      window_.add_accel_group(keys_);
    }
    item->add_accelerator("activate", keys_, key.key, key.modifiers, Gtk::ACCEL_VISIBLE);
  }
  insertOwnCommand(*item);
  return *item;
}

Gtk::CheckMenuItem& SkinFrame::addMenuCheck(const std::string& text, std::function<bool()> isOn,
                                            std::function<void(bool)> turn) {
  auto* item = Gtk::make_managed<Gtk::CheckMenuItem>(text, true);
  // GTK flips the mark before it emits, so get_active() is already the state asked for. Should
  // `turn` not carry it out, the next opening puts the mark back.
  auto toggled = item->signal_toggled().connect([item, turn = std::move(turn)] { turn(item->get_active()); });
  // The mark is set from the truth without counting as the user's choice.
  menu_.signal_show().connect([item, toggled, isOn = std::move(isOn)]() mutable {
    toggled.block();
    item->set_active(isOn());
    toggled.unblock();
  });
  insertOwnCommand(*item);
  return *item;
}

void SkinFrame::popupWindowMenu(const GdkEvent* trigger) {
  if (trigger) {
    menu_.popup_at_pointer(trigger);
    return;
  }
  // The menu's top left corner meets the bottom left corner of the control box.
  menu_.popup_at_widget(&controlBox_->widget(), Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  // True skips disabled items: in a window that is not maximised 还原 is off, and 移动 is selected.
  // This has to follow the popup, whose show handlers settle what is enabled.
  menu_.select_first(true);
}

void SkinFrame::drawBorder(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) const {
  if (settings_.borderWidth <= 0) return;
  const ui::Rgb c = ui::toRgb(settings_.borderColor);
  const double bw = settings_.borderWidth;
  cr->set_source_rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
  cr->set_line_width(bw);
  // A stroke lies half on each side of its path, so the path is inset by half the width. With a
  // border of 1 in a window 100 wide it runs from 0.5 to 99.5 and covers exactly the outermost
  // pixels.
  cr->rectangle(bw / 2, bw / 2, width - bw, height - bw);
  cr->stroke();
}

// The callbacks hold references to the form and the frame, so neither may be used once the form is
// gone.
SkinFrame& addFrame(ui::Form& form, std::string name, const SkinFrameSettings& settings) {
  auto& frame = form.own<SkinFrame>(std::move(name), form.window(), settings, [&form] { form.close(); });
  const int width = form.settings().clientWidth;
  form.client().put(frame.titleBar(), {0, 0, width, settings.titleBarHeight}, ui::Align::Top);
  // The band starts where the title bar ends, at 20 by default; with a height of 0 it is never
  // placed.
  if (settings.menuBarHeight > 0)
    form.client().put(frame.menuBand(), {0, settings.titleBarHeight, width, settings.menuBarHeight}, ui::Align::Top);
  form.setFramePainter([&frame](const Cairo::RefPtr<Cairo::Context>& cr, int w, int h) { frame.drawBorder(cr, w, h); });
  return frame;
}

}  // namespace skin
