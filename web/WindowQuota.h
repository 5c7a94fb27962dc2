#pragma once
// One new window per user action, as browsers allow one pop-up per click: a page whose click
// handler calls window.open fifty times gets the first window only.
namespace web {

class WindowQuota {
 public:
  // A press of a mouse button or a key on the page: it may open one window.
  void onUserAction() {
    spent_ = false;
    refusalTold_ = false;
  }
  bool available() const { return !spent_; }
  void spend() { spent_ = true; }
  // Whether a refused window is the first one refused since the user's action (told once in the log).
  bool firstRefusal() {
    const bool first = !refusalTold_;
    refusalTold_ = true;
    return first;
  }

 private:
  bool spent_ = false;
  bool refusalTold_ = false;
};

}  // namespace web
