// The proxy dialog keeps its size whatever the fields hold: a bypass list of 10,000 characters, or
// an entry that long named back in the dialog's message, never takes it past the screen.
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "GtkSupport.h"
#include "windows/Main/ProxyDialog.h"

namespace {

using namespace testsupport;

void collectEntries(Gtk::Widget& widget, std::vector<Gtk::Entry*>& out) {
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&widget)) out.push_back(entry);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children()) collectEntries(*child, out);
}

// The field the text is in.
Gtk::Entry* entryHolding(Gtk::Widget& dialog, const std::string& text) {
  std::vector<Gtk::Entry*> entries;
  collectEntries(dialog, entries);
  for (auto* entry : entries)
    if (entry->get_text() == text) return entry;
  return nullptr;
}

TEST(ProxyDialog, LongTextsNeverTakeItPastTheScreen) {
  Gdk::Rectangle screen;
  Gdk::Display::get_default()->get_monitor(0)->get_workarea(screen);
  web::ProxySettings current{.mode = web::ProxyMode::Manual,
                             .kind = web::ProxyKind::Http,
                             .host = "proxy.example",
                             .port = 3128,
                             .bypass = {}};
  while (web::bypassText(current.bypass).size() < 10000)
    current.bypass.push_back("host" + std::to_string(current.bypass.size()) + ".intra.example");
  Gtk::Window parent;
  windows::ProxyDialog dialog(parent, current);
  const std::string listed = web::bypassText(current.bypass);
  const std::string word(10000, 'x');
  std::vector<int> widths;
  int step = 0;
  // Shown with the long list, then with a 10,000-character word the dialog names as not understood.
  auto act = Glib::signal_timeout().connect(
      [&] {
        if (!dialog.get_mapped()) return true;
        widths.push_back(dialog.get_allocated_width());
        if (step++ == 0) {
          Gtk::Entry* bypass = entryHolding(dialog, listed);
          if (!bypass) {
            ADD_FAILURE() << "no field holds the bypass list";
            dialog.response(Gtk::RESPONSE_CANCEL);
            return false;
          }
          bypass->set_text(word);
          dialog.response(Gtk::RESPONSE_OK);
          return true;
        }
        if (step < 10) return true;  // let it lay itself out with the message
        dialog.response(Gtk::RESPONSE_CANCEL);
        return false;
      },
      50);
  EXPECT_FALSE(dialog.ask());
  act.disconnect();
  ASSERT_GE(widths.size(), 2u);
  for (int width : widths) EXPECT_LE(width, screen.get_width());
  EXPECT_LE(dialog.get_allocated_height(), screen.get_height());
}

}  // namespace
