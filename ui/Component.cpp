/*
 * Keeps owned components in creation order; name lookup scans them forwards and destruction pops
 * them from the back.
 */
#include "ui/Component.h"

namespace ui {

Component::Component(std::string name) : name_(std::move(name)) {}

Component::~Component() {
  destroyComponents();
}

Component* Component::findComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& c : components_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

void Component::destroyComponents() {
  while (!components_.empty()) components_.pop_back();
}

// The name check precedes the push, so a refused child is freed and the list stays unchanged.
// Unnamed children skip it.
void Component::adopt(std::unique_ptr<Component> child) {
  if (!child->name_.empty() && findComponent(child->name_))
    throw std::invalid_argument("a component named \"" + child->name_ + "\" already exists in \"" + name_ + "\"");
  child->owner_ = this;
  components_.push_back(std::move(child));
}

}  // namespace ui
