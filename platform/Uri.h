#pragma once
// The parts of an address the program's decisions look at. Schemes and host names are compared
// without regard to case, as URIs define them.
#include <string>
#include <string_view>

namespace platform {

// The scheme in lower case ("https"), or empty when the text has none.
std::string uriScheme(std::string_view address);
// The host in lower case, or empty when the address has none (mailto:, about:blank, ...).
std::string uriHost(std::string_view address);
// An http or https address.
bool isWebAddress(std::string_view address);

}  // namespace platform
