/*
 * Styles GTK widgets through CSS at two ranges. installSkinStyle() adds one sheet to the default
 * screen, where widgets opt in by carrying one of its class names; applyBackground() gives a
 * single widget a sheet of one rule.
 */
#include "skin/SkinStyle.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include "platform/Log.h"

namespace skin {
namespace {

constexpr const char* kSkinCss = R"css(
button.skin {
  background-image: linear-gradient(to bottom, #fefefe, #e9e9e9 50%, #dadada 51%, #ececec);
  border: 1px solid #8c8c8c;
  border-radius: 5px;
  padding: 0;
  box-shadow: none;
  text-shadow: none;
  color: #000000;
}
button.skin:hover { border-color: #5d8bd6; background-image: linear-gradient(to bottom, #ffffff, #eef3fb 50%, #dbe6f6 51%, #f1f5fb); }
button.skin:active, button.skin:checked { background-image: linear-gradient(to bottom, #c5d8f3, #a9c4ec 50%, #8fb1e4 51%, #b8cff0); }
button.skin:focus { border-color: #3a6fc8; }
button.skin:disabled { color: #8c8c8c; }

progressbar.skin trough { min-height: 15px; border: 1px solid #9a9a9a; border-radius: 3px; background-color: #ffffff; background-image: none; }
progressbar.skin progress { min-height: 15px; border-radius: 2px; border: none; background-image: linear-gradient(to bottom, #9cc3f5, #3d7fe0 50%, #2a6bd0 51%, #7fb0ef); }

button.skin-titlebutton { padding: 0; margin: 0; min-width: 0; min-height: 0; border: none; box-shadow: none; background: none; }

.skin-statusbar { border-top: 1px solid #b4b4b4; }
.skin-statuspanel { border-right: 1px solid #b4b4b4; padding: 0 4px; }
)css";

}  // namespace

// GTK must be initialised by then, as the default screen comes from the open display.
void installSkinStyle() {
  auto css = Gtk::CssProvider::create();
  try {
    // A sheet that does not parse costs only the look: the program goes on with the desktop's
    // theme.
    css->load_from_data(kSkinCss);
  } catch (const Glib::Error& e) {
    platform::logWarning("skin style not loaded: %s", e.what().c_str());
    return;
  }
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void applyBackground(Gtk::Widget& widget, ui::TColor color) {
  const ui::Rgb c = ui::toRgb(color);
  // With three-digit components the rule takes 41 characters and the terminating zero, so it fits.
  char rule[96];
  std::snprintf(rule, sizeof rule, "* { background-color: rgb(%u,%u,%u); }", c.r, c.g, c.b);
  auto css = Gtk::CssProvider::create();
  css->load_from_data(rule);
  // Added to the widget's own context, the provider does not reach its children, even though the
  // selector is "*".
  widget.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace skin
