/*
 * Lines up one label per given width; the number of panels is settled at construction, and
 * panelText() throws for an index beyond it.
 */
#include "skin/StatusBar.h"

#include "skin/SkinStyle.h"

namespace skin {

StatusBar::StatusBar(std::string name, const std::vector<int>& panelWidths, ui::TColor color)
    : ui::Control(std::move(name)), box_(Gtk::ORIENTATION_HORIZONTAL) {
  box_.set_name(this->name());
  box_.get_style_context()->add_class("skin-statusbar");
  applyBackground(box_, color);
  for (int width : panelWidths) {
    auto panel = std::make_unique<Gtk::Label>();
    // The width is a minimum, and -1 leaves the height to the font.
    panel->set_size_request(width, -1);
    panel->set_xalign(0.0f);
    panel->get_style_context()->add_class("skin-statuspanel");
    panel->show();
    box_.pack_start(*panel, Gtk::PACK_SHRINK);
    // Moving the pointer leaves the label where it is, so the box's child stays valid.
    panels_.push_back(std::move(panel));
  }
  box_.show();
}

}  // namespace skin
