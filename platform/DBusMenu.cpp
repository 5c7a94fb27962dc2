/*
 * Publishes a flat menu on D-Bus under the com.canonical.dbusmenu interface, so that another
 * process can draw it and report clicks back. Item ids are positions: 0 is the root and id n
 * stands for items_[n - 1]. Method calls arrive in answer(), which builds replies from layout()
 * and properties(). Clicks do not run their action there but go through activateLater() to the
 * main loop's idle time. Replacing the items with differently labelled ones raises the revision
 * and emits LayoutUpdated, which tells the other side to fetch the layout again.
 */
#include "platform/DBusMenu.h"

#include <glibmm/main.h>

#include <algorithm>

#include "platform/GLibPtr.h"

namespace platform {
namespace {

// answer() unpacks parameters and builds replies with fixed GVariant format strings, so the
// argument types here and there must change together. Event's i, s, v, u, for example, are read
// there as "(i&svu)".
constexpr const char* kXml = R"xml(<node><interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
    <arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/>
    <arg name="propertyNames" type="as" direction="in"/>
    <arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
    <arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/>
    <arg name="properties" type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
    <arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/>
    <arg name="value" type="v" direction="out"/>
  </method>
  <method name="Event">
    <arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/>
    <arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/>
  </method>
  <method name="EventGroup">
    <arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/>
  </method>
  <method name="AboutToShow">
    <arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
    <arg name="ids" type="ai" direction="in"/>
    <arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
    <arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/>
  </signal>
  <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
</interface></node>)xml";

// An underscore marks the mnemonic in a label; a literal one is doubled.
std::string mnemonicEscaped(const std::string& label) {
  // "a_b" becomes "a__b", which shows as a single underscore and marks no mnemonic.
  std::string escaped;
  for (char c : label) {
    if (c == '_') escaped += '_';
    escaped += c;
  }
  return escaped;
}

// The "&s" format only borrows each string from the array; emplace_back copies it, so the result
// outlives the variant.
std::vector<std::string> strings(GVariant* array) {
  std::vector<std::string> out;
  GVariantIter iter;
  g_variant_iter_init(&iter, array);
  const gchar* s = nullptr;
  while (g_variant_iter_next(&iter, "&s", &s)) out.emplace_back(s);
  return out;
}

std::vector<int> ints(GVariant* array) {
  std::vector<int> out;
  GVariantIter iter;
  g_variant_iter_init(&iter, array);
  gint32 i = 0;
  while (g_variant_iter_next(&iter, "i", &i)) out.push_back(i);
  return out;
}

// The result is a floating reference, which the "@ai" in a caller's g_variant_new takes over.
// Naming the type up front lets an empty list still become a valid empty array.
GVariant* intArray(const std::vector<int>& values) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("ai"));
  for (int v : values) g_variant_builder_add(&builder, "i", v);
  return g_variant_builder_end(&builder);
}

}  // namespace

// Both handlers capture this, so the menu must stay at one address for as long as the interface is
// exported.
DBusMenu::DBusMenu(GDBusConnection* bus, std::string path, std::vector<Item> items)
    : items_(std::move(items)),
      interface_(
          bus, std::move(path), kXml,
          [this](const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
            answer(method, parameters, invocation);
          },
          [this](const std::string& name) { return property(name); }) {}

DBusMenu::~DBusMenu() {
  // A pending idle callback holds this and would otherwise run on a destroyed menu.
  runChosen_.disconnect();
}

// Answers reads of the interface's own properties; those of a single menu item come from
// properties().
GVariant* DBusMenu::property(const std::string& name) const {
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  return nullptr;
}

// Builds the a{sv} dictionary of one item. An empty wanted list means every property. The id must
// already have passed known(), since it indexes items_ unchecked.
GVariant* DBusMenu::properties(int id, const std::vector<std::string>& wanted) const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  // The value is created before the filter is applied, so one that was not asked for has to be
  // released here or it would leak.
  auto add = [&](const char* name, GVariant* value) {
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end())
      g_variant_builder_add(&builder, "{sv}", name, value);
    else
      discardGVariant(value);
  };
  if (id == 0) {
    add("children-display", g_variant_new_string("submenu"));
  } else {
    // g_variant_new_take_string becomes the owner of the g_strdup copy; the escaped std::string
    // itself is gone at the end of the statement.
    add("label", g_variant_new_take_string(g_strdup(mnemonicEscaped(items_[id - 1].label).c_str())));
    add("enabled", g_variant_new_boolean(TRUE));
    add("visible", g_variant_new_boolean(TRUE));
  }
  return g_variant_builder_end(&builder);
}

// Gives the item with its children as (id, properties, children). Only the root has children, so a
// depth of -1, 1 or 5 yields the same full list, while 0 yields the root alone.
GVariant* DBusMenu::layout(int id, int depth, const std::vector<std::string>& wanted) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (id == 0 && depth != 0)
    for (int child = 1; child <= static_cast<int>(items_.size()); ++child)
      g_variant_builder_add(&children, "v", layout(child, 0, wanted));
  return g_variant_new("(i@a{sv}@av)", id, properties(id, wanted), g_variant_builder_end(&children));
}

