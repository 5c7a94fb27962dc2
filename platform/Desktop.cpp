/*
 * Opens an address through the desktop only when its scheme is on the caller's list.
 * openInDefaultBrowser supplies the web list and leaves the check, the launch and the logging to
 * openOnDesktop.
 */
#include "platform/Desktop.h"

#include <giomm/appinfo.h>

#include <algorithm>

#include "platform/Log.h"
#include "platform/MessageLanguage.h"
#include "platform/Uri.h"

namespace platform {

bool openOnDesktop(const std::string& address, const std::vector<std::string>& schemes) {
  const std::string scheme = uriScheme(address);
  if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) {
    logWarning("not opening \"%s\": its scheme is not handed to the desktop", address.c_str());
    return false;
  }
  try {
    // The handler is the user's program, in the desktop's language rather than the program's.
    const auto context = Gio::AppLaunchContext::create();
    // This must come before the launch, which starts the handler with the environment this context
    // holds.
    keepDesktopLanguage(context->gobj());
    return Gio::AppInfo::launch_default_for_uri(address, context);
  } catch (const Glib::Error& e) {
    logWarning("cannot open %s: %s", address.c_str(), e.what().c_str());
    return false;
  }
}

bool openInDefaultBrowser(const std::string& address) {
  static const std::vector<std::string> web{"http", "https"};
  return openOnDesktop(address, web);
}

}  // namespace platform
