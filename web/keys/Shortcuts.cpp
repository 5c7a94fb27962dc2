/*
 * Turns key, mouse button and wheel events into page commands and carries them out. Each event
 * handler asks its commandFor function, which only looks at the event's values, and passes the
 * answer to runPageCommand. Its return value decides who sees the event next: TRUE ends it there,
 * FALSE lets it go on to the page or the host's ancestors. Keys are looked at twice, on the view
 * before the page gets them and on the host after the page left them unused. The settings travel
 * as handler data to the handlers whose commands can zoom.
 */
#include "web/keys/Shortcuts.h"

#include <gtk/gtk.h>

#include "platform/GObjectPtr.h"
#include "platform/Log.h"
#include "web/input/PageInputMethod.h"
#include "web/settings/ClientSettings.h"

namespace web {
namespace {

// Leaves out Caps Lock, Num Lock and the mouse buttons, which are also in an event's state, so
// that a test such as mods == 0 holds with Num Lock on.
constexpr guint kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;

void onPrintFailed(WebKitPrintOperation*, GError* error, gpointer) {
  platform::logWarning("printing failed: %s", error ? error->message : "unknown error");
}

// A connected handler runs before the widget's own, so a key with a command is taken before the
// page could handle it.
gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer settings) {
  const PageCommand command = commandForKey(event->keyval, static_cast<GdkModifierType>(event->state));
  if (command == PageCommand::None) return FALSE;  // the page gets the key
  runPageCommand(WEBKIT_WEB_VIEW(widget), command, static_cast<ClientSettings*>(settings));
  return TRUE;
}

gboolean onUnusedKeyPress(GtkWidget*, GdkEventKey* event, gpointer view) {
  const PageCommand command = commandForUnusedKey(event->keyval, static_cast<GdkModifierType>(event->state));
  if (command == PageCommand::None) return FALSE;
  // No settings are needed, as the commands for unused keys are only Back and Forward, which leave
  // the zoom alone.
  runPageCommand(WEBKIT_WEB_VIEW(view), command, nullptr);
  return TRUE;
}

gboolean onButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // For a double click GDK sends an extra GDK_2BUTTON_PRESS besides the two presses. Counting it
  // would make two clicks of the back button go back three pages.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  const PageCommand command = commandForButton(event->button);
  if (command == PageCommand::None) return FALSE;
  runPageCommand(WEBKIT_WEB_VIEW(widget), command, nullptr);
  return TRUE;
}

gboolean onScroll(GtkWidget* widget, GdkEventScroll* event, gpointer settings) {
  const PageCommand command = commandForScroll(*event);
  if (command == PageCommand::None) return FALSE;
  runPageCommand(WEBKIT_WEB_VIEW(widget), command, static_cast<ClientSettings*>(settings));
  return TRUE;
}

}  // namespace

PageCommand commandForKey(guint keyval, GdkModifierType state) {
  const guint mods = state & kModifiers;
  const bool ctrl = mods & GDK_CONTROL_MASK;
  const bool shift = mods & GDK_SHIFT_MASK;
  // With Shift or Caps Lock the letter arrives as a capital, so R and r are made the same here and
  // Shift is judged by its modifier bit.
  const guint key = gdk_keyval_to_lower(keyval);
  if (key == GDK_KEY_F5) {
    if (mods == 0) return PageCommand::Reload;
    if (mods == GDK_CONTROL_MASK) return PageCommand::ReloadBypassingCache;
    return PageCommand::None;
  }
  // The modifiers must be Alt alone: Ctrl+Alt+Left is no command and goes on to the page.
  if (mods == GDK_MOD1_MASK && (key == GDK_KEY_Left || key == GDK_KEY_KP_Left)) return PageCommand::Back;
  if (mods == GDK_MOD1_MASK && (key == GDK_KEY_Right || key == GDK_KEY_KP_Right)) return PageCommand::Forward;
  // Stands before the Ctrl test because these keys work without a modifier, and with any.
  if (key == GDK_KEY_Back) return PageCommand::Back;  // the keyboard's own browser keys
  if (key == GDK_KEY_Forward) return PageCommand::Forward;
  // From here on Ctrl is held and Alt is not. Shift may be down, and each case below decides what
  // it means.
  if (!ctrl || (mods & (GDK_MOD1_MASK | GDK_SUPER_MASK))) return PageCommand::None;
  switch (key) {
    case GDK_KEY_r:
      return shift ? PageCommand::ReloadBypassingCache : PageCommand::Reload;
    case GDK_KEY_p:
      return shift ? PageCommand::None : PageCommand::Print;
    // "+" needs Shift on most layouts; "=" shares its key.
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      return PageCommand::ZoomIn;
    case GDK_KEY_minus:
    // What Shift makes of the minus key on many layouts, so Ctrl+Shift+minus zooms out too.
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      return PageCommand::ZoomOut;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:  // keypad 0 with Num Lock off
      return shift ? PageCommand::None : PageCommand::ZoomReset;
    default:
      return PageCommand::None;
  }
}