// Each branch must answer the invocation exactly once, because the
// g_dbus_method_invocation_return_* functions consume it. That is why the unknownItem paths return
// at once.
void DBusMenu::answer(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  auto unknownItem = [invocation](int id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no menu item %d", id);
  };
  if (method == "GetLayout") {
    gint32 parent = 0, depth = 0;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    // "@as" hands out a new reference. The adopting temporary drops it at the end of this
    // statement, by which time strings() has copied the names.
    const std::vector<std::string> wanted = strings(adoptGVariant(names).get());
    if (!known(parent)) return unknownItem(parent);
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth, wanted)));
  } else if (method == "GetGroupProperties") {
    GVariant *idList = nullptr, *names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &idList, &names);
    std::vector<int> ids = ints(adoptGVariant(idList).get());
    const std::vector<std::string> wanted = strings(adoptGVariant(names).get());
    // No ids means the whole menu, root included: with two items the list becomes 0, 1, 2. Ids
    // that are not known are left out of the reply without an error.
    if (ids.empty())
      for (int id = 0; id <= static_cast<int>(items_.size()); ++id) ids.push_back(id);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
    for (int id : ids)
      if (known(id)) g_variant_builder_add(&builder, "(i@a{sv})", id, properties(id, wanted));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&builder)));
  } else if (method == "GetProperty") {
    gint32 id = 0;
    const gchar* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    if (!known(id)) return unknownItem(id);
    // Filtering by the one name leaves a dictionary of at most one entry, so a failed lookup below
    // means that the item lacks this property.
    const GVariantPtr all = adoptGVariant(properties(id, {name}));
    const GVariantPtr value = adoptGVariant(g_variant_lookup_value(all.get(), name, nullptr));
    if (!value)
      return g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                   "menu item %d has no property %s", id, name);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
  } else if (method == "Event") {
    gint32 id = 0;
    const gchar* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    if (!known(id)) return unknownItem(id);
    // The reply goes out before the click is queued, so the caller never waits for the action,
    // which may open a dialog.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (std::string(event) == "clicked" && id > 0) activateLater(id);
  } else if (method == "EventGroup") {
    GVariantIter* iter = nullptr;
    g_variant_get(parameters, "(a(isvu))", &iter);
    const GVariantIterPtr events(iter);
    std::vector<int> errors, clicked;
    gint32 id = 0;
    const gchar* event = nullptr;
    // Unknown ids are collected for the reply without stopping the batch; clicks on valid items in
    // the same call still run.
    while (g_variant_iter_next(events.get(), "(i&svu)", &id, &event, nullptr, nullptr)) {
      if (!known(id))
        errors.push_back(id);
      else if (std::string(event) == "clicked" && id > 0)
        clicked.push_back(id);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", intArray(errors)));
    for (int chosen : clicked) activateLater(chosen);
  } else if (method == "AboutToShow") {
    // Nothing is prepared lazily when the menu opens: changes are announced by setItems() as they
    // happen, so no update is needed at this point.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (method == "AboutToShowGroup") {
    GVariant* idList = nullptr;
    g_variant_get(parameters, "(@ai)", &idList);
    std::vector<int> errors;
    for (int id : ints(adoptGVariant(idList).get()))
      if (!known(id)) errors.push_back(id);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", intArray({}), intArray(errors)));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method.c_str());
  }
}

void DBusMenu::setItems(std::vector<Item> items) {
  // Only labels are compared, as they are the only part of an item that the other side sees. The
  // four-iterator form also treats lists of different length as different.
  const bool same = std::equal(items.begin(), items.end(), items_.begin(), items_.end(),
                               [](const Item& a, const Item& b) { return a.label == b.label; });
  // Done even when the labels match, so that new actions take effect without a layout signal.
  items_ = std::move(items);
  if (same) return;
  ++revision_;
  // Parent 0 marks the whole tree as changed.
  interface_.emit("LayoutUpdated", g_variant_new("(ui)", revision_, 0));
}

void DBusMenu::activateLater(int id) {
  // A second click on an item that has not run yet (a double click) is the same choice.
  if (std::find(chosen_.begin(), chosen_.end(), id) != chosen_.end()) return;
  chosen_.push_back(id);
  // One idle callback serves every id queued before it runs; this one simply joins the list.
  if (runChosen_.connected()) return;
  runChosen_ = Glib::signal_idle().connect([this] {
    // An action may run a dialog's loop, in which the user can choose again: that takes a run of
    // its own.
    const std::vector<int> chosen = std::move(chosen_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
    // choices can be added.
    chosen_.clear();
    // Cleared before the actions run. If it still counted as connected, a choice made inside an
    // action's dialog loop would be queued with no callback scheduled to run it.
    runChosen_ = sigc::connection();
    for (int id : chosen)  // the items may have changed meanwhile
      if (id <= static_cast<int>(items_.size()) && items_[id - 1].activate) items_[id - 1].activate();
    // Returning false removes the idle source, so each scheduled run happens once.
    return false;
  });
}

}  // namespace platform
