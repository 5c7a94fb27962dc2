#pragma once
// One interface of this program's on a D-Bus connection: exported at an object path from its
// introspection XML, its method calls and property reads handed to the owner, its signals emitted
// from that path; unexported when destroyed.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace platform {

struct DBusNodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};

class DBusInterface {
 public:
  // A method call: the handler answers `invocation` (g_dbus_method_invocation_return_*), at once
  // or later.
  using MethodHandler =
      std::function<void(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation)>;
  // A property's value as a new (or floating) reference.
  using PropertyReader = std::function<GVariant*(const std::string& property)>;

  // `xml` describes one interface; a failure to export is logged and leaves the interface silent.
  DBusInterface(GDBusConnection* bus, std::string path, const char* xml, MethodHandler onCall,
                PropertyReader readProperty);
  ~DBusInterface();
  DBusInterface(const DBusInterface&) = delete;
  DBusInterface& operator=(const DBusInterface&) = delete;

  bool exported() const { return registration_ != 0; }
  const std::string& path() const { return path_; }
  const char* name() const;
  // Emits one of the interface's signals to every listener; takes a floating `parameters`.
  void emit(const char* signal, GVariant* parameters = nullptr);

 private:
  static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError** error, gpointer self);

  GDBusConnection* bus_;
  std::string path_;
  std::unique_ptr<GDBusNodeInfo, DBusNodeInfoUnref> node_;
  MethodHandler onCall_;
  PropertyReader readProperty_;
  guint registration_ = 0;
};

}  // namespace platform
