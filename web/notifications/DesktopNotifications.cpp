/*
 * Carries messages to the session's notification service over D-Bus: the pages' notifications and
 * the program's own notices. A page's notification passes its view's quota in onShow, then two
 * asynchronous calls, GetCapabilities and Notify, the answer to the first starting the second; a
 * notice needs just Notify. The id the service returns becomes the key in shown_ or notices_, and
 * onSignal uses it to bring clicks and closings back. Answers may arrive after the owner is
 * destroyed, so the callbacks must rule out a cancelled call before they touch it.
 */
#include "web/notifications/DesktopNotifications.h"

#include <algorithm>
#include <memory>

#include "platform/DisplayText.h"
#include "platform/GLibPtr.h"
#include "platform/Log.h"
#include "web/WebKitBoxedPtr.h"
#include "web/settings/ClientSettings.h"

namespace web {
namespace {

// Both the bus name and the interface name, hence passed twice in each call.
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The callbacks' one data pointer carries the notification, so the owner travels as data on it.
// The pointer is borrowed: read it after the check for a cancelled call.
constexpr const char* kOwnerKey = "web-notifications-owner";
constexpr const char* kBodyMarkup = "body-markup";

// The arguments of a Notify call under the program's name and icon; `actions` alternate keys and
// labels.
GVariant* notifyArguments(const std::string& appName, const std::string& iconName, const char* title, const char* body,
                          const char* const* actions) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(iconName.c_str()));
  // 0 replaces no earlier notification and -1 leaves the time on screen to the service. "^as"
  // copies the strings, so `actions` need not outlive this call. The result is a floating
  // reference, which g_dbus_connection_call takes over.
  return g_variant_new("(susss^asa{sv}i)", appName.c_str(), 0u, iconName.c_str(), title, body, actions, &hints, -1);
}

}  // namespace

// A notice on its way to the service, until the answer brings its id.
struct PendingNotice {
  // Borrowed; it may be gone when the answer comes, which the cancelled error tells.
  DesktopNotifications* owner;
  DesktopNotifications::Notice notice;
};

std::string notificationTitle(const char* title) {
  return platform::plainTitle(title);
}

// The text is cut before it is escaped; the other way round, the cut could fall inside an entity
// and leave broken markup.
std::string notificationBody(const char* body, const std::vector<std::string>& capabilities) {
  const std::string text = platform::plainText(body);
  const bool readsMarkup = std::find(capabilities.begin(), capabilities.end(), kBodyMarkup) != capabilities.end();
  return readsMarkup ? platform::markupEscaped(text) : text;
}

std::string originOf(std::string_view address) {
  const SecurityOriginPtr origin(webkit_security_origin_new_for_uri(std::string(address).c_str()));
  if (!origin) return {};
  const platform::GCharPtr text(webkit_security_origin_to_string(origin.get()));
  return text ? text.get() : "";
}

// No reference to the context is taken: it must outlive this object, whose destructor disconnects
// from it.
DesktopNotifications::DesktopNotifications(WebKitWebContext* context, ClientSettings& settings, std::string appName,
                                           std::string iconName)
    : context_(context),
      settings_(settings),
      appName_(std::move(appName)),
      iconName_(std::move(iconName)),
      cancel_(g_cancellable_new()) {
  g_signal_connect(context_, "initialize-notification-permissions", G_CALLBACK(onInitializePermissions), this);
}

DesktopNotifications::~DesktopNotifications() {
  // Calls still under way now end in G_IO_ERROR_CANCELLED. Their callbacks run later from the main
  // loop and must return without using this object.
  g_cancellable_cancel(cancel_.get());
  g_signal_handlers_disconnect_by_data(context_, this);
  // WebKit may keep a notification alive longer than shown_ does, and its "closed" would then
  // reach a destroyed owner.
  for (auto& [id, shown] : shown_) g_signal_handlers_disconnect_by_data(shown.notification.get(), this);
  // The keys left are views not yet gone, as onViewGone erases the others. This comes before
  // shown_ lets go of its views, so a view that dies with it no longer calls back.
  for (auto& [view, quota] : quotas_) g_object_weak_unref(view, onViewGone, this);
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void DesktopNotifications::follow(WebKitWebView* view) {
  g_signal_connect(view, "show-notification", G_CALLBACK(onShow), this);
  // The weak reference is added just with a new entry, so one g_object_weak_unref per key in the
  // destructor balances it.
  if (quotas_.try_emplace(G_OBJECT(view)).second) g_object_weak_ref(G_OBJECT(view), onViewGone, this);
}

// The view is being disposed of, so its pointer serves as a key and nothing more. Without the
// erase, a later view at the same address would inherit the old one's quota.
void DesktopNotifications::onViewGone(gpointer self, GObject* view) {
  static_cast<DesktopNotifications*>(self)->quotas_.erase(view);
}

void DesktopNotifications::onInitializePermissions(WebKitWebContext* context, gpointer self) {
  std::vector<SecurityOriginPtr> origins;
  platform::GListPtr allowed;  // its cells point at `origins`
  for (const auto& address : static_cast<DesktopNotifications*>(self)->settings_.notifyingOrigins()) {
    SecurityOriginPtr origin(webkit_security_origin_new_for_uri(address.c_str()));
    if (!origin) continue;
    // Prepending returns a new head, so the list is released and taken back rather than freed. The
    // raw pointer is read before the move below; moving the owner leaves the origin itself where
    // it is.
    allowed.reset(g_list_prepend(allowed.release(), origin.get()));
    origins.push_back(std::move(origin));
  }
  webkit_web_context_initialize_notification_permissions(context, allowed.get(), nullptr);
}

// Connects at the first use and blocks while it does. A failure is not remembered: the next
// notification or notice tries again. The pointer returned is borrowed.
GDBusConnection* DesktopNotifications::bus() {
  if (bus_) return bus_.get();
  platform::GErrorHolder error;
  bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus_) {
    platform::logWarning("notifications cannot be shown: no session bus: %s", error.message());
    return nullptr;
  }
  // With no member named, one subscription brings both ActionInvoked and NotificationClosed. It is
  // made before the first Notify, so no signal about an id of ours can come too early.
  subscription_ = g_dbus_connection_signal_subscribe(bus_.get(), nullptr, kService, nullptr, kPath, nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr);
  return bus_.get();
}

