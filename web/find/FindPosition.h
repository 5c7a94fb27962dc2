#pragma once
// Where the find bar stands among the matches of its text on the page, and what it says about it.
#include <string>

namespace web {

class FindPosition {
 public:
  // The engine counts matches up to this many; beyond, it says only "more".
  static constexpr unsigned kMaxCount = 1000;

  // A new text was looked for from the top of the page: `count` matches, the first one selected.
  // A count above kMaxCount stands for "more than that".
  void found(unsigned count);
  // The selection moved on to the next or the previous match, around the page's ends. (The engine
  // counts only for a new text.)
  void movedNext();
  void movedPrevious();
  void notFound();
  // No text to look for.
  void clear();

  unsigned current() const { return current_; }  // 1-based; 0 when nothing is selected
  unsigned count() const { return count_; }
  bool searched() const { return searched_; }
  // "第 2 项，共 15 项", "超过 1000 项", "找不到", or nothing without a text.
  std::string text() const;

 private:
  unsigned current_ = 0;
  unsigned count_ = 0;
  bool searched_ = false;
};

}  // namespace web
