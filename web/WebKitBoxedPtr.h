#pragma once
// Owns WebKit's boxed values, which are no GObjects (those are platform::GObjectPtr's), each freed
// with WebKit's own function when its owner goes.
#include <webkit2/webkit2.h>

#include <memory>

namespace web {

struct SecurityOriginUnref {
  void operator()(WebKitSecurityOrigin* origin) const { webkit_security_origin_unref(origin); }
};
using SecurityOriginPtr = std::unique_ptr<WebKitSecurityOrigin, SecurityOriginUnref>;

// A page's dialog kept past its "script-dialog" signal (webkit_script_dialog_ref). Releasing it
// answers the page with what was set on the dialog (webkit_script_dialog_close); the page's process
// waits until then.
struct ScriptDialogClose {
  void operator()(WebKitScriptDialog* dialog) const {
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  }
};
using ScriptDialogPtr = std::unique_ptr<WebKitScriptDialog, ScriptDialogClose>;

struct MemoryPressureSettingsFree {
  void operator()(WebKitMemoryPressureSettings* settings) const { webkit_memory_pressure_settings_free(settings); }
};
using MemoryPressureSettingsPtr = std::unique_ptr<WebKitMemoryPressureSettings, MemoryPressureSettingsFree>;

struct NetworkProxySettingsFree {
  void operator()(WebKitNetworkProxySettings* settings) const { webkit_network_proxy_settings_free(settings); }
};
using NetworkProxySettingsPtr = std::unique_ptr<WebKitNetworkProxySettings, NetworkProxySettingsFree>;

}  // namespace web
