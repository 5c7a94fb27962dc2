/*
 * Places child widgets by design rectangle and alignment inside a GTK container. put() records a
 * child, on_size_allocate() has arrange() compute the rectangles for the current size and stores
 * them, and boundsOf() reads them back. Removal, traversal and keyboard focus work from the same
 * children_ list.
 */
#include "ui/AlignLayout.h"

#include <algorithm>

namespace ui {

AlignLayout::AlignLayout(int designWidth, int designHeight) : designWidth_(designWidth), designHeight_(designHeight) {
  // Without a window of its own the layout draws in its parent's, which is why child allocations
  // are offset by the layout's own position.
  set_has_window(false);
  set_redraw_on_allocate(false);
}

void AlignLayout::put(Gtk::Widget& child, Rect bounds, Align align, int tabOrder) {
  // The current rectangle starts as the design bounds, so boundsOf() has an answer before the
  // first allocation.
  children_.push_back({&child, {bounds, align}, tabOrder, bounds});
  child.set_parent(*this);
  queue_resize();
}

void AlignLayout::setBackground(std::optional<TColor> color) {
  background_ = color;
  set_app_paintable(color.has_value());
  queue_draw();
}

void AlignLayout::setBevel(int width) {
  bevel_ = width;
  queue_resize();
}

Rect AlignLayout::boundsOf(const Gtk::Widget& child) const {
  for (const auto& c : children_)
    if (c.widget == &child) return c.current;
  return {};
}

// For example, at 200 x 100 with no inset, a top band 20 high gets {0, 0, 200, 20}, a left band 50
// wide then gets {0, 20, 50, 80}, and a client child gets {50, 20, 150, 80}.
std::vector<Rect> AlignLayout::arrange(const std::vector<Placement>& children, int width, int height, int inset) {
  // The client area still free. As on the original platform, all top bands are placed first,
  // then bottom, left and right bands, then what fills the rest; within one kind, in list order.
  int left = inset, top = inset, right = width - inset, bottom = height - inset;
  std::vector<Rect> out;
  out.reserve(children.size());
  // Children with Align::None are not visited by the loop below and keep these design bounds.
  for (const auto& child : children) out.push_back(child.bounds);
  for (Align kind : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Rect& b = children[i].bounds;
      if (children[i].align != kind) continue;
      if (!children[i].shown) {
        out[i] = {b.left, b.top, 0, 0};
        continue;
      }
      switch (kind) {
        case Align::Top:
          out[i] = {left, top, right - left, b.height};
          top += b.height;
          break;
        case Align::Bottom:
          out[i] = {left, bottom - b.height, right - left, b.height};
          bottom -= b.height;
          break;
        case Align::Left:
          out[i] = {left, top, b.width, bottom - top};
          left += b.width;
          break;
        case Align::Right:
          out[i] = {right - b.width, top, b.width, bottom - top};
          right -= b.width;
          break;
        // The free area is not reduced here, so several client children would get the same
        // rectangle.
        case Align::Client:
          out[i] = {left, top, right - left, bottom - top};
          break;
        case Align::None:
          break;
      }
    }
  }
  // Bands can use up more than there is: in a height of 30, top and bottom bands of 20 each leave
  // a client height of -10, which becomes 0.
  for (auto& r : out) {
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
  }
  return out;
}

void AlignLayout::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  std::vector<Placement> placements;
  placements.reserve(children_.size());
  for (const auto& c : children_)
    placements.push_back({c.placement.bounds, c.placement.align, c.widget->get_visible()});
  const auto rects = arrange(placements, allocation.get_width(), allocation.get_height(), bevel_);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    auto& c = children_[i];
    c.current = rects[i];
    int minimum = 0, natural = 0;
    c.widget->get_preferred_width(minimum, natural);  // GTK requires a size request before allocation
    c.widget->get_preferred_height(minimum, natural);
    Gtk::Allocation a(allocation.get_x() + rects[i].left, allocation.get_y() + rects[i].top, rects[i].width,
                      rects[i].height);
    c.widget->size_allocate(a);
  }
}

void AlignLayout::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // The small minimum lets the layout shrink below its design size, which is only the natural
  // size.
  minimum = 1;
  natural = designWidth_;
}

void AlignLayout::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = 1;
  natural = designHeight_;
}

void AlignLayout::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // The callback may remove the child it is given, so iterate over a copy.
  std::vector<Gtk::Widget*> widgets;
  for (const auto& c : children_) widgets.push_back(c.widget);
  for (auto* w : widgets) callback(w->gobj(), data);
}

void AlignLayout::on_add(Gtk::Widget* child) {
  put(*child, {}, Align::None);
}

void AlignLayout::on_remove(Gtk::Widget* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.widget == child; });
  if (it == children_.end()) return;
  // Read first, because unparent() may drop the last reference to the child.
  const bool wasVisible = child->get_visible();
  child->unparent();
  children_.erase(it);
  if (wasVisible && get_visible()) queue_resize();
}

GType AlignLayout::child_type_vfunc() const {
  return Gtk::Widget::get_type();
}

bool AlignLayout::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (background_) {
    const Rgb c = toRgb(*background_);
    cr->set_source_rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cr->paint();
  }
  if (bevel_ > 0) {
    const double w = get_allocated_width(), h = get_allocated_height(), b = bevel_;
    // A stroke is centred on its path, so the path runs half a width inside: a bevel of 2 has its
    // line at 1 and covers 0 to 2.
    cr->set_line_width(b);
    cr->set_source_rgb(1, 1, 1);  // lit edges
    cr->move_to(b / 2, h);
    cr->line_to(b / 2, b / 2);
    cr->line_to(w, b / 2);
    cr->stroke();
    cr->set_source_rgb(160 / 255.0, 160 / 255.0, 160 / 255.0);  // shaded edges
    cr->move_to(w - b / 2, 0);
    cr->line_to(w - b / 2, h - b / 2);
    cr->line_to(0, h - b / 2);
    cr->stroke();
  }
  // Draws the children, so it comes last to put them above the background and bevel.
  return Gtk::Container::on_draw(cr);
}

bool AlignLayout::on_focus(Gtk::DirectionType direction) {
  if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD)
    return Gtk::Container::on_focus(direction);
  std::vector<const Child*> order;
  for (const auto& c : children_)
    if (c.tabOrder >= 0) order.push_back(&c);
  // Children with equal tab orders keep the order in which they were put.
  std::stable_sort(order.begin(), order.end(),
                   [](const Child* a, const Child* b) { return a->tabOrder < b->tabOrder; });
  if (direction == Gtk::DIR_TAB_BACKWARD) std::reverse(order.begin(), order.end());

  auto it = order.begin();
  if (const Gtk::Widget* current = get_focus_child()) {
    it = std::find_if(order.begin(), order.end(), [&](const Child* c) { return c->widget == current; });
    // The focused child is outside the tab order, so there is no position to go on from.
    if (it == order.end()) return false;
    if ((*it)->widget->child_focus(direction)) return true;  // focus moves within that child first
    ++it;
  }
  // A child that cannot take the focus returns false and is passed over. When none is left, the
  // false result tells GTK to look outside this container.
  for (; it != order.end(); ++it)
    if ((*it)->widget->child_focus(direction)) return true;
  return false;
}

}  // namespace ui
