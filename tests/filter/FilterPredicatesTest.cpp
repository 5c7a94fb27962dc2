// The input filter's pure pieces: which windows count as inside the browser, how an event is
// classified, and what the filter decides. No display needed.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "windows/Main/BrowserInputFilter.h"

namespace {

using windows::InputKind;

// A window tree; 0 is "no window", as a null pointer is for GDK:
//   root > host > view > popup > deepest
//   root > sibling > cousin
enum Win : int { kNone = 0, kRoot, kHost, kSibling, kView, kCousin, kPopup, kDeepest };

Win parentOf(Win w) {
  static const std::map<Win, Win> parent{
      {kHost, kRoot}, {kSibling, kRoot}, {kView, kHost}, {kCousin, kSibling}, {kPopup, kView}, {kDeepest, kPopup},
  };
  auto it = parent.find(w);
  return it == parent.end() ? kNone : it->second;
}

TEST(IsDescendant, FollowsTheParentChainOnly) {
  struct Case {
    Win target, ancestor;
    bool expected;
  } const cases[] = {
      {kView, kHost, true},      // child
      {kPopup, kHost, true},     // grandchild
      {kDeepest, kHost, true},   // great-grandchild
      {kDeepest, kRoot, true},   // all the way up
      {kHost, kHost, false},     // the ancestor itself is not inside itself
      {kSibling, kHost, false},  // beside it
      {kCousin, kHost, false},   // under a sibling
      {kRoot, kHost, false},     // above it
      {kHost, kView, false},     // reversed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("window " + std::to_string(c.target) + " under " + std::to_string(c.ancestor));
    EXPECT_EQ(windows::isDescendant(c.target, c.ancestor, parentOf), c.expected);
  }
}

TEST(IsDescendant, NullTargetOrAncestorIsNeverInside) {
  EXPECT_FALSE(windows::isDescendant(kNone, kHost, parentOf));
  EXPECT_FALSE(windows::isDescendant(kView, kNone, parentOf));
  EXPECT_FALSE(windows::isDescendant(kNone, kNone, parentOf));
  // The GDK overload has the same guard (no display needed for null windows).
  EXPECT_FALSE(windows::isDescendant(static_cast<GdkWindow*>(nullptr), static_cast<GdkWindow*>(nullptr)));
}

TEST(FilterVerdict, OnlyRightButtonInputInsideTheBrowserIsDropped) {
  struct Case {
    InputKind kind;
    std::optional<bool> inside, outside;
  } const cases[] = {
      {InputKind::RightButtonDown, true, std::nullopt},
      {InputKind::RightButtonUp, true, std::nullopt},
      {InputKind::Other, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(windows::filterVerdict(true, c.kind), c.inside);
    EXPECT_EQ(windows::filterVerdict(false, c.kind), c.outside);
  }
}

GdkEvent buttonEvent(GdkEventType type, guint button) {
  GdkEvent e{};
  e.button.type = type;
  e.button.button = button;
  return e;
}

TEST(InputKind, ClassifiesButtonEventsByTypeAndButton) {
  struct Case {
    GdkEventType type;
    guint button;
    InputKind expected;
  } const cases[] = {
      {GDK_BUTTON_PRESS, GDK_BUTTON_SECONDARY, InputKind::RightButtonDown},
      {GDK_2BUTTON_PRESS, GDK_BUTTON_SECONDARY, InputKind::RightButtonDown},
      {GDK_3BUTTON_PRESS, GDK_BUTTON_SECONDARY, InputKind::RightButtonDown},
      {GDK_BUTTON_RELEASE, GDK_BUTTON_SECONDARY, InputKind::RightButtonUp},
      {GDK_BUTTON_PRESS, GDK_BUTTON_PRIMARY, InputKind::Other},
      {GDK_BUTTON_RELEASE, GDK_BUTTON_PRIMARY, InputKind::Other},
      {GDK_2BUTTON_PRESS, GDK_BUTTON_PRIMARY, InputKind::Other},
      {GDK_BUTTON_PRESS, GDK_BUTTON_MIDDLE, InputKind::Other},
      {GDK_BUTTON_RELEASE, GDK_BUTTON_MIDDLE, InputKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " button " + std::to_string(c.button));
    const GdkEvent e = buttonEvent(c.type, c.button);
    EXPECT_EQ(windows::inputKind(e), c.expected);
  }
}

TEST(InputKind, NonButtonEventsAreOther) {
  // gdk_event_new needs no display. The menu key and a right-button drag are right-button-like
  // input, but not button presses: the filter leaves them to the engine's own menu suppression.
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE, GDK_MOTION_NOTIFY, GDK_SCROLL, GDK_ENTER_NOTIFY}) {
    SCOPED_TRACE(type);
    GdkEvent* e = gdk_event_new(type);
    if (type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE) {
      e->key.keyval = GDK_KEY_Menu;
    }
    if (type == GDK_MOTION_NOTIFY) e->motion.state = GDK_BUTTON3_MASK;
    EXPECT_EQ(windows::inputKind(*e), InputKind::Other);
    gdk_event_free(e);
  }
}

}  // namespace
