#pragma once
// The product this build is: its names, texts, pictures, addresses and site policy, all from the
// build's settings. Everything below the windows takes these as parameters.
#include "windows/Base/Product.h"

namespace app {

const windows::Product& product();
// The name of the program's data and cache folders and of its log domain: the application id, so
// differently branded builds never share a login.
const char* programName();
// The name earlier builds gave those folders, whose contents the program takes over; empty for none.
const char* previousProgramName();

}  // namespace app
