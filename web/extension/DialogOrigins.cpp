// Loaded into the web process: tells the program which frame a page's alert, confirm or prompt
// comes from, which WebKitGTK's script-dialog signal does not (it passes the message alone), so
// that a dialog of a foreign frame inside a vendor page is titled with the foreign origin.
//
// Every window object, in every frame, gets its alert, confirm and prompt replaced, as soon as
// WebKit makes the window object and before any script of the page can see it, by functions of
// this module: each sends the program the origin of the frame it belongs to, then calls the
// engine's own function. The page cannot reach the engine's functions any more, in whatever frame
// or realm it looks; it can only call these or replace them with its own (which show nothing).
// The origin is read in a script world of this module's own, where nothing of the page's own
// scripts (a replaced `origin`) is seen.
#include <webkit2/webkit-web-extension.h>

#include <memory>

namespace {

// Agreed with the program's side (web/dialogs/ScriptDialogs.cpp).
constexpr const char* kDialogOrigin = "dialog-origin";
constexpr const char* kReplaced[] = {"alert", "confirm", "prompt"};

// A replaced function: the frame it belongs to, whose page is told, and the engine's function.
struct Replacement {
  Replacement(WebKitWebPage* page, WebKitFrame* frame, JSCValue* original, WebKitScriptWorld* world)
      : original(JSC_VALUE(g_object_ref(original))), world(world) {
    g_weak_ref_init(&this->page, page);
    g_weak_ref_init(&this->frame, frame);
  }
  ~Replacement() {
    g_weak_ref_clear(&page);
    g_weak_ref_clear(&frame);
    g_object_unref(original);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  GWeakRef page, frame;
  JSCValue* original;
  WebKitScriptWorld* world;  // this module's own, for as long as the process lives
};

// The frame's origin as its document has it ("null" for an opaque one).
char* originOf(WebKitFrame* frame, WebKitScriptWorld* world) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return g_strdup("null");
  JSCValue* value = jsc_context_evaluate(context, "self.origin", -1);
  char* origin = value && jsc_value_is_string(value) ? jsc_value_to_string(value) : g_strdup("null");
  if (value) g_object_unref(value);
  g_object_unref(context);
  return origin;
}

JSCValue* callReplaced(GPtrArray* arguments, gpointer data) {
  auto* replaced = static_cast<Replacement*>(data);
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&replaced->page));
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&replaced->frame));
  if (page && frame) {
    char* origin = originOf(frame, replaced->world);
    // Sent before the dialog's own message on the same channel, so it reaches the program first.
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(kDialogOrigin, g_variant_new_take_string(origin)), nullptr, nullptr, nullptr);
  }
  if (frame) g_object_unref(frame);
  if (page) g_object_unref(page);
  return jsc_value_function_callv(replaced->original, arguments->len, reinterpret_cast<JSCValue**>(arguments->pdata));
}

void dropReplacement(gpointer data) {
  std::unique_ptr<Replacement> owned(static_cast<Replacement*>(data));
}

void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer ownWorld) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return;
  JSCValue* window = jsc_context_get_global_object(context);
  for (const char* name : kReplaced) {
    JSCValue* original = jsc_value_object_get_property(window, name);
    if (original && jsc_value_is_function(original)) {
      auto replaced = std::make_unique<Replacement>(page, frame, original, static_cast<WebKitScriptWorld*>(ownWorld));
      JSCValue* function = jsc_value_new_function_variadic(context, name, G_CALLBACK(callReplaced), replaced.release(),
                                                           dropReplacement, JSC_TYPE_VALUE);
      jsc_value_object_set_property(window, name, function);
      g_object_unref(function);
    }
    if (original) g_object_unref(original);
  }
  g_object_unref(window);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  // A world of this module's own, kept with the extension for the process's life.
  WebKitScriptWorld* ownWorld = webkit_script_world_new();
  g_object_set_data_full(G_OBJECT(extension), "dialog-origins-world", ownWorld, g_object_unref);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowObjectCleared),
                   ownWorld);
}
