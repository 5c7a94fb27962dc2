/*
 * Puts a WebKitInputMethodContext of the program's own between a web view and GTK's input method.
 * Keys, focus, cursor place and surrounding text go down from WebKit through the class's virtual
 * functions to the GtkIMContext. Preedit and commits come back as that context's signals, and the
 * handlers emit them again as WebKit's signals only while the state's CompositionGuard lets them
 * reach the page. discardComposition closes the guard; a key press, a new preedit or a finished
 * load opens it again. installPageInputMethod ties a context to its view, and the view then keeps
 * it alive.
 */
#include "web/input/PageInputMethod.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/GObjectPtr.h"
#include "web/input/CompositionGuard.h"

namespace web {
namespace {

// What the context keeps besides its GObject parts: made in place when the instance is, ended
// when it is finalised.
struct InputMethodState {
  platform::GObjectPtr<GtkIMContext> im{gtk_im_multicontext_new()};
  GtkWidget* view = nullptr;    // weak: the view holds the context
  GdkWindow* client = nullptr;  // the native window the input method is given
  // The page's text around the cursor, as last reported, kept so that the input method's request
  // can be answered at once. The cursor below is a byte index into it.
  std::string surrounding;
  unsigned surroundingCursor = 0;
  bool focused = false;  // the page's editable element has the input method's focus
  CompositionGuard guard;
};

// GObject allocates this as raw memory and runs no C++ constructor or destructor for it. The
// parent must stay the first member, because GObject uses one address for the instance and its
// parent part.
struct PageInputMethod {
  WebKitInputMethodContext parent;
  InputMethodState state;  // made in place by the instance's init, ended by its finalize
};

struct PageInputMethodClass {
  WebKitInputMethodContextClass parent;
};

// Defines page_input_method_get_type and page_input_method_parent_class, and expects the two
// functions page_input_method_init and page_input_method_class_init further down under exactly
// these names.
G_DEFINE_TYPE(PageInputMethod, page_input_method, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

InputMethodState& stateOf(gpointer context) {
  // The cast checks nothing, so the pointer must be a PageInputMethod. Code that gets its context
  // from a view asks isPageInputMethod first.
  return reinterpret_cast<PageInputMethod*>(context)->state;
}

bool isPageInputMethod(gpointer context) {
  return context && G_TYPE_CHECK_INSTANCE_TYPE(context, page_input_method_get_type());
}

// The window itself, or whichever native window holds the view's: asking XIM for this one's X id
// turns nothing into a native window.
GdkWindow* nativeWindowAround(GdkWindow* window) {
  while (window && !gdk_window_has_native(window)) window = gdk_window_get_parent(window);
  // Null when there is no window to start from or no native one above it.
  return window;
}

void setClientWindow(InputMethodState& state, GdkWindow* client) {
  if (state.client == client) return;
  state.client = client;
  gtk_im_context_set_client_window(state.im.get(), client);
}

// The view has its GdkWindow only once it is realised, so the client window cannot be set earlier.
void onViewRealized(GtkWidget* view, gpointer context) {
  setClientWindow(stateOf(context), nativeWindowAround(gtk_widget_get_window(view)));
}

// Drops the client window with the view's own, so the input method does not hold on to a window
// that may go next.
void onViewUnrealized(GtkWidget*, gpointer context) {
  setClientWindow(stateOf(context), nullptr);
}

// The preedit string is a copy that has to be freed here; a null or empty one counts as no text.
bool preeditHasText(GtkIMContext* im) {
  char* text = nullptr;
  gtk_im_context_get_preedit_string(im, &text, nullptr, nullptr);
  const bool hasText = text && *text;
  g_free(text);
  return hasText;
}

void onPreeditStart(GtkIMContext*, gpointer context) {
  if (stateOf(context).guard.reachesPage()) g_signal_emit_by_name(context, "preedit-started");
}

void onPreeditChanged(GtkIMContext* im, gpointer context) {
  InputMethodState& state = stateOf(context);
  // The guard hears of the change before it is asked. After a discard, an empty preedit marks the
  // old composition as gone and is held back; the next one with text opens the guard, and this
  // same change already reaches the page.
  state.guard.preeditChanged(preeditHasText(im));
  if (state.guard.reachesPage()) g_signal_emit_by_name(context, "preedit-changed");
}

void onPreeditEnd(GtkIMContext*, gpointer context) {
  if (stateOf(context).guard.reachesPage()) g_signal_emit_by_name(context, "preedit-finished");
}

void onCommit(GtkIMContext*, const char* text, gpointer context) {
  if (stateOf(context).guard.reachesPage()) g_signal_emit_by_name(context, "committed", text);
}

gboolean onRetrieveSurrounding(GtkIMContext* im, gpointer context) {
  const InputMethodState& state = stateOf(context);
  // Length and cursor are both in bytes, as GTK wants them; TRUE tells the input method that the
  // text was supplied.
  gtk_im_context_set_surrounding(im, state.surrounding.c_str(), static_cast<int>(state.surrounding.size()),
                                 static_cast<int>(state.surroundingCursor));
  return TRUE;
}

gboolean onDeleteSurrounding(GtkIMContext*, int offset, int count, gpointer context) {
  // WebKit's signal takes an unsigned count, in which -1 would turn into 4294967295. FALSE tells
  // the input method that nothing was deleted.
  if (count < 0 || !stateOf(context).guard.reachesPage()) return FALSE;
  g_signal_emit_by_name(context, "delete-surrounding", offset, static_cast<guint>(count));
  return TRUE;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer context) {
  // A page that goes away takes no composition with it into the next one.
  if (event == WEBKIT_LOAD_STARTED && stateOf(context).focused) discardComposition(view);
  // WebKit reports a load as finished after an error too, so a failed load does not leave the
  // guard closed.
  if (event == WEBKIT_LOAD_FINISHED) stateOf(context).guard.pageLoaded();
}

// Maps by name, as the two enums are numbered independently; a purpose not listed becomes
// free-form text.
GtkInputPurpose gtkPurpose(WebKitInputPurpose purpose) {
  switch (purpose) {
    case WEBKIT_INPUT_PURPOSE_DIGITS:
      return GTK_INPUT_PURPOSE_DIGITS;
    case WEBKIT_INPUT_PURPOSE_NUMBER:
      return GTK_INPUT_PURPOSE_NUMBER;
    case WEBKIT_INPUT_PURPOSE_PHONE:
      return GTK_INPUT_PURPOSE_PHONE;
    case WEBKIT_INPUT_PURPOSE_URL:
      return GTK_INPUT_PURPOSE_URL;
    case WEBKIT_INPUT_PURPOSE_EMAIL:
      return GTK_INPUT_PURPOSE_EMAIL;
    case WEBKIT_INPUT_PURPOSE_PASSWORD:
      return GTK_INPUT_PURPOSE_PASSWORD;
    case WEBKIT_INPUT_PURPOSE_FREE_FORM:
    default:
      return GTK_INPUT_PURPOSE_FREE_FORM;
  }
}

// The flags are translated one by one because the same hint can have a different bit in each
// library. Lowercase together with inhibit-OSK gives GTK's two flags of those names; a bit outside
// the table is dropped.
GtkInputHints gtkHints(WebKitInputHints hints) {
  constexpr struct {
    WebKitInputHints web;
    GtkInputHints gtk;
  } kHints[] = {
      {WEBKIT_INPUT_HINT_SPELLCHECK, GTK_INPUT_HINT_SPELLCHECK},
      {WEBKIT_INPUT_HINT_LOWERCASE, GTK_INPUT_HINT_LOWERCASE},
      {WEBKIT_INPUT_HINT_UPPERCASE_CHARS, GTK_INPUT_HINT_UPPERCASE_CHARS},
      {WEBKIT_INPUT_HINT_UPPERCASE_WORDS, GTK_INPUT_HINT_UPPERCASE_WORDS},
      {WEBKIT_INPUT_HINT_UPPERCASE_SENTENCES, GTK_INPUT_HINT_UPPERCASE_SENTENCES},
      {WEBKIT_INPUT_HINT_INHIBIT_OSK, GTK_INPUT_HINT_INHIBIT_OSK},
  };
  unsigned result = GTK_INPUT_HINT_NONE;
  for (const auto& hint : kHints)
    if (hints & hint.web) result |= hint.gtk;
  return static_cast<GtkInputHints>(result);
}

// The notify signal carries no value, so the new purpose is read back from the context.
void onPurposeChanged(GObject* context, GParamSpec*, gpointer) {
  g_object_set(stateOf(context).im.get(), "input-purpose",
               gtkPurpose(webkit_input_method_context_get_input_purpose(WEBKIT_INPUT_METHOD_CONTEXT(context))),
               nullptr);
}

void onHintsChanged(GObject* context, GParamSpec*, gpointer) {
  g_object_set(stateOf(context).im.get(), "input-hints",
               gtkHints(webkit_input_method_context_get_input_hints(WEBKIT_INPUT_METHOD_CONTEXT(context))), nullptr);
}

void page_input_method_init(PageInputMethod* self) {
  // Constructs the state in the memory GObject allocated. It has to come first, since the lines
  // below and every handler use it.
  new (&self->state) InputMethodState();
  GtkIMContext* im = self->state.im.get();
  // The handlers get self as a plain pointer without a reference; finalize disconnects them by
  // that same pointer.
  g_signal_connect(im, "preedit-start", G_CALLBACK(onPreeditStart), self);
  g_signal_connect(im, "preedit-changed", G_CALLBACK(onPreeditChanged), self);
  g_signal_connect(im, "preedit-end", G_CALLBACK(onPreeditEnd), self);
  g_signal_connect(im, "commit", G_CALLBACK(onCommit), self);
  g_signal_connect(im, "retrieve-surrounding", G_CALLBACK(onRetrieveSurrounding), self);
  g_signal_connect(im, "delete-surrounding", G_CALLBACK(onDeleteSurrounding), self);
  g_signal_connect(self, "notify::input-purpose", G_CALLBACK(onPurposeChanged), nullptr);
  g_signal_connect(self, "notify::input-hints", G_CALLBACK(onHintsChanged), nullptr);
}

void finalize(GObject* object) {
  auto* self = reinterpret_cast<PageInputMethod*>(object);
  InputMethodState& state = self->state;
  // Comes before the client window is cleared and the input method released, so that no signal
  // from either step runs a handler on a context being torn down.
  g_signal_handlers_disconnect_by_data(state.im.get(), self);
  gtk_im_context_set_client_window(state.im.get(), nullptr);
  // Null when the view went first, as the weak pointer has then cleared it.
  if (state.view) {
    g_signal_handlers_disconnect_by_data(state.view, self);
    // Otherwise GObject would write null into this freed instance when the view is destroyed
    // later.
    g_object_remove_weak_pointer(G_OBJECT(state.view), reinterpret_cast<gpointer*>(&state.view));
  }
  // The counterpart of the placement new: it releases the input method and the string. The
  // parent's finalize comes last, as GObject requires.
  state.~InputMethodState();
  G_OBJECT_CLASS(page_input_method_parent_class)->finalize(object);
}

void setEnablePreedit(WebKitInputMethodContext* context, gboolean enabled) {
  gtk_im_context_set_use_preedit(stateOf(context).im.get(), enabled);
}

// Each out pointer may be null. The caller takes over the text and the list of underlines.
void getPreedit(WebKitInputMethodContext* context, char** text, GList** underlines, guint* cursorOffset) {
  InputMethodState& state = stateOf(context);
  if (underlines) *underlines = nullptr;
  if (!state.guard.reachesPage()) {
    // The composition was ended for the page: it shows none, whatever the input method still says.
    if (text) *text = g_strdup("");
    if (cursorOffset) *cursorOffset = 0;
    return;
  }
  char* preedit = nullptr;
  PangoAttrList* attributes = nullptr;
  int cursor = 0;
  gtk_im_context_get_preedit_string(state.im.get(), &preedit, &attributes, &cursor);
  if (underlines && attributes) {
    // Pango counts bytes; the page counts characters.
    PangoAttrIterator* it = pango_attr_list_get_iterator(attributes);
    do {
      // In a do-while, continue jumps to the condition, so a range without an underline still
      // moves the iterator on.
      if (!pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE)) continue;
      int start = 0, end = 0;
      pango_attr_iterator_range(it, &start, &end);
      // The last range may end at G_MAXINT, so both ends are held within the string before they
      // are used as pointers. For "你好", 6 bytes, a range from 0 to G_MAXINT is cut to 6 and
      // becomes characters 0 to 2.
      const auto length = static_cast<int>(strlen(preedit));
      const auto first = static_cast<guint>(g_utf8_pointer_to_offset(preedit, preedit + CLAMP(start, 0, length)));
      const auto last = static_cast<guint>(g_utf8_pointer_to_offset(preedit, preedit + CLAMP(end, 0, length)));
      WebKitInputMethodUnderline* underline = webkit_input_method_underline_new(first, last);
      // Pango's colour channels run from 0 to 65535 and GDK's from 0.0 to 1.0. An underline
      // without a colour of its own gets none set here.
      if (auto* colour = reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE_COLOR))) {
        const GdkRGBA rgba{colour->color.red / 65535.0, colour->color.green / 65535.0, colour->color.blue / 65535.0,
                           1.0};
        webkit_input_method_underline_set_color(underline, &rgba);
      }
      *underlines = g_list_prepend(*underlines, underline);
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
  }
  if (attributes) pango_attr_list_unref(attributes);
  // The string is fetched even if the caller does not want it, since the underlines are measured
  // on it; it is then either handed over or freed.
  if (text)
    *text = preedit;
  else
    g_free(preedit);
  // GTK gives this cursor in characters already, so unlike the ranges it needs no conversion.
  if (cursorOffset) *cursorOffset = static_cast<guint>(std::max(cursor, 0));
}

gboolean filterKeyEvent(WebKitInputMethodContext* context, GdkEventKey* event) {
  InputMethodState& state = stateOf(context);
  // Opens the guard before the key is filtered, because the input method may commit during that
  // call. A release does not count: the key that caused a discard is released after it, and that
  // must not let the old composition through.
  if (event->type == GDK_KEY_PRESS) state.guard.keyToInputMethod();
  return gtk_im_context_filter_keypress(state.im.get(), event);
}

void notifyFocusIn(WebKitInputMethodContext* context) {
  // Records what the page asked for. The focus-out and focus-in pair in discardComposition goes
  // straight to GTK's context and leaves this flag as it is.
  stateOf(context).focused = true;
  gtk_im_context_focus_in(stateOf(context).im.get());
}

void notifyFocusOut(WebKitInputMethodContext* context) {
  stateOf(context).focused = false;
  gtk_im_context_focus_out(stateOf(context).im.get());
}

void notifyCursorArea(WebKitInputMethodContext* context, int x, int y, int width, int height) {
  InputMethodState& state = stateOf(context);
  // Without a realised view there is no window to measure the cursor's place in.
  if (!state.view || !state.client) return;
  // The engine gives the cursor in the view's window; the input method reads it in its client's.
  double cx = x, cy = y;
  // Climbs from the view's window to the client, adding each window's offset. A cursor at (10, 20)
  // in a view that lies at (0, 40) in the client is reported at (10, 60).
  for (GdkWindow* w = gtk_widget_get_window(state.view); w && w != state.client; w = gdk_window_get_parent(w))
    gdk_window_coords_to_parent(w, cx, cy, &cx, &cy);
  GdkRectangle area{static_cast<int>(cx), static_cast<int>(cy), width, height};
  gtk_im_context_set_cursor_location(state.im.get(), &area);
}

// The last argument, the selection's other end, is ignored, as GTK 3's call takes only a cursor.
void notifySurrounding(WebKitInputMethodContext* context, const char* text, guint length, guint cursor, guint) {
  InputMethodState& state = stateOf(context);
  // A null text is stored as an empty string, whatever length came with it.
  state.surrounding.assign(text ? text : "", text ? length : 0);
  state.surroundingCursor = cursor;
}

// The page's own reset leaves the guard alone, so what the input method commits in answer still
// reaches the page, unlike after discardComposition.
void reset(WebKitInputMethodContext* context) {
  gtk_im_context_reset(stateOf(context).im.get());
}

void page_input_method_class_init(PageInputMethodClass* type) {
  G_OBJECT_CLASS(type)->finalize = finalize;
  auto* context = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(type);
  context->set_enable_preedit = setEnablePreedit;
  context->get_preedit = getPreedit;
  context->filter_key_event = filterKeyEvent;
  context->notify_focus_in = notifyFocusIn;
  context->notify_focus_out = notifyFocusOut;
  context->notify_cursor_area = notifyCursorArea;
  context->notify_surrounding = notifySurrounding;
  context->reset = reset;
}

}  // namespace

