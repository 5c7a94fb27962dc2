#pragma once
// A visible component: a component that stands for one GTK widget placed in a form.
#include <gtkmm/widget.h>

#include "ui/Component.h"

namespace ui {

class Control : public Component {
 public:
  using Component::Component;
  virtual Gtk::Widget& widget() = 0;
};

}  // namespace ui