// Returning TRUE tells WebKit that the notification is dealt with, so it shows none itself; that
// holds for the dropped ones too.
gboolean DesktopNotifications::onShow(WebKitWebView* view, WebKitNotification* notification, gpointer self) {
  auto* me = static_cast<DesktopNotifications*>(self);
  switch (me->quotas_[G_OBJECT(view)].take(NotificationQuota::Clock::now())) {
    case NotificationQuota::Verdict::Show:
      break;
    case NotificationQuota::Verdict::DropAndLog:
      platform::logWarning("the page shows notifications faster than %d a second: the rest of this burst is dropped",
                           NotificationQuota::kPerSecond);
      return TRUE;
    case NotificationQuota::Verdict::Drop:
      return TRUE;
  }
  // After the quota and before the bus: a dropped notification emits nothing, one without a
  // session bus still does.
  me->pageNotification_.emit();
  GDBusConnection* bus = me->bus();
  if (!bus) return TRUE;  // nowhere to show it; WebKit would try the same bus
  // The service's capabilities say whether it reads markup in the body; the answer sends it.
  g_object_set_data(G_OBJECT(notification), kOwnerKey, me);
  // The notification holds a reference to its view, so onSent finds the view alive however late
  // the answer is.
  g_object_set_data_full(G_OBJECT(notification), "web-notification-view", g_object_ref(view), g_object_unref);
  // The reference taken on the notification passes to onCapabilities, which adopts it. An answer
  // of another type than "(as)" arrives there as an error.
  g_dbus_connection_call(bus, kService, kPath, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, me->cancel_.get(), onCapabilities, g_object_ref(notification));
  return TRUE;
}

void DesktopNotifications::onCapabilities(GObject* bus, GAsyncResult* result, gpointer data) {
  platform::GObjectPtr<WebKitNotification> notification(static_cast<WebKitNotification*>(data));
  platform::GErrorHolder error;
  const platform::GVariantPtr reply =
      platform::adoptGVariant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out()));
  // Must stay ahead of the read of kOwnerKey, which would yield a dangling pointer here.
  if (!reply && error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the owner is gone
  std::vector<std::string> capabilities;
  if (reply) {
    gchar** list = nullptr;
    g_variant_get(reply.get(), "(^as)", &list);
    const platform::GStrvPtr names(list);
    for (gchar** name = names.get(); name && *name; ++name) capabilities.emplace_back(*name);
  } else {
    // Sent all the same; without the answer the body counts as markup, escaped.
    platform::logWarning("the notification service did not tell its capabilities: %s", error.message());
    capabilities.emplace_back(kBodyMarkup);
  }
  auto* me = static_cast<DesktopNotifications*>(g_object_get_data(G_OBJECT(notification.get()), kOwnerKey));
  // Key and label, then the null that ends the array. "default" is the key services report when
  // the notification itself is clicked.
  const char* actions[] = {"default", "打开", nullptr};
  const std::string body = notificationBody(webkit_notification_get_body(notification.get()), capabilities);
  // The prefix is added after the title is cut, so it takes nothing from the title's length.
  const std::string title = me->titlePrefix_ + notificationTitle(webkit_notification_get_title(notification.get()));
  GVariant* args = notifyArguments(me->appName_, me->iconName_, title.c_str(), body.c_str(), actions);
  // The call's answer brings the service's id; until then the notification waits with its view.
  g_dbus_connection_call(G_DBUS_CONNECTION(bus), kService, kPath, kService, "Notify", args, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, me->cancel_.get(), onSent, notification.release());
}

