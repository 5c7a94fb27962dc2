/*
 * Connects C++ handlers to one GDBus object registration. The constructor parses the XML and
 * registers its first interface with this object as user data, which the static callbacks cast
 * back to reach the owner's handlers. If either step fails, registration_ stays 0; emit() then
 * sends nothing and the destructor has nothing to unregister. The connection is held as a plain
 * pointer, so it must outlive this object.
 */
#include "platform/DBusInterface.h"

#include "platform/GLibPtr.h"
#include "platform/Log.h"

namespace platform {

DBusInterface::DBusInterface(GDBusConnection* bus, std::string path, const char* xml, MethodHandler onCall,
                             PropertyReader readProperty)
    : bus_(bus), path_(std::move(path)), onCall_(std::move(onCall)), readProperty_(std::move(readProperty)) {
  GErrorHolder error;
  node_.reset(g_dbus_node_info_new_for_xml(xml, error.out()));
  // XML can parse and still hold no interface, in which case no error is set; hence the two texts
  // in the log line. Dropping the node makes name() return an empty string.
  if (!node_ || !node_->interfaces || !node_->interfaces[0]) {
    logWarning("a D-Bus interface description does not parse: %s", error ? error.message() : "no interface");
    node_.reset();
    return;
  }
  // The null third slot is the property setter: properties are read-only here.
  static const GDBusInterfaceVTable vtable{onMethodCall, onGetProperty, nullptr, {}};
  registration_ =
      g_dbus_connection_register_object(bus_, path_.c_str(), node_->interfaces[0], &vtable, this, nullptr, error.out());
  if (!registration_) logWarning("%s cannot be offered at %s: %s", name(), path_.c_str(), error.message());
}

DBusInterface::~DBusInterface() {
  if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
}

const char* DBusInterface::name() const {
  return node_ ? node_->interfaces[0]->name : "";
}

void DBusInterface::emit(const char* signal, GVariant* parameters) {
  if (!registration_) {
    // Sending would consume a floating value, so the path that sends nothing has to dispose of it
    // itself.
    discardGVariant(parameters);
    return;
  }
  GErrorHolder error;
  if (!g_dbus_connection_emit_signal(bus_, nullptr, path_.c_str(), name(), signal, parameters, error.out()))
    logWarning("the signal %s.%s was not sent: %s", name(), signal, error.message());
}

void DBusInterface::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* me = static_cast<DBusInterface*>(self);
  // A handler takes over the duty to answer; without one the error is returned here, so the caller
  // does not wait for its timeout.
  if (me->onCall_)
    me->onCall_(method, parameters, invocation);
  else
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method);
}

GVariant* DBusInterface::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                       const gchar* property, GError** error, gpointer self) {
  auto* me = static_cast<DBusInterface*>(self);
  GVariant* value = me->readProperty_ ? me->readProperty_(property) : nullptr;
  // GDBus requires a null result to come with an error set.
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return value;
}

}  // namespace platform
