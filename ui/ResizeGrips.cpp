/*
 * Keeps eight input-only child windows along a toplevel's edges and corners and turns a left press
 * on one into a window-manager resize. They exist from realize to unrealize, because they need the
 * toplevel's GDK window as their parent. Allocation, mapping and state changes all lead to
 * place(), which moves and raises them or hides them. The handlers return false except for a press
 * on a grip, so other events carry on to the window's remaining handlers.
 */
#include "ui/ResizeGrips.h"

#include <gdkmm/cursor.h>

#include "platform/GObjectPtr.h"

namespace ui {
namespace {

constexpr int kEdge = 4, kCorner = 10;

}  // namespace

ResizeGrips::ResizeGrips(Gtk::Window& window)
    : window_(window),
      grips_{{
          {Gdk::WINDOW_EDGE_NORTH, "n-resize", {}},
          {Gdk::WINDOW_EDGE_SOUTH, "s-resize", {}},
          {Gdk::WINDOW_EDGE_WEST, "w-resize", {}},
          {Gdk::WINDOW_EDGE_EAST, "e-resize", {}},
          {Gdk::WINDOW_EDGE_NORTH_WEST, "nw-resize", {}},
          {Gdk::WINDOW_EDGE_NORTH_EAST, "ne-resize", {}},
          {Gdk::WINDOW_EDGE_SOUTH_WEST, "sw-resize", {}},
          {Gdk::WINDOW_EDGE_SOUTH_EAST, "se-resize", {}},
      }} {
  window_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::STRUCTURE_MASK);
  window_.signal_realize().connect(sigc::mem_fun(*this, &ResizeGrips::create));
  // Connected ahead of GTK's own unrealize handler, which destroys the toplevel's GDK window: the
  // grips must be unregistered and destroyed while their parent still exists.
  window_.signal_unrealize().connect(sigc::mem_fun(*this, &ResizeGrips::destroy), false);
  // The content's widgets make their windows when they are first shown, above the grips: these
  // raise the grips again after them.
  window_.signal_size_allocate().connect(sigc::mem_fun(*this, &ResizeGrips::onAllocate));
  window_.signal_map_event().connect(sigc::mem_fun(*this, &ResizeGrips::onMapped));
  window_.signal_button_press_event().connect(sigc::mem_fun(*this, &ResizeGrips::onPress), false);
  window_.signal_window_state_event().connect(sigc::mem_fun(*this, &ResizeGrips::onStateChange));
  // A window that is already realized will not send the signal again, so its grips are made now.
  if (window_.get_realized()) create();
}

ResizeGrips::~ResizeGrips() {
  destroy();
}

void ResizeGrips::create() {
  const Glib::RefPtr<Gdk::Window> parent = window_.get_window();
  // The first grip stands for all eight, since create() fills and destroy() clears them together;
  // a second call while they exist does nothing.
  if (!parent || grips_.front().window) return;
  for (Grip& grip : grips_) {
    GdkWindowAttr attributes{};
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.width = attributes.height = 1;
    attributes.event_mask = GDK_BUTTON_PRESS_MASK;
    // The window takes a reference of its own.
    const platform::GObjectPtr<GdkCursor> cursor(gdk_cursor_new_from_name(parent->get_display()->gobj(), grip.cursor));
    attributes.cursor = cursor.get();
    const int mask = GDK_WA_CURSOR;
    // A reference of our own: the one GDK returns is given up by gdk_window_destroy.
    grip.window = Glib::wrap(gdk_window_new(parent->gobj(), &attributes, mask), true);
    // Its events go to the toplevel's handlers, which tell the grips by their windows.
    window_.register_window(grip.window);
  }
  place();
}

void ResizeGrips::destroy() {
  for (Grip& grip : grips_) {
    if (!grip.window) continue;
    // GTK's link from the GDK window to the toplevel is undone first, then GDK's reference goes
    // with the destroy and ours with the reset. The empty pointer lets create() run again after a
    // new realize.
    window_.unregister_window(grip.window);
    gdk_window_destroy(grip.window->gobj());
    grip.window.reset();
  }
}

void ResizeGrips::place() {
  if (!grips_.front().window) return;
  const int w = window_.get_allocated_width(), h = window_.get_allocated_height();
  // In the same order as grips_, edges before corners, because the loop pairs them by index. In an
  // 800 by 600 window the south strip starts at y = 596 and the south-east corner at (790, 590).
  const std::array<Gdk::Rectangle, 8> areas{{
      {0, 0, w, kEdge},
      {0, h - kEdge, w, kEdge},
      {0, 0, kEdge, h},
      {w - kEdge, 0, kEdge, h},
      {0, 0, kCorner, kCorner},
      {w - kCorner, 0, kCorner, kCorner},
      {0, h - kCorner, kCorner, kCorner},
      {w - kCorner, h - kCorner, kCorner, kCorner},
  }};
  for (std::size_t i = 0; i < grips_.size(); ++i) {
    const auto& window = grips_[i].window;
    // Below 20 pixels either way, opposite corners would overlap, so all grips are hidden until
    // the window grows.
    if (!active_ || w < 2 * kCorner || h < 2 * kCorner) {
      window->hide();
      continue;
    }
    window->move_resize(areas[i].get_x(), areas[i].get_y(), areas[i].get_width(), areas[i].get_height());
    window->show();
    window->raise();  // the corners, raised last, lie over the edges
  }
}

bool ResizeGrips::onMapped(GdkEventAny*) {
  place();
  return false;
}

bool ResizeGrips::onStateChange(GdkEventWindowState* event) {
  active_ = (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) == 0;
  place();
  return false;
}

bool ResizeGrips::onPress(GdkEventButton* event) {
  // GDK reports double and triple clicks as further event types; just the plain press starts a
  // drag.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  for (const Grip& grip : grips_) {
    if (!grip.window || grip.window->gobj() != event->window) continue;
    window_.begin_resize_drag(grip.edge, 1, static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                              event->time);
    return true;
  }
  return false;
}

}  // namespace ui
