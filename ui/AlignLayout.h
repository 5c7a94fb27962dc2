#pragma once
// A container that places its children as the original forms did: by design rectangle and
// alignment (top, bottom, left and right bands, then one child filling what is left), with an
// optional own background colour and keyboard focus moving in the given tab order.
#include <gtkmm/container.h>

#include <optional>
#include <vector>

#include "ui/Colors.h"
#include "ui/Geometry.h"

namespace ui {

class AlignLayout : public Gtk::Container {
 public:
  AlignLayout(int designWidth, int designHeight);

  // tabOrder < 0: not in the tab order (the child can still take focus with the mouse).
  void put(Gtk::Widget& child, Rect bounds, Align align, int tabOrder = -1);
  void setBackground(std::optional<TColor> color);
  // A raised bevel of this width along the edges; aligned children stay inside it.
  void setBevel(int width);
  Rect boundsOf(const Gtk::Widget& child) const;  // the child's current rectangle in this layout

  // The rectangle each child gets at the given size; exposed so the rules can be checked alone.
  struct Placement {
    Rect bounds;
    Align align;
    bool shown = true;  // a hidden child takes no room: the others close up over its place
  };
  static std::vector<Rect> arrange(const std::vector<Placement>& children, int width, int height, int inset = 0);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  struct Child {
    Gtk::Widget* widget;
    Placement placement;
    int tabOrder;
    Rect current;
  };
  std::vector<Child> children_;
  int designWidth_, designHeight_;
  std::optional<TColor> background_;
  int bevel_ = 0;
};

}  // namespace ui