void installPageInputMethod(WebKitWebView* view) {
  // This reference ends with the function; the one the view takes in the last line keeps the
  // context alive.
  platform::GObjectPtr<PageInputMethod> context(
      static_cast<PageInputMethod*>(g_object_new(page_input_method_get_type(), nullptr)));
  InputMethodState& state = context->state;
  state.view = GTK_WIDGET(view);
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&state.view));
  g_signal_connect_after(view, "realize", G_CALLBACK(onViewRealized), context.get());
  g_signal_connect(view, "unrealize", G_CALLBACK(onViewUnrealized), context.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), context.get());
  // A view that is realised already will not send the signal again, so its handler is called by
  // hand.
  if (gtk_widget_get_realized(GTK_WIDGET(view))) onViewRealized(GTK_WIDGET(view), context.get());
  webkit_web_view_set_input_method_context(view, WEBKIT_INPUT_METHOD_CONTEXT(context.get()));
}

bool isComposing(WebKitWebView* view) {
  WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view);
  return isPageInputMethod(context) && stateOf(context).guard.composing();
}

void discardComposition(WebKitWebView* view) {
  WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view);
  if (!isPageInputMethod(context)) return;
  InputMethodState& state = stateOf(context);
  // Even without a preedit on the page there may be a composition: an input method that draws its
  // own (XIM without preedit callbacks) or one whose preedit is still on its way (ibus).
  const bool pageComposing = state.guard.composing();
  // Closed before anything is emitted or reset: the page's answer to the signals below is to call
  // getPreedit, which must say empty, and a commit made during the reset must be dropped.
  // composing() is false from here on, which is why it was read first.
  state.guard.discard();
  if (pageComposing) {
    // The page drops its composition: it reads an empty preedit.
    g_signal_emit_by_name(context, "preedit-changed");
    g_signal_emit_by_name(context, "preedit-finished");
  }
  // The input method ends its own, whatever it commits for it going nowhere. A reset alone is not
  // enough for XIM, which GTK resets only when it knows of a preedit; taking the focus away ends
  // any input method's composition.
  gtk_im_context_reset(state.im.get());
  // Only a context that had the focus gets it back; otherwise the input method would be active
  // with no editable element focused.
  if (state.focused) {
    gtk_im_context_focus_out(state.im.get());
    gtk_im_context_focus_in(state.im.get());
  }
  // Not every input method announces the end of its preedit. If it is empty by now, the guard
  // learns that the old one is gone, and the next preedit with text counts as the user's. If the
  // old text is still there, the guard waits for it to go.
  state.guard.preeditChanged(preeditHasText(state.im.get()));
}

}  // namespace web
