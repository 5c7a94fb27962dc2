// The toolkit's floor for the start-up and memory benchmark: a gtkmm-3.0 window of the launcher's size
// with one line of text, and nothing else. Whatever our launcher costs beyond this is our own.
#include <gtkmm.h>

int main(int argc, char* argv[]) {
  auto app = Gtk::Application::create("example.shuolan.BenchFloor", Gio::APPLICATION_NON_UNIQUE);
  Gtk::Window window;
  window.set_title("floor");
  window.set_default_size(456, 323);
  // One label, so the first frame has something besides the background to be seen by.
  Gtk::Label label("gtkmm 3 floor — 朔岚");
  window.add(label);
  label.show();
  return app->run(window, argc, argv);
}
