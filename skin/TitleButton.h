#pragma once
// One title-bar button of the skin (control box, close, maximise/restore, minimise): a real GTK
// button painted with its own normal, hover and pressed pictures.
#include <gdkmm/pixbuf.h>
#include <gtkmm/button.h>

#include <array>
#include <functional>

#include "ui/Control.h"

namespace skin {

enum class TitleButtonKind { ControlBox, Close, Max, Min };

class TitleButton : public ui::Control {
 public:
  TitleButton(std::string name, TitleButtonKind kind, std::function<void()> onClick);
  Gtk::Widget& widget() override { return button_; }
  TitleButtonKind kind() const { return kind_; }
  void click() { button_.clicked(); }
  // The maximise button shows the restore pictures while its window is maximised.
  void setShowsRestore(bool restore);

 private:
  class Face : public Gtk::Button {
   public:
    explicit Face(TitleButton& owner) : owner_(owner) {}

   protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

   private:
    TitleButton& owner_;
  };
  using Pictures = std::array<Glib::RefPtr<Gdk::Pixbuf>, 3>;  // normal, hover, pressed
  void describe();

  TitleButtonKind kind_;
  bool restore_ = false;
  Pictures pictures_, restorePictures_;
  Face button_{*this};
};

}  // namespace skin
