/*
 * Broadcasts an application's badge state as a D-Bus signal and remembers it, so that show() stays
 * silent when nothing changed. The object path and the application URI are derived once from the
 * application id and go with each signal. The destructor uses the same remembered state to decide
 * whether a badge must be cleared. The connection is borrowed, so it must outlive the object.
 */
#include "platform/LauncherEntry.h"

#include <algorithm>

#include "platform/GLibPtr.h"
#include "platform/Log.h"

namespace platform {
namespace {
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
}

std::string launcherEntryPath(const std::string& applicationId) {
  // Path elements take letters, digits and underscores; an application id's dots part them.
  std::string path = "/";
  for (char c : applicationId) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    // A path may not hold an empty element, so a dot right after a slash becomes an underscore:
    // "org.my-app" gives "/org/my_app", and "a..b" gives "/a/_b".
    path += c == '.' ? (path.back() == '/' ? '_' : '/') : plain ? c : '_';
  }
  // Covers an empty id and one that ends in a dot, where the suffix would otherwise follow a
  // second slash.
  if (path.back() == '/') path += '_';
  return path + "/LauncherEntry";
}

LauncherEntry::LauncherEntry(GDBusConnection* bus, const std::string& applicationId)
    : bus_(bus), uri_("application://" + applicationId + ".desktop"), path_(launcherEntryPath(applicationId)) {}

LauncherEntry::~LauncherEntry() {
  if (shown_ == State{}) return;
  send(State{});
  g_dbus_connection_flush_sync(bus_, nullptr, nullptr);  // the program may end right after
}

void LauncherEntry::show(const State& state) {
  if (state == shown_) return;
  send(state);
  shown_ = state;
}

void LauncherEntry::send(const State& state) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // All five properties go out each time, so a cleared one overwrites its old value. A count of -3
  // is sent as 0 and hidden; a progress of 1.5 is sent as 1.0.
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(std::max(state.count, 0)));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(state.count > 0));
  g_variant_builder_add(&properties, "{sv}", "urgent", g_variant_new_boolean(state.urgent));
  g_variant_builder_add(&properties, "{sv}", "progress",
                        g_variant_new_double(std::clamp(state.progress.value_or(0.0), 0.0, 1.0)));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(state.progress.has_value()));
  GErrorHolder error;
  if (!g_dbus_connection_emit_signal(bus_, nullptr, path_.c_str(), kInterface, "Update",
                                     g_variant_new("(sa{sv})", uri_.c_str(), &properties), error.out()))
    logWarning("the dock's badge was not updated: %s", error.message());
}

}  // namespace platform
