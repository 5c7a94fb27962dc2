#pragma once
// Owns GLib's own C values (strings, string vectors, variants, lists, URIs, key files, errors), each freed
// with GLib's own function when its owner goes; GObjects are GObjectPtr.h's.
#include <glib.h>

#include <memory>

namespace platform {

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
// A string GLib allocated for the caller (g_strdup, g_format_size, g_filename_to_uri, ...).
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GStrvFree {
  void operator()(gchar** strings) const { g_strfreev(strings); }
};
// A NULL-terminated vector of strings, freed with its strings.
using GStrvPtr = std::unique_ptr<gchar*[], GStrvFree>;

struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

// Takes ownership of a value whether it is floating (g_variant_new...) or a full reference
// (g_dbus_connection_call_finish, g_variant_get's "@"): a floating one becomes the owner's.
inline GVariantPtr adoptGVariant(GVariant* value) {
  return GVariantPtr(value ? g_variant_take_ref(value) : nullptr);
}

// Drops a value handed over for a call that is not made, as the call would have taken it: a
// floating value is freed, a reference the caller holds stays the caller's.
inline void discardGVariant(GVariant* value) {
  const GVariantPtr dropped(value ? g_variant_ref_sink(value) : nullptr);
}

struct GVariantIterFree {
  void operator()(GVariantIter* iter) const { g_variant_iter_free(iter); }
};
// An iterator GLib allocated (g_variant_get's "a..." into a GVariantIter**).
using GVariantIterPtr = std::unique_ptr<GVariantIter, GVariantIterFree>;

struct GListFree {
  void operator()(GList* list) const { g_list_free(list); }
};
// A list's cells, not what they point at. It grows as `list.reset(g_list_prepend(list.release(), item))`.
using GListPtr = std::unique_ptr<GList, GListFree>;

struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using GUriPtr = std::unique_ptr<GUri, GUriUnref>;

struct GKeyFileUnref {
  void operator()(GKeyFile* keys) const { g_key_file_unref(keys); }
};
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileUnref>;

// The error a GLib call reports through its GError** argument, freed when the holder goes.
class GErrorHolder {
 public:
  GErrorHolder() = default;
  ~GErrorHolder() { g_clear_error(&error_); }
  GErrorHolder(const GErrorHolder&) = delete;
  GErrorHolder& operator=(const GErrorHolder&) = delete;

  // For the call to fill. An error held from an earlier call is freed first: GLib only fills an
  // empty slot.
  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  explicit operator bool() const { return error_ != nullptr; }
  // For a reader of the error; it stays the holder's.
  const GError* get() const { return error_; }
  // The error's text; "" when there is none.
  const char* message() const { return error_ ? error_->message : ""; }
  bool matches(GQuark domain, gint code) const { return g_error_matches(error_, domain, code); }

 private:
  GError* error_ = nullptr;
};

}  // namespace platform
