/*
 * Puts an icon into the desktop tray by exporting an object on the session bus and telling the
 * tray's watcher about it. The constructor exports the menu and the item first and only then
 * watches for the watcher's name; each time that name gains an owner, the item registers by an
 * asynchronous call. From then on hosts pull what they show through property(), while the setters
 * change the stored state and emit a signal that tells hosts of it. Clicks come back through
 * answer().
 */
#include "platform/StatusNotifierItem.h"

#include "platform/Log.h"

namespace platform {
namespace {

// Serves both as the bus name to watch and as the interface name of the registration call.
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// Where hosts look for the item of a bus name registered without a path.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/StatusNotifierItem/Menu";

// The names here must match the strings that property(), answer() and the emit calls use; a
// property declared without a branch in property() would yield nullptr.
constexpr const char* kXml = R"xml(<node><interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate">
    <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
  </method>
  <method name="Scroll">
    <arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/>
  </method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface></node>)xml";

// The element type is spelled out because an empty array has no child to take it from.
GVariant* noPixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

}  // namespace

// A null picture, or one without 8 bits per sample, gives an empty array instead of an error.
GVariant* statusIconPixmaps(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  if (!picture || picture->get_bits_per_sample() != 8) return noPixmaps();
  const int width = picture->get_width(), height = picture->get_height();
  const int channels = picture->get_n_channels(), stride = picture->get_rowstride();
  const bool alpha = picture->get_has_alpha();
  const guint8* pixels = picture->get_pixels();
  std::vector<guint8> argb;
  argb.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows may be padded, so they are stepped by stride, not by width * channels: with 3
      // channels and a stride of 68, pixel (2, 1) starts at 68 + 6 = 74.
      const guint8* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + x * channels;
      // Written byte by byte, so the order is the same on any machine: RGB 10, 20, 30 becomes 255,
      // 10, 20, 30, opaque for want of an alpha channel.
      argb.insert(argb.end(), {alpha ? p[3] : guint8{255}, p[0], p[1], p[2]});
    }
  // Copies the pixels, so argb may go out of scope while the variant lives on.
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  GVariant* one = g_variant_new("(ii@ay)", width, height, bytes);
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &one, 1);
}

// Blocks the caller for up to a second; a failed or timed-out call counts as no tray.
bool trayPresent(GDBusConnection* bus) {
  if (!bus) return false;
  const GVariantPtr reply = adoptGVariant(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kWatcher), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr));
  // A gboolean, not a bool: g_variant_get writes a whole int for "b".
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

// Members are initialised in the order the class declares them: the pixmaps read settings_, and
// menu_ exists before interface_ can be asked for its path. The menu is moved out, so
// settings_.menu must not be read later.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, Settings settings)
    : bus_(bus),
      settings_(std::move(settings)),
      pixmaps_(adoptGVariant(statusIconPixmaps(settings_.icon))),
      attentionPixmaps_(adoptGVariant(statusIconPixmaps(settings_.attentionIcon))),
      toolTipHeading_(settings_.title),
      menu_(bus, kMenuPath, std::move(settings_.menu)),
      interface_(
          bus, kItemPath, kXml,
          [this](const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
            answer(method, parameters, invocation);
          },
          [this](const std::string& name) { return property(name); }),
      cancel_(g_cancellable_new()) {
  // Without an exported object there is nothing for a host to read, so the item never registers
  // and watch_ stays 0.
  if (!interface_.exported()) return;
  watch_ = g_bus_watch_name_on_connection(bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, onWatcherAppeared, nullptr,
                                          this, nullptr);
}

// Cancelling ends a registration still under way, and unwatching keeps onWatcherAppeared from
// being called with a dead item.
StatusNotifierItem::~StatusNotifierItem() {
  g_cancellable_cancel(cancel_.get());
  if (watch_) g_bus_unwatch_name(watch_);
}

void StatusNotifierItem::onWatcherAppeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer self) {
  auto* me = static_cast<StatusNotifierItem*>(self);
  // Registered by the connection's own name, which every watcher takes; the item is at the path
  // hosts look at for a name.
  g_dbus_connection_call(bus, kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", g_dbus_connection_get_unique_name(bus)), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         -1, me->cancel_.get(), onRegistered, me);
}

// After a cancel this still runs from the main loop, when the item may already be destroyed, so
// the user data is left unnamed and must not be used here.
void StatusNotifierItem::onRegistered(GObject* bus, GAsyncResult* result, gpointer) {
  GErrorHolder error;
  const GVariantPtr reply = adoptGVariant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out()));
  if (!reply && !error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED))
    logWarning("the tray did not take the status icon: %s", error.message());
}

// The fields are set before the signal, which carries no text: hosts read ToolTip again. The
// heading starts as the title, so setting the title with an empty text on a new item emits
// nothing.
void StatusNotifierItem::setToolTip(const std::string& heading, const std::string& text) {
  if (heading == toolTipHeading_ && text == toolTipText_) return;
  toolTipHeading_ = heading;
  toolTipText_ = text;
  interface_.emit("NewToolTip");
}

void StatusNotifierItem::setNeedsAttention(bool needsAttention) {
  if (needsAttention == needsAttention_) return;
  needsAttention_ = needsAttention;
  // This signal carries the value itself, so its strings must stay the same as those of the Status
  // property.
  interface_.emit("NewStatus", g_variant_new("(s)", needsAttention ? "NeedsAttention" : "Active"));
}

GVariant* StatusNotifierItem::property(const std::string& name) const {
  auto text = [](const std::string& s) { return g_variant_new_string(s.c_str()); };
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return text(settings_.id);
  if (name == "Title") return text(settings_.title);
  if (name == "Status") return g_variant_new_string(needsAttention_ ? "NeedsAttention" : "Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName") return text(settings_.iconName);
  // Hands out a further reference, as the item keeps its own for later reads.
  if (name == "IconPixmap") return g_variant_ref(pixmaps_.get());
  if (name == "IconThemePath" || name == "OverlayIconName" || name == "AttentionIconName" ||
      name == "AttentionMovieName")
    return g_variant_new_string("");
  if (name == "AttentionIconPixmap") return g_variant_ref(attentionPixmaps_.get());
  if (name == "OverlayIconPixmap") return noPixmaps();
  if (name == "ToolTip")
    return g_variant_new("(s@a(iiay)ss)", "", noPixmaps(), toolTipHeading_.c_str(), toolTipText_.c_str());
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(menu_.path().c_str());
  return nullptr;
}

// Replies before running the handler, so the host does not wait for it. The empty reply fits every
// declared method, as none has an out argument; ContextMenu and Scroll get nothing more.
void StatusNotifierItem::answer(const std::string& method, GVariant*, GDBusMethodInvocation* invocation) {
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // A click (and a middle click) on the icon; the menu comes through the menu's own interface.
  if ((method == "Activate" || method == "SecondaryActivate") && settings_.activate) settings_.activate();
}

}  // namespace platform
