#pragma once
// Whether what the input method says goes to the page: a composition the program ends for the page
// (before a reload, Back, Forward) must not end in it, nor in the next page. Input methods answer a
// reset when they like (ibus over D-Bus, after the call returned), with a commit or an empty
// preedit, so what comes after the reset is not the page's until the user types again: a key that
// reaches the input method, a new preedit once the old one is gone, or the next page loaded.
namespace web {

class CompositionGuard {
 public:
  // The input method's preedit now has text, or none.
  void preeditChanged(bool hasText);
  // The program ends the composition for the page.
  void discard();
  // A key event reached the input method: what it says from now on is the user's.
  void keyToInputMethod();
  // The next page has loaded.
  void pageLoaded();

  // An open composition (a preedit with text) the page shows.
  bool composing() const { return composing_ && !discarding_; }
  // Whether the input method's commits and preedit reach the page now.
  bool reachesPage() const { return !discarding_; }

 private:
  bool composing_ = false;
  bool discarding_ = false;
  bool preeditGone_ = false;  // since the discard, the input method showed an empty preedit
};

}  // namespace web
