#pragma once
// The pages' notifications on the desktop: sent to the session's notification service
// (org.freedesktop.Notifications) under the program's name and icon; clicking one tells the page
// and raises the window that showed it. Their text is plain, cut short and cleaned as window titles
// are; a page gets a few a second onto the desktop, the rest are dropped (NotificationQuota). Origins
// the site policy allowed to notify are remembered in the program's settings and allowed again
// after a restart without asking.
#include <gio/gio.h>
#include <sigc++/signal.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GObjectPtr.h"
#include "web/notifications/NotificationQuota.h"

namespace web {

class ClientSettings;

// The summary of a page's notification: one line of plain text (for every service), cut short.
std::string notificationTitle(const char* title);
// The body as the desktop's notification service takes it: plain text cut short, escaped for a
// service with the capability "body-markup", which reads markup in it (links, pictures, even local
// files).
std::string notificationBody(const char* body, const std::vector<std::string>& capabilities);

// The origin ("https://host:port") of an address, as permissions are kept; empty when it has none.
std::string originOf(std::string_view address);

class DesktopNotifications {
 public:
  DesktopNotifications(WebKitWebContext* context, ClientSettings& settings, std::string appName, std::string iconName);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Shows the notifications of the view's pages.
  void follow(WebKitWebView* view);
  // Put before the title of the pages' notifications from now on ("门店A - "), "" for none.
  void setTitlePrefix(std::string prefix) { titlePrefix_ = std::move(prefix); }
  // Emitted for each notification a page shows, whether or not a notification service takes it.
  sigc::signal<void()>& signalPageNotification() { return pageNotification_; }

  // A notice of the program's own, in plain text: `actions` are (key, label) pairs, and `onAction`
  // gets the key of the one the user picks; `onUndelivered` runs when no notification service
  // takes the notice.
  struct Notice {
    std::string title;
    std::string body;
    std::vector<std::pair<std::string, std::string>> actions;
    std::function<void(const std::string& action)> onAction;
    std::function<void()> onUndelivered;
  };
  void notify(Notice notice);

 private:
  struct Shown {
    platform::GObjectPtr<WebKitNotification> notification;
    platform::GObjectPtr<WebKitWebView> view;
  };
  static gboolean onShow(WebKitWebView* view, WebKitNotification* notification, gpointer self);
  static void onInitializePermissions(WebKitWebContext* context, gpointer self);
  static void onCapabilities(GObject* bus, GAsyncResult* result, gpointer notification);
  static void onSent(GObject* bus, GAsyncResult* result, gpointer notification);
  static void onNoticeSent(GObject* bus, GAsyncResult* result, gpointer pending);
  static void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                       GVariant* parameters, gpointer self);
  static void onPageClosed(WebKitNotification* notification, gpointer self);
  static void onViewGone(gpointer self, GObject* view);
  GDBusConnection* bus();

  WebKitWebContext* context_;
  ClientSettings& settings_;
  std::string appName_;
  std::string iconName_;
  std::string titlePrefix_;
  platform::GObjectPtr<GDBusConnection> bus_;
  platform::GObjectPtr<GCancellable> cancel_;
  guint subscription_ = 0;
  std::map<guint32, Shown> shown_;                                      // by the service's id
  std::map<guint32, std::function<void(const std::string&)>> notices_;  // the program's own, by id
  std::map<GObject*, NotificationQuota> quotas_;                        // by the view followed
  sigc::signal<void()> pageNotification_;
};

}  // namespace web
