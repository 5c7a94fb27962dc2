// The desktop's D-Bus services for the tray and the dock, on the tests' session bus: the status
// icon as a tray reads it (properties, menu, registering with each watcher that comes) and the
// dock badge's updates.
#include <gdkmm/pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopSupport.h"
#include "platform/GLibPtr.h"
#include "platform/GObjectPtr.h"
#include "platform/LauncherEntry.h"
#include "platform/StatusNotifierItem.h"

namespace {

using namespace testsupport;
using platform::GObjectPtr;
using platform::GVariantPtr;

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
// Describes just the one call an item makes to register: a method with one string argument and no
// result.
constexpr const char* kWatcherXml = R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
</interface></node>)xml";

// A second client of the session bus: the tray or the dock, as another program on the desktop.
class Desktop : public testing::Test {
 protected:
  // g_bus_get_sync hands out one shared connection for the process, so asking it twice would give
  // the program's again. The desktop's is opened by address instead and gets a unique name of its
  // own, which makes the two look like separate programs on the bus.
  void SetUp() override {
    platform::GErrorHolder error;
    program.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    ASSERT_TRUE(program) << error.message();
    const platform::GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    ASSERT_TRUE(address) << error.message();
    // Opened by address, the connection must be told that it is the client side and that a message
    // bus is at the other end; the second flag makes it say hello to the bus and receive its
    // unique name.
    desktop.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out()));
    ASSERT_TRUE(desktop) << error.message();
  }
  // The watcher is released while its connection is still open. Only the desktop's connection is
  // closed, as the program's is the shared one. The check for null covers a SetUp that stopped
  // early.
  void TearDown() override {
    stopWatcher();
    if (desktop) g_dbus_connection_close_sync(desktop.get(), nullptr, nullptr);
  }

  // A call of the desktop's to the program, as a tray makes it.
  struct Answer {
    // Set last in the callback, after the reply or the error, so whoever sees it true can read
    // both.
    bool done = false;
    GVariantPtr reply;
    std::string error;
  };
  // The desktop asks the program; the loop runs until the answer (or error) came.
  GVariantPtr ask(const char* path, const char* interface, const char* method, GVariant* args,
                  std::string* error = nullptr) {
    // Each call has an Answer of its own. The member lets code that runs inside the loop, such as
    // a menu action, see whether the call in progress has been answered.
    answer = std::make_shared<Answer>();
    // The program's objects answer from this same thread's loop, so a synchronous call would block
    // the very loop that has to serve it. The call gives up after 5000 ms.
    g_dbus_connection_call(
        desktop.get(), g_dbus_connection_get_unique_name(program.get()), path, interface, method, args, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer data) {
          // The callback owns the heap-made shared_ptr and deletes it on leaving. If the wait
          // below gave up first, a late answer still has a live Answer to write to.
          std::unique_ptr<std::shared_ptr<Answer>> a(static_cast<std::shared_ptr<Answer>*>(data));
          platform::GErrorHolder e;
          (*a)->reply.reset(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, e.out()));
          if (e) (*a)->error = e.message();
          (*a)->done = true;
        },
        new std::shared_ptr<Answer>(answer));
    // A copy of its own, as a nested call during the wait would replace the member.
    const std::shared_ptr<Answer> asked = answer;
    EXPECT_TRUE(runUntil([&] { return asked->done; })) << method << " got no answer";
    if (error) *error = asked->error;
    // A caller that passes error is ready for a refusal and checks it itself; for the others a
    // missing reply fails the test. The function then returns null.
    EXPECT_TRUE(asked->reply || error) << method << ": " << asked->error;
    return std::move(asked->reply);
  }

  // Get wraps the value in a variant, so the reply is "(v)". Unpacking gives a new reference,
  // which the returned pointer owns; it is null when the call failed.
  GVariantPtr itemProperty(const char* name) {
    GVariantPtr reply = ask("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    return GVariantPtr(value);
  }

  // A watcher that keeps the services registered with it.
  void startWatcher() {
    platform::GErrorHolder error;
    watcherNode.reset(g_dbus_node_info_new_for_xml(kWatcherXml, error.out()));
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer self) {
          const gchar* service = nullptr;
          // "&s" only borrows the string from the parameters; emplace_back makes the copy that
          // stays in registered.
          g_variant_get(parameters, "(&s)", &service);
          static_cast<Desktop*>(self)->registered.emplace_back(service);
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    // The object is exported before the name is requested: an item that sees the name appear may
    // call at once and must find the object there. The fixture itself is passed as user data.
    watcherObject = g_dbus_connection_register_object(desktop.get(), "/StatusNotifierWatcher",
                                                      watcherNode->interfaces[0], &vtable, this, nullptr, error.out());
    ASSERT_NE(watcherObject, 0u) << error.message();
    watcherName = g_bus_own_name_on_connection(desktop.get(), kWatcher, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                               nullptr, nullptr);
  }
  // Gives up the name before the object goes, the reverse of startWatcher. The ids are set back to
  // 0, so a second call, as from TearDown after a test stopped the watcher, does nothing, and
  // startWatcher can be used again.
  void stopWatcher() {
    if (watcherName) g_bus_unown_name(watcherName);
    if (watcherObject) g_dbus_connection_unregister_object(desktop.get(), watcherObject);
    watcherName = watcherObject = 0;
  }

  // Records the signals the program sends on an interface.
  struct Heard {
    std::string member;
    // A reference of its own, since the callback is only lent the parameters.
    GVariantPtr parameters;
  };
  // No sender or path is given, so the interface alone selects the signals. heard is filled while
  // the loop runs and must outlive the subscription; the tests unsubscribe with the returned id
  // before their vector goes.
  guint listen(const char* interface, std::vector<Heard>& heard) {
    const guint id = g_dbus_connection_signal_subscribe(
        desktop.get(), nullptr, interface, nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member, GVariant* parameters,
           gpointer data) {
          static_cast<std::vector<Heard>*>(data)->push_back({member, GVariantPtr(g_variant_ref(parameters))});
        },
        &heard, nullptr);
    // Once the bus has answered a call that came after it, the subscription is in place.
    GVariantPtr(g_dbus_connection_call_sync(desktop.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                            5000, nullptr, nullptr));
    return id;
  }

  // The objects under test are given program; desktop is the side that asks, listens and plays the
  // watcher.
  GObjectPtr<GDBusConnection> program, desktop;
  std::unique_ptr<GDBusNodeInfo, platform::DBusNodeInfoUnref> watcherNode;
  guint watcherObject = 0, watcherName = 0;
  // One entry for each registration. Stopping the watcher doesn't clear it, so it counts across
  // restarts.
  std::vector<std::string> registered;
  std::shared_ptr<Answer> answer;  // of the latest call
};

