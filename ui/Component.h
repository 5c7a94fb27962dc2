#pragma once
// Components own the components created through them and find them by name, as the windows'
// handlers and the tests refer to them ("lbl1", "suiButton1", "Timer1", "cmdAction", ...).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

class Component {
 public:
  explicit Component(std::string name);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& name() const { return name_; }
  Component* owner() const { return owner_; }

  // Creates a component owned by this one; it lives until its owner is destroyed.
  template <class T, class... Args>
  T& own(Args&&... args) {
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *made;
    adopt(std::move(made));
    return ref;
  }

  // Direct components only, as on the original platform.
  Component* findComponent(std::string_view name) const;
  // The named component of the expected kind; throws when it is missing or of another kind.
  template <class T>
  T& component(std::string_view name) const {
    auto* found = dynamic_cast<T*>(findComponent(name));
    if (!found)
      throw std::out_of_range("no component \"" + std::string(name) + "\" of the requested kind in \"" + name_ + "\"");
    return *found;
  }
  std::size_t componentCount() const { return components_.size(); }
  Component& componentAt(std::size_t index) const { return *components_.at(index); }

 protected:
  // Frees the owned components, newest first. Classes whose members the components depend on
  // (a window and its widgets) call this in their destructor.
  void destroyComponents();

 private:
  void adopt(std::unique_ptr<Component> child);

  std::string name_;
  Component* owner_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace ui
