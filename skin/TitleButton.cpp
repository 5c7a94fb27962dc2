/*
 * Shows a title-bar button from pictures instead of GTK's own drawing. The constructor loads a set
 * of three for the button's kind, and Face::on_draw() picks one from the widget's state at each
 * paint. setShowsRestore() switches the maximise button to its second set and renews its text.
 */
#include "skin/TitleButton.h"

#include <atkmm/object.h>
#include <gdkmm/general.h>

#include "platform/Resources.h"

namespace skin {
namespace {

const char* pictureName(TitleButtonKind kind) {
  switch (kind) {
    case TitleButtonKind::ControlBox:
      return "controlbox";
    case TitleButtonKind::Close:
      return "close";
    case TitleButtonKind::Max:
      return "max";
    case TitleButtonKind::Min:
      return "min";
  }
  return "close";
}

// The order is fixed, as on_draw() indexes it: 0 normal, 1 hover, 2 pressed.
std::array<Glib::RefPtr<Gdk::Pixbuf>, 3> loadPictures(const std::string& name) {
  const std::string base = std::string("/skin/titlebar/") + name;
  return {platform::resources::png(base + "-normal.png"), platform::resources::png(base + "-hover.png"),
          platform::resources::png(base + "-pressed.png")};
}

}  // namespace

TitleButton::TitleButton(std::string name, TitleButtonKind kind, std::function<void()> onClick)
    : ui::Control(std::move(name)), kind_(kind), pictures_(loadPictures(pictureName(kind))) {
  // Only this kind has a second set, which is why setShowsRestore() ignores the others; on_draw()
  // would find no pictures there.
  if (kind == TitleButtonKind::Max) restorePictures_ = loadPictures("restore");
  button_.set_name(this->name());
  button_.get_style_context()->add_class("skin-titlebutton");
  button_.set_can_focus(false);  // title-bar buttons are reached with the mouse or the window menu
  button_.set_size_request(17, 17);
  button_.set_valign(Gtk::ALIGN_START);
  button_.signal_clicked().connect([cb = std::move(onClick)] {
    if (cb) cb();
  });
  describe();
  button_.show();
}

void TitleButton::setShowsRestore(bool restore) {
  if (restore_ == restore || kind_ != TitleButtonKind::Max) return;
  restore_ = restore;
  describe();
  button_.queue_draw();
}

void TitleButton::describe() {
  const char* text = "";
  switch (kind_) {
    case TitleButtonKind::ControlBox:
      text = "窗口菜单";
      break;
    case TitleButtonKind::Close:
      text = "关闭";
      break;
    case TitleButtonKind::Max:
      text = restore_ ? "还原" : "最大化";
      break;
    case TitleButtonKind::Min:
      text = "最小化";
      break;
  }
  button_.set_tooltip_text(text);
  // The face is only a picture, so screen readers need the name given here.
  button_.get_accessible()->set_name(text);
}

bool TitleButton::Face::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const auto flags = get_state_flags();
  // Pressed is tested first, because a button held down under the pointer has both flags.
  const std::size_t state = (flags & Gtk::STATE_FLAG_ACTIVE) ? 2 : (flags & Gtk::STATE_FLAG_PRELIGHT) ? 1 : 0;
  const auto& set = owner_.restore_ ? owner_.restorePictures_ : owner_.pictures_;
  Gdk::Cairo::set_source_pixbuf(cr, set[state], 0, 0);
  cr->paint();
  // The base class is not called, so GTK adds no background or frame of its own.
  return true;
}

}  // namespace skin
