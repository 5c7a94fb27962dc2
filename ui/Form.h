#pragma once
// A window of the program: an undecorated GTK window whose client area places the form's controls
// by design rectangle and alignment; a skin draws its frame. The form owns its components.
#include <gtkmm/window.h>

#include <functional>
#include <memory>

#include "ui/AlignLayout.h"
#include "ui/Colors.h"
#include "ui/Component.h"
#include "ui/ResizeGrips.h"

namespace ui {

enum class CloseAction { None, Hide };

struct FormSettings {
  std::string role;  // the window's role for the window manager: its class name
  int clientWidth = 592, clientHeight = 466;
  int minWidth = 0, minHeight = 0;
  bool resizable = true;
  bool centred = false;
  bool maximized = false;
  TColor color = clBtnFace;
};

class Form : public Component {
 public:
  Form(std::string name, const FormSettings& settings);
  ~Form() override;

  Gtk::Window& window() { return window_; }
  AlignLayout& client() { return client_; }
  const FormSettings& settings() const { return settings_; }

  // Paints over the window after its contents: the skin's border along the window's edge.
  using FramePainter = std::function<void(const Cairo::RefPtr<Cairo::Context>&, int width, int height)>;
  void setFramePainter(FramePainter painter) { framePainter_ = std::move(painter); }

  // Creates a control owned by the form and places it in `parent` (the client area or a panel).
  template <class T, class... Args>
  T& place(AlignLayout& parent, Rect bounds, Align align, int tabOrder, Args&&... args) {
    T& control = own<T>(std::forward<Args>(args)...);
    parent.put(control.widget(), bounds, align, tabOrder);
    return control;
  }

  void show();
  // Lays the hidden window out at the size it will have on screen (a maximised one: its monitor's
  // work area), so what it holds, a web page among it, is ready at that size when it first shows.
  void layOutBeforeShowing();
  void hide() { window_.hide(); }
  bool visible() const { return window_.get_visible(); }
  // Shows the window and raises it to the top of the window order.
  void bringToFront();
  // Asks the form to close, as the title bar's close button, Alt+F4 or the window menu do.
  void close();

 protected:
  // Decides what a close request does; the action starts as Hide.
  virtual void onCloseRequest(CloseAction& action);

 private:
  FormSettings settings_;
  FramePainter framePainter_;
  Gtk::Window window_;
  AlignLayout client_;
  std::unique_ptr<ResizeGrips> grips_;  // for a resizable window
  bool restoreDesignSize_ = false;      // laid out maximised before showing: the first restore resizes
};

}  // namespace ui