// A 2 x 1 picture with alpha: red half transparent, then opaque blue.
Glib::RefPtr<Gdk::Pixbuf> twoPixels() {
  auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 2, 1);
  guint8* p = picture->get_pixels();
  // Two pixels of four bytes, in the order red, green, blue, alpha. With a single row the padding
  // between rows doesn't matter, so the eight bytes can be copied in one go.
  const guint8 rgba[] = {255, 0, 0, 128, 0, 0, 255, 255};
  std::copy(std::begin(rgba), std::end(rgba), p);
  return picture;
}

platform::StatusNotifierItem::Settings icon(std::string title, std::vector<platform::DBusMenu::Item> menu = {}) {
  platform::StatusNotifierItem::Settings settings;
  settings.id = settings.iconName = "example.Test";
  settings.title = std::move(title);
  settings.menu = std::move(menu);
  return settings;
}

TEST_F(Desktop, TheIconRegistersWithEachWatcherThatComes) {
  // Made while no watcher exists: the item has to notice the name when it appears later.
  platform::StatusNotifierItem item(program.get(), icon("Test"));
  startWatcher();  // a tray starts after the program
  ASSERT_TRUE(runUntil([&] { return registered.size() == 1; })) << "the icon did not register";
  // The item registers under its connection's unique name, which tells the watcher whom to ask.
  EXPECT_EQ(registered[0], g_dbus_connection_get_unique_name(program.get()));
  stopWatcher();  // the tray restarts
  startWatcher();
  // The first registration is still in the list, so the second watcher's makes two.
  EXPECT_TRUE(runUntil([&] { return registered.size() == 2; })) << "the icon did not register again";
}

