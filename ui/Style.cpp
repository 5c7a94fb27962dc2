/*
 * Parses the sheet before touching the widget, so a failed parse leaves its style context as it
 * was. The provider is added to this widget's context alone and does not reach its children.
 */
#include "ui/Style.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include "platform/Log.h"

namespace ui {

void applyCss(Gtk::Widget& widget, const std::string& css) {
  auto provider = Gtk::CssProvider::create();
  try {
    provider->load_from_data(css);
  } catch (const Glib::Error& e) {
    platform::logWarning("style of %s not applied: %s", widget.get_name().c_str(), e.what().c_str());
    return;
  }
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace ui
