#pragma once
// The web engine the program's browsers share: one WebKit context whose cookies, local storage
// and cache live in the program's own folders (so a login lasts across restarts), with safe
// defaults made explicit: TLS errors are never bypassed, permission requests are denied, the web
// process runs in WebKit's sandbox where it can, downloads are asked for and saved safely.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "Component.h"
#include "Downloads.h"
#include "GObjectPtr.h"

namespace ui {

struct WebEngineFolders {
  std::string data;   // cookies, local storage, IndexedDB, ...
  std::string cache;  // HTTP cache
  // The program's folders under the user's XDG data and cache directories.
  static WebEngineFolders forProgram(const std::string& program);
};

// A component of the application object: the browsers of every window share it, and it is
// started only when the first of them is created.
class WebEngine : public Component {
 public:
  WebEngine(std::string name, const WebEngineFolders& folders);
  ~WebEngine() override;

  // The application's engine, started on first use.
  static WebEngine& of(Component& application);

  WebKitWebContext* context() const { return context_.get(); }
  bool sandboxed() const { return sandboxed_; }
  // Applies the program's view settings (rendering, script bridges, developer tools).
  void configure(WebKitWebView* view) const;

 private:
  GObjectPtr<WebKitWebsiteDataManager> data_;
  GObjectPtr<WebKitWebContext> context_;
  bool sandboxed_ = false;
  std::unique_ptr<DownloadSaver> downloads_;
};

// Whether bubblewrap can start a sandbox on this machine.
bool sandboxAvailable();
// Whether a GPU render node is usable; without one WebKit renders in software.
bool gpuAvailable();

}  // namespace ui