TEST_F(Desktop, TheTrayReadsTheIconTitleTooltipAndStatus) {
  std::vector<Heard> heard;
  const guint listening = listen("org.kde.StatusNotifierItem", heard);
  platform::StatusNotifierItem::Settings settings = icon("测试");
  settings.icon = twoPixels();
  platform::StatusNotifierItem item(program.get(), settings);
  // The reply is a temporary that lives to the end of the statement, long enough for the borrowed
  // string to be compared.
  EXPECT_STREQ(g_variant_get_string(itemProperty("Id").get(), nullptr), "example.Test");
  EXPECT_STREQ(g_variant_get_string(itemProperty("Title").get(), nullptr), "测试");
  EXPECT_STREQ(g_variant_get_string(itemProperty("IconName").get(), nullptr), "example.Test");
  EXPECT_STREQ(g_variant_get_string(itemProperty("Status").get(), nullptr), "Active");
  EXPECT_STREQ(g_variant_get_string(itemProperty("Menu").get(), nullptr), "/StatusNotifierItem/Menu");

  // Pixels as ARGB in network byte order.
  GVariantPtr pixmaps = itemProperty("IconPixmap");
  ASSERT_EQ(g_variant_n_children(pixmaps.get()), 1u);
  gint32 width = 0, height = 0;
  GVariant* bytes = nullptr;
  g_variant_get_child(pixmaps.get(), 0, "(ii@ay)", &width, &height, &bytes);
  const GVariantPtr ownedBytes(bytes);
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(ownedBytes.get(), &size, 1));
  // The alpha moves to the front of each pixel: red's {255, 0, 0, 128} becomes {128, 255, 0, 0}.
  // The colour stays 255, so it is not multiplied by the alpha.
  EXPECT_EQ(std::vector<guint8>(data, data + size), (std::vector<guint8>{128, 255, 0, 0, 255, 0, 0, 255}));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);

  item.setToolTip("测试", "2 条未读消息");
  item.setNeedsAttention(true);
  const gchar *heading = nullptr, *text = nullptr;
  // heading and text are borrowed from tip, so it has to stay alive until they are compared. The
  // icon name and pictures are skipped.
  GVariantPtr tip = itemProperty("ToolTip");
  g_variant_get(tip.get(), "(&s@a(iiay)&s&s)", nullptr, nullptr, &heading, &text);
  EXPECT_STREQ(heading, "测试");
  EXPECT_STREQ(text, "2 条未读消息");
  EXPECT_STREQ(g_variant_get_string(itemProperty("Status").get(), nullptr), "NeedsAttention");
  // The tray hears of each change.
  ASSERT_TRUE(runUntil([&] { return heard.size() >= 2; }));
  EXPECT_EQ(heard[0].member, "NewToolTip");
  EXPECT_EQ(heard[1].member, "NewStatus");
  const gchar* status = nullptr;
  g_variant_get(heard[1].parameters.get(), "(&s)", &status);
  EXPECT_STREQ(status, "NeedsAttention");
  item.setToolTip("测试", "2 条未读消息");  // no change, no word
  item.setNeedsAttention(false);
  ASSERT_TRUE(runUntil([&] { return heard.size() >= 3; }));
  // Signals of one connection arrive in order. Had the repeated tooltip been sent, a NewToolTip
  // would stand here before the NewStatus.
  EXPECT_EQ(heard[2].member, "NewStatus");
  g_dbus_connection_signal_unsubscribe(desktop.get(), listening);
}