// Shift reverses the direction; with Ctrl or Alt, Backspace is no command.
PageCommand commandForUnusedKey(guint keyval, GdkModifierType state) {
  if (keyval != GDK_KEY_BackSpace) return PageCommand::None;
  const guint mods = state & kModifiers;
  if (mods == 0) return PageCommand::Back;
  return mods == GDK_SHIFT_MASK ? PageCommand::Forward : PageCommand::None;
}

PageCommand commandForButton(guint button) {
  if (button == 8) return PageCommand::Back;
  return button == 9 ? PageCommand::Forward : PageCommand::None;
}

PageCommand commandForScroll(const GdkEventScroll& event) {
  if ((event.state & kModifiers) != GDK_CONTROL_MASK) return PageCommand::None;
  switch (event.direction) {
    case GDK_SCROLL_UP:
      return PageCommand::ZoomIn;
    case GDK_SCROLL_DOWN:
      return PageCommand::ZoomOut;
    // Only the sign of the vertical movement counts, so -0.1 and -3 are one step in each case. A
    // purely horizontal movement has a delta_y of 0 and does nothing.
    case GDK_SCROLL_SMOOTH:
      if (event.delta_y < 0) return PageCommand::ZoomIn;
      if (event.delta_y > 0) return PageCommand::ZoomOut;
      return PageCommand::None;
    default:
      return PageCommand::None;
  }
}

void runPageCommand(WebKitWebView* view, PageCommand command, ClientSettings* settings) {
  // Used only by the zoom commands: they break out of the switch to the two lines at its end,
  // while the others return from inside it.
  double zoom = webkit_web_view_get_zoom_level(view);
  // The key of a command that leaves the page may come while a composition is open (the input
  // method lets F5 pass): the composition ends here, so its text never lands in the next page.
  if (command == PageCommand::Reload || command == PageCommand::ReloadBypassingCache || command == PageCommand::Back ||
      command == PageCommand::Forward)
    discardComposition(view);
  switch (command) {
    case PageCommand::None:
      return;
    case PageCommand::Reload:
      webkit_web_view_reload(view);
      return;
    case PageCommand::Back:
      if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
      return;
    case PageCommand::Forward:
      if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
      return;
    case PageCommand::ReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(view);
      return;
    case PageCommand::Print: {
      // As window.print() does: the print dialog over the page's window.
      platform::GObjectPtr<WebKitPrintOperation> print(webkit_print_operation_new(view));
      GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
      // gtk_widget_get_toplevel returns the topmost widget even if that is no window, hence the
      // check; the dialog then has no parent. If the user cancels, the smart pointer drops the
      // operation at the end of this block.
      if (webkit_print_operation_run_dialog(print.get(), GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr) ==
          WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // The pages are printed afterwards; the operation lives until it has finished, when its
        // "finished" handler drops this reference.
        g_signal_connect(print.get(), "failed", G_CALLBACK(onPrintFailed), nullptr);
        // release() gives up the pointer's reference without dropping it. The signal passes the
        // operation as its first argument, which is what g_object_unref then takes.
        g_signal_connect(print.release(), "finished", G_CALLBACK(g_object_unref), nullptr);
      }
      return;
    }
    case PageCommand::ZoomIn:
      zoom = zoomStepIn(zoom);
      break;
    case PageCommand::ZoomOut:
      zoom = zoomStepOut(zoom);
      break;
    case PageCommand::ZoomReset:
      zoom = 1.0;
      break;
  }
  webkit_web_view_set_zoom_level(view, zoom);
  // Without settings the zoom changes on this view but is not stored.
  if (settings) settings->setZoom(zoom);
}

void installShortcuts(WebKitWebView* view, GtkWidget* host, ClientSettings* settings) {
  // Brings the view to the stored zoom before the first zoom command takes a step from it.
  if (settings) webkit_web_view_set_zoom_level(view, settings->zoom());
  // The settings, and for the host's handler the view, are passed as plain pointers, so each must
  // live as long as the handlers that use it.
  g_signal_connect(view, "key-press-event", G_CALLBACK(onKeyPress), settings);
  g_signal_connect(view, "button-press-event", G_CALLBACK(onButtonPress), nullptr);
  g_signal_connect(view, "scroll-event", G_CALLBACK(onScroll), settings);
  // The engine hands a key its page did not use on to the view's ancestors.
  g_signal_connect(host, "key-press-event", G_CALLBACK(onUnusedKeyPress), view);
}

void removeShortcuts(WebKitWebView* view, GtkWidget* host) {
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(onKeyPress), nullptr);
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(onButtonPress), nullptr);
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(onScroll), nullptr);
  g_signal_handlers_disconnect_by_func(host, reinterpret_cast<gpointer>(onUnusedKeyPress), view);
}

}  // namespace web
