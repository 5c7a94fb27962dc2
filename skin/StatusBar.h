#pragma once
// The skin's status bar: a band of fixed-width text panels.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <vector>

#include "ui/Colors.h"
#include "ui/Control.h"

namespace skin {

class StatusBar : public ui::Control {
 public:
  StatusBar(std::string name, const std::vector<int>& panelWidths, ui::TColor color);
  Gtk::Widget& widget() override { return box_; }
  std::size_t panelCount() const { return panels_.size(); }
  std::string panelText(std::size_t index) const { return panels_.at(index)->get_text(); }

 private:
  Gtk::Box box_;
  std::vector<std::unique_ptr<Gtk::Label>> panels_;
};

}  // namespace skin
