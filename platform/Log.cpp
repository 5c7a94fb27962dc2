/*
 * Passes printf-style messages to GLib's log under one process-wide domain, which both log
 * functions read through logDomain() at each call.
 */
#include "platform/Log.h"

#include <cstdarg>

namespace platform {
namespace {
std::string& domain() {
  static std::string name;  // empty until the entry names the program
  return name;
}

void logv(GLogLevelFlags level, const char* format, va_list args) {
  g_logv(logDomain(), level, format, args);
}
}  // namespace

void setLogDomain(const std::string& name) {
  domain() = name;
}

const char* logDomain() {
  // Null is GLib's default domain. The other pointer belongs to the stored name, so a later
  // setLogDomain may invalidate it.
  return domain().empty() ? nullptr : domain().c_str();
}

void logWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logv(G_LOG_LEVEL_WARNING, format, args);
  va_end(args);
}

void logMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logv(G_LOG_LEVEL_MESSAGE, format, args);
  va_end(args);
}

}  // namespace platform
