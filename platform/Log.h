#pragma once
// The program's diagnostics: GLib's log under one domain, which the entry sets from the program's
// name before anything is logged. Messages a user must act on are shown, not logged.
#include <glib.h>

#include <string>

namespace platform {

void setLogDomain(const std::string& domain);
const char* logDomain();

void logWarning(const char* format, ...) G_GNUC_PRINTF(1, 2);
void logMessage(const char* format, ...) G_GNUC_PRINTF(1, 2);

}  // namespace platform