TEST_F(Desktop, TheMenuListsItsItemsAndRunsTheChosenOneAfterAnswering) {
  std::vector<std::string> ran;
  // The first item runs a loop of its own as a dialog does: the tray has its answer all the same.
  auto likeADialog = [&] {
    // answer is the Event call that chose this item. If the action ran before the reply was sent,
    // this inner loop could never see it done and would end after 2 seconds with a failure.
    EXPECT_TRUE(runUntil([&] { return answer->done; }, 2s)) << "the tray waits while the item runs";
    ran.push_back("show");
  };
  platform::StatusNotifierItem item(
      program.get(), icon("Test", {{"显示主窗口", likeADialog}, {"save_as", [&] { ran.push_back("save_as"); }}}));
  const char* menu = "/StatusNotifierItem/Menu";
  // Asks for everything below the root: parent 0, depth -1 for all levels, and an empty list of
  // names for all properties.
  GVariantPtr layout =
      ask(menu, "com.canonical.dbusmenu", "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  ASSERT_TRUE(layout);
  GVariantIter* children = nullptr;
  g_variant_get(layout.get(), "(u(ia{sv}av))", nullptr, nullptr, nullptr, &children);
  const platform::GVariantIterPtr ownedChildren(children);
  std::vector<std::pair<int, std::string>> items;
  GVariant* next = nullptr;
  while (g_variant_iter_next(children, "v", &next)) {
    // The iterator hands out a new reference for each child, which is owned here so that each
    // round releases it.
    const GVariantPtr child(next);
    gint32 id = 0;
    const gchar* label = nullptr;
    GVariant* props = nullptr;
    g_variant_get(child.get(), "(i@a{sv}av)", &id, &props, nullptr);
    const GVariantPtr ownedProps(props);
    g_variant_lookup(props, "label", "&s", &label);
    // label points into the properties, so it is copied before they are released at the end of the
    // round. An item without a label would show up as an empty string.
    items.emplace_back(id, label ? label : "");
  }
  // An underscore would mark a mnemonic: a literal one is doubled.
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{1, "显示主窗口"}, {2, "save__as"}}));

  ask(menu, "com.canonical.dbusmenu", "Event", g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), 0u));
  // The answer may come before the action has run, or while it is still in its own loop, so the
  // wait goes on after ask returns.
  ASSERT_TRUE(runUntil([&] { return !ran.empty(); })) << "the chosen item did not run";
  EXPECT_EQ(ran, std::vector<std::string>{"show"});

  // Opening, hovering and unknown items run nothing.
  ask(menu, "com.canonical.dbusmenu", "Event", g_variant_new("(isvu)", 2, "opened", g_variant_new_int32(0), 0u));
  std::string error;
  // The menu has only ids 1 and 2. Passing error makes the refusal the expected result.
  ask(menu, "com.canonical.dbusmenu", "Event", g_variant_new("(isvu)", 9, "clicked", g_variant_new_int32(0), 0u),
      &error);
  EXPECT_NE(error, "") << "an unknown item was taken";
  // A double click in one group of events: one choice.
  GVariantBuilder events;
  g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
  for (int i = 0; i < 2; ++i) g_variant_builder_add(&events, "(isvu)", 2, "clicked", g_variant_new_int32(0), 0u);
  ask(menu, "com.canonical.dbusmenu", "EventGroup", g_variant_new("(a(isvu))", &events));
  // Choices run in order: once the next one ran, a second run of the double click would have too.
  ask(menu, "com.canonical.dbusmenu", "Event", g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), 0u));
  // A doubled choice would make the list show, save_as, save_as, show. Waiting for "show" at the
  // end keeps the loop from stopping at the third entry, so the comparison below would see all
  // four.
  ASSERT_TRUE(runUntil([&] { return ran.size() >= 3 && ran.back() == "show"; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"show", "save_as", "show"}));
}

