#pragma once
// The page's own dialogs (alert, confirm, prompt and the question before leaving a page), shown as
// the program's message boxes in Chinese, modal over the page's window, with the page's host in the
// title so they are never taken for the program's own: the origin of the frame that asks, which
// the web process's module (web/extension) tells just before, so that a foreign frame inside a
// vendor page speaks for itself. The page's process waits while one is open;
// whoever watches the page for a hang is told, since that wait is no hang. From the third dialog of
// a quick succession on, the box offers "阻止此页面再显示对话框": once checked, the page's further
// dialogs are answered at once, unseen, until a page of another site is loaded. The page's text,
// however long, shows in a view that scrolls within a box that fits the screen. A box whose page's
// process has ended goes with it.
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "web/dialogs/DialogFlood.h"

namespace web {

// The title of a page's dialog: the host (and a port other than the scheme's) of the address or
// origin of the frame that asks.
std::string scriptDialogCaption(const std::string& address);

class ScriptDialogs {
 public:
  // `onShowing(true)` when a dialog of the page shows, `onShowing(false)` once it is gone.
  ScriptDialogs(WebKitWebView* view, std::function<void(bool showing)> onShowing);
  ~ScriptDialogs();
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  bool showing() const { return shown_ != nullptr; }

 private:
  struct Shown;
  static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void onProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean onMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  // `asker`: the address or origin of the frame that asks.
  void show(WebKitScriptDialog* dialog, bool offerStop, const std::string& asker);
  void answer(int response);
  // The box goes now; its own signal may still be running, so it is released from the main loop.
  void retire();

  WebKitWebView* view_;
  std::function<void(bool)> onShowing_;
  DialogFlood flood_;
  // The origin of the frame whose dialog comes next, as the web process's module tells it just
  // before; without it the dialog is the main frame's.
  std::optional<std::string> nextOrigin_;
  std::unique_ptr<Shown> shown_;
  std::unique_ptr<Shown> retired_;
  sigc::connection release_;
};

}  // namespace web
