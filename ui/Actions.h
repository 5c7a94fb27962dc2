#pragma once
// Non-visual components of the forms: action lists with their actions, image lists of glyphs, and
// components a form carries but never uses.
#include <gdkmm/pixbuf.h>

#include <string>

#include "ui/Component.h"

namespace ui {

inline constexpr int kNoImage = -1;

class Action : public Component {
 public:
  struct Settings {
    std::string caption;
    int imageIndex = kNoImage;
    std::string category;
    std::string hint;
    bool enabled = true;
  };
  Action(std::string name, Settings settings) : Component(std::move(name)), settings_(std::move(settings)) {}
  const std::string& caption() const { return settings_.caption; }
  int imageIndex() const { return settings_.imageIndex; }
  const std::string& category() const { return settings_.category; }
  const std::string& hint() const { return settings_.hint; }
  bool enabled() const { return settings_.enabled; }

 private:
  Settings settings_;
};

class ImageList;

// Its actions are its own components, in list order.
class ActionList : public Component {
 public:
  ActionList(std::string name, const ImageList* images) : Component(std::move(name)), images_(images) {}
  const ImageList* images() const { return images_; }
  void setImages(const ImageList* images) { images_ = images; }
  Action& action(std::size_t index) const;

 private:
  const ImageList* images_;
};

// Glyphs of equal size cut from one picture strip, left to right.
class ImageList : public Component {
 public:
  ImageList(std::string name, Glib::RefPtr<Gdk::Pixbuf> strip, int width, int height);
  int count() const { return count_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Glib::RefPtr<Gdk::Pixbuf> glyph(int index) const;

 private:
  Glib::RefPtr<Gdk::Pixbuf> strip_;
  int width_, height_, count_;
};

// A component the form carries for its kind's sake and never uses (theme manager, report,
// data set, export filter, ...): its name and kind are kept, nothing more.
class InertComponent : public Component {
 public:
  InertComponent(std::string name, std::string kind) : Component(std::move(name)), kind_(std::move(kind)) {}
  const std::string& kind() const { return kind_; }

 private:
  std::string kind_;
};

}  // namespace ui
