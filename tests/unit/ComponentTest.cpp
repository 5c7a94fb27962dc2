/*
 * Checks how a component owns its parts: they are made through own(), found by name and kind,
 * listed in creation order and destroyed newest first with their owner. One helper class logs its
 * name as it dies, which makes the order of destruction visible, and a second one serves as a
 * different kind for lookups that must fail. The lookup tests share a small tree built afresh for
 * each test, while the ownership tests build theirs in an inner scope and read the log once it has
 * closed. A log must outlive the components that write to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/Component.h"

namespace {

// Writes its name into a shared log when destroyed.
class Recorder : public ui::Component {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : Component(std::move(name)), log_(log) {}
  // The name is still readable here because the base part is destroyed after this body.
  ~Recorder() override { log_.push_back(name()); }

 private:
  std::vector<std::string>& log_;
};

class Other : public ui::Component {
 public:
  using Component::Component;
};

class ComponentLookup : public testing::Test {
 protected:
  // own() returns a reference to the object the owner keeps, so these pointers stay valid while
  // the owner lives and must not be deleted.
  ComponentLookup() {
    first = &owner.own<Recorder>("lbl1", log);
    second = &owner.own<Other>("Timer1");
    third = &owner.own<Recorder>("suiButton1", log);
    grandchild = &third->own<Other>("inner");
  }
  // Declared before the owner and so destroyed after it: the recorders still write to it while the
  // fixture is torn down.
  std::vector<std::string> log;
  ui::Component owner{"frmRoot1"};
  Recorder* first;
  Other* second;
  Recorder* third;
  Other* grandchild;
};

TEST_F(ComponentLookup, FindsDirectComponentsByName) {
  EXPECT_EQ(owner.findComponent("lbl1"), first);
  EXPECT_EQ(owner.findComponent("Timer1"), second);
  EXPECT_EQ(owner.findComponent("suiButton1"), third);
  EXPECT_EQ(&owner.component<Other>("Timer1"), second);
  EXPECT_EQ(&owner.component<Recorder>("suiButton1"), third);
  EXPECT_EQ(&owner.component<ui::Component>("lbl1"), first);
  EXPECT_EQ(third->owner(), &owner);
  EXPECT_EQ(grandchild->owner(), third);
  EXPECT_EQ(owner.owner(), nullptr);
}

TEST_F(ComponentLookup, UnknownNamesFindNothing) {
  // Names match exactly, with regard to case and spaces. "inner" does exist, but under suiButton1,
  // so the search does not go down into the parts' own parts.
  for (const char* name : {"lbl4", "", "LBL1", "lbl1 ", "inner"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(owner.findComponent(name), nullptr);
    EXPECT_THROW(owner.component<ui::Component>(name), std::out_of_range);
  }
}

// A wrong kind gives the same exception type as an unknown name, so only the text tells which
// component was meant.
TEST_F(ComponentLookup, WrongKindThrowsOutOfRangeNamingTheComponent) {
  try {
    owner.component<Other>("lbl1");
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("lbl1"), std::string::npos) << e.what();
  }
  EXPECT_THROW(owner.component<Recorder>("Timer1"), std::out_of_range);
}

// The new component is built before its name is refused. Only the second attempt is a Recorder, so
// the log gets one entry, and the count stays at 3.
TEST_F(ComponentLookup, DuplicateNameIsRefusedAndTheFirstKept) {
  EXPECT_THROW(owner.own<Other>("lbl1"), std::invalid_argument);
  EXPECT_THROW(owner.own<Recorder>("Timer1", log), std::invalid_argument);
  EXPECT_EQ(owner.componentCount(), 3u);
  EXPECT_EQ(owner.findComponent("lbl1"), first);
  EXPECT_EQ(owner.findComponent("Timer1"), second);
  // The refused one was destroyed at once; the kept ones are untouched.
  EXPECT_EQ(log, std::vector<std::string>{"Timer1"});
  // The same name under another owner is fine.
  EXPECT_NO_THROW(third->own<Other>("lbl1"));
}

// The empty name is exempt from the rule against duplicates: 3 + 2 = 5 components.
TEST_F(ComponentLookup, UnnamedComponentsMayRepeatAndAreNotFound) {
  owner.own<Other>("");
  owner.own<Other>("");
  EXPECT_EQ(owner.componentCount(), 5u);
  EXPECT_EQ(owner.findComponent(""), nullptr);
}

TEST_F(ComponentLookup, KeepsCreationOrder) {
  ASSERT_EQ(owner.componentCount(), 3u);
  EXPECT_EQ(&owner.componentAt(0), first);
  EXPECT_EQ(&owner.componentAt(1), second);
  EXPECT_EQ(&owner.componentAt(2), third);
  EXPECT_THROW(owner.componentAt(3), std::out_of_range);
}

TEST(ComponentOwnership, OwnedComponentsAreDestroyedNewestFirstWithTheirOwner) {
  std::vector<std::string> log;
  {
    auto owner = std::make_unique<Recorder>("frmRoot1", log);
    owner->own<Recorder>("a", log);
    auto& b = owner->own<Recorder>("b", log);
    b.own<Recorder>("b.1", log);
    b.own<Recorder>("b.2", log);
    owner->own<Recorder>("c", log);
    EXPECT_TRUE(log.empty());
  }
  // An owner's destructor body runs before its parts go, so frmRoot1 comes first and b comes
  // before b.2 and b.1. Among siblings the newest goes first, which leaves a for last.
  EXPECT_EQ(log, (std::vector<std::string>{"frmRoot1", "c", "b", "b.2", "b.1", "a"}));
}

// While a component is being destroyed its older siblings are still there to be found, and it is
// no longer listed itself (a main window's destructor reaches back into its launcher this way).
TEST(ComponentOwnership, DyingComponentStillFindsItsOlderSiblings) {
  struct Probe : ui::Component {
    Probe(std::string name, std::vector<std::string>& seen) : Component(std::move(name)), seen_(seen) {}
    ~Probe() override {
      // Records three facts at the moment of dying: whether the older sibling is found, whether
      // the probe itself is, and how many parts are listed. Taking it off the list only after its
      // destruction would give "older/self/2".
      seen_.push_back(std::string(owner()->findComponent("older") ? "older" : "-") + "/" +
                      (owner()->findComponent(name()) ? "self" : "-") + "/" +
                      std::to_string(owner()->componentCount()));
    }
    std::vector<std::string>& seen_;
  };
  std::vector<std::string> seen;
  {
    ui::Component owner("frmRoot1");
    owner.own<Other>("older");
    owner.own<Probe>("probe", seen);
  }
  EXPECT_EQ(seen, std::vector<std::string>{"older/-/1"});
}

}  // namespace