void DesktopNotifications::onSent(GObject* bus, GAsyncResult* result, gpointer data) {
  platform::GObjectPtr<WebKitNotification> notification(static_cast<WebKitNotification*>(data));
  platform::GErrorHolder error;
  const platform::GVariantPtr reply =
      platform::adoptGVariant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out()));
  if (!reply) {
    if (!error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED))
      platform::logWarning("the notification service did not take a notification: %s", error.message());
    return;  // cancelled: the owner is gone
  }
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  auto* me = static_cast<DesktopNotifications*>(g_object_get_data(G_OBJECT(notification.get()), kOwnerKey));
  auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(notification.get()), "web-notification-view"));
  // Connected just now, because onPageClosed needs the id to tell the service what to close.
  g_signal_connect(notification.get(), "closed", G_CALLBACK(onPageClosed), me);
  // From here shown_ keeps both the notification and its view alive, until the service or the page
  // closes it.
  me->shown_[id] =
      Shown{std::move(notification), platform::GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref(view)))};
}

void DesktopNotifications::notify(Notice notice) {
  GDBusConnection* bus = this->bus();
  if (!bus) {
    // Runs before notify returns, whereas a refusal by the service is reported later, from
    // onNoticeSent.
    if (notice.onUndelivered) notice.onUndelivered();
    return;
  }
  // The body is markup to many services; the notice is plain text.
  const std::string body = platform::markupEscaped(notice.body);
  std::vector<const char*> actions;
  // The pointers lead into notice.actions, so the arguments must be built before the notice is
  // moved into `pending`. One action ("open", "Open") gives {"open", "Open", nullptr}.
  for (const auto& [key, label] : notice.actions) actions.insert(actions.end(), {key.c_str(), label.c_str()});
  actions.push_back(nullptr);
  GVariant* args = notifyArguments(appName_, iconName_, notice.title.c_str(), body.c_str(), actions.data());
  auto pending = std::make_unique<PendingNotice>(PendingNotice{this, std::move(notice)});
  g_dbus_connection_call(bus, kService, kPath, kService, "Notify", args, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                         -1, cancel_.get(), onNoticeSent, pending.release());
}

void DesktopNotifications::onNoticeSent(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingNotice> pending(static_cast<PendingNotice*>(data));
  platform::GErrorHolder error;
  const platform::GVariantPtr reply =
      platform::adoptGVariant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out()));
  if (!reply) {
    // Neither of the notice's callbacks runs in this case.
    if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the owner is gone
    platform::logWarning("the notification service did not take a notice: %s", error.message());
    if (pending->notice.onUndelivered) pending->notice.onUndelivered();
    return;
  }
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  // A notice without onAction needs no entry: signals with its id then find nothing.
  if (pending->notice.onAction) pending->owner->notices_[id] = std::move(pending->notice.onAction);
}

void DesktopNotifications::onPageClosed(WebKitNotification* notification, gpointer self) {
  // The page closed it: take it off the desktop too.
  auto* me = static_cast<DesktopNotifications*>(self);
  // The map is keyed by the service's id, which the page's side does not know, hence the walk.
  for (auto it = me->shown_.begin(); it != me->shown_.end(); ++it) {
    if (it->second.notification.get() != notification) continue;
    // Nobody waits for the answer. bus_ is set, since an entry in shown_ comes from a call made
    // over it.
    g_dbus_connection_call(me->bus_.get(), kService, kPath, kService, "CloseNotification",
                           g_variant_new("(u)", it->first), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                           nullptr);
    // Before the erase, which may drop the last reference held here. The service's own
    // NotificationClosed then finds no entry and is ignored.
    g_signal_handlers_disconnect_by_data(notification, me);
    me->shown_.erase(it);
    return;
  }
}

void DesktopNotifications::onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                                    GVariant* parameters, gpointer self) {
  auto* me = static_cast<DesktopNotifications*>(self);
  const std::string name = signal;
  guint32 id = 0;
  // The type is checked first because g_variant_get must not be given a format that does not fit
  // the value.
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    if (auto notice = me->notices_.find(id); notice != me->notices_.end()) {
      const auto onAction = notice->second;  // the action may end in a notice of its own
      onAction(action);
      return;
    }
    auto it = me->shown_.find(id);
    // The service also announces the notifications of other programs; an unknown id is passed
    // over.
    if (it == me->shown_.end()) return;
    webkit_notification_clicked(it->second.notification.get());
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(it->second.view.get()));
    // For a widget outside any window, gtk_widget_get_toplevel returns the topmost widget, which
    // need not be a window.
    if (GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
  } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    // The id may belong to either map, and erasing an absent key does nothing.
    me->notices_.erase(id);
    auto it = me->shown_.find(id);
    if (it == me->shown_.end()) return;
    // Once out of shown_, the notification is beyond the destructor's reach, so a handler left on
    // it could outlive this object.
    g_signal_handlers_disconnect_by_data(it->second.notification.get(), me);
    me->shown_.erase(it);
  }
}

}  // namespace web