TEST_F(Desktop, TheMenuTellsTheTrayWhenItsItemsChange) {
  std::vector<Heard> heard;
  const guint listening = listen("com.canonical.dbusmenu", heard);
  std::vector<std::string> ran;
  platform::StatusNotifierItem item(program.get(), icon("Test", {{"显示主窗口", [&] { ran.push_back("old"); }}}));
  const char* menu = "/StatusNotifierItem/Menu";
  // Reads the menu as a tray does and returns its revision with the labels in order, so a test can
  // compare both before and after a change.
  auto layout = [&] {
    GVariantPtr reply = ask(menu, "com.canonical.dbusmenu", "GetLayout",
                            g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    guint32 revision = 0;
    GVariantIter* children = nullptr;
    g_variant_get(reply.get(), "(u(ia{sv}av))", &revision, nullptr, nullptr, &children);
    const platform::GVariantIterPtr owned(children);
    std::vector<std::string> labels;
    GVariant* next = nullptr;
    while (g_variant_iter_next(children, "v", &next)) {
      const GVariantPtr child(next);
      GVariant* props = nullptr;
      g_variant_get(child.get(), "(i@a{sv}av)", nullptr, &props, nullptr);
      const GVariantPtr ownedProps(props);
      const gchar* label = nullptr;
      g_variant_lookup(props, "label", "&s", &label);
      labels.emplace_back(label ? label : "");
    }
    return std::make_pair(revision, labels);
  };
  const auto before = layout();
  // The same labels with new actions: nothing for the tray to read again.
  item.setMenu({{"显示主窗口", [&] { ran.push_back("new"); }}});
  // The two calls differ in what the tray sees: the one before only swapped "old" for "new" behind
  // the same label, this one puts a new item first and so changes the layout.
  item.setMenu({{"门店A (3)", [&] { ran.push_back("account"); }}, {"显示主窗口", [&] { ran.push_back("new"); }}});
  ASSERT_TRUE(runUntil([&] { return !heard.empty(); })) << "the tray was not told";
  const auto after = layout();
  EXPECT_EQ(after.second, (std::vector<std::string>{"门店A (3)", "显示主窗口"}));
  // Only one step for two setMenu calls: the swap of the action alone must not raise the revision.
  EXPECT_EQ(after.first, before.first + 1);
  ASSERT_EQ(heard.size(), 1u) << "told although the labels stayed";
  EXPECT_EQ(heard[0].member, "LayoutUpdated");
  guint32 revision = 0;
  g_variant_get(heard[0].parameters.get(), "(ui)", &revision, nullptr);
  // The signal names the same revision that GetLayout then returned, so a tray can tell whether it
  // has already read that layout.
  EXPECT_EQ(revision, after.first);
  // Ids follow the position in the current menu: the item that was 1 is now 2. That "new" runs and
  // not "old" shows that the action was replaced although the tray was told nothing.
  ask(menu, "com.canonical.dbusmenu", "Event", g_variant_new("(isvu)", 2, "clicked", g_variant_new_int32(0), 0u));
  ASSERT_TRUE(runUntil([&] { return !ran.empty(); }));
  EXPECT_EQ(ran, std::vector<std::string>{"new"});
  g_dbus_connection_signal_unsubscribe(desktop.get(), listening);
}

TEST_F(Desktop, TheDockHearsTheBadgeOfTheDesktopEntryOnceForEachChange) {
  std::vector<Heard> heard;
  const guint listening = listen("com.canonical.Unity.LauncherEntry", heard);
  {
    // The inner block ends the badge's life before the signals are counted, as its destruction
    // sends an update too.
    platform::LauncherEntry badge(program.get(), "example.Test");
    badge.show({.count = 3, .urgent = true, .progress = 0.5});
    badge.show({.count = 3, .urgent = true, .progress = 0.5});  // the same again: nothing to send
    badge.show({.count = 1, .urgent = false, .progress = std::nullopt});
  }  // the badge goes with the program
  ASSERT_TRUE(runUntil([&] { return heard.size() >= 3; }));
  struct Shown {
    gint64 count;
    gboolean countVisible, urgent;
    gdouble progress;
    gboolean progressVisible;
    // The doubles are compared exactly, which is fine for 0.5 and 0, as both have an exact binary
    // form.
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  for (const Heard& h : heard) {
    EXPECT_EQ(h.member, "Update");
    const gchar* uri = nullptr;
    GVariant* props = nullptr;
    g_variant_get(h.parameters.get(), "(&s@a{sv})", &uri, &props);
    const GVariantPtr ownedProps(props);
    EXPECT_STREQ(uri, "application://example.Test.desktop");
    // Starts from zeros because g_variant_lookup leaves its target alone when a key is missing.
    Shown s{};
    g_variant_lookup(props, "count", "x", &s.count);
    g_variant_lookup(props, "count-visible", "b", &s.countVisible);
    g_variant_lookup(props, "urgent", "b", &s.urgent);
    g_variant_lookup(props, "progress", "d", &s.progress);
    g_variant_lookup(props, "progress-visible", "b", &s.progressVisible);
    shown.push_back(s);
  }
  // Three updates: the first show, the changed one and the end of the badge; the repeated show
  // sent none. Without a progress value the update carries 0 and marks it not visible, and the
  // last one switches everything off.
  EXPECT_EQ(shown,
            (std::vector<Shown>{{3, true, true, 0.5, true}, {1, true, false, 0, false}, {0, false, false, 0, false}}));
  g_dbus_connection_signal_unsubscribe(desktop.get(), listening);
}

TEST(LauncherEntryPath, EveryApplicationIdGivesAnObjectPath) {
  // Each dot becomes a slash, and a fixed last element is added.
  EXPECT_EQ(platform::launcherEntryPath("example.shuolan.client"), "/example/shuolan/client/LauncherEntry");
  // These ids would break an object path if copied as they are: its elements may not be empty, as
  // between the dots of "a..b", and take only ASCII letters, digits and underscores. Only validity
  // is checked, not which path comes out.
  for (const char* id : {"", ".", "a..b", "my-app.example", "a.b.", "客户端", "a/b c"})
    EXPECT_TRUE(g_variant_is_object_path(platform::launcherEntryPath(id).c_str())) << "id: " << id;
}

}  // namespace
