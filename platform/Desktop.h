#pragma once
// Hands an address to the desktop's default handler for its scheme (the web browser, the mail
// program, the dialler).
#include <string>
#include <vector>

namespace platform {

// Opens `address` when its scheme is one of `schemes`; returns false (and logs why) otherwise or
// when the desktop has no handler.
bool openOnDesktop(const std::string& address, const std::vector<std::string>& schemes);
// A web address in the default browser.
bool openInDefaultBrowser(const std::string& address);

}  // namespace platform
