#pragma once
// How the web engine draws and when it gives memory back: chosen at run time from the machine
// (a GPU or not), so one build suits both. A benchmark build may replace single choices from its
// environment, to measure them one at a time without rebuilding.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace web {

struct MemoryPressure {
  guint limitMiB = 0;
  double conservative = 0;  // share of the limit above which caches are dropped
  double strict = 0;        // ... and the JavaScript heap is collected, compiled code discarded
  double pollSeconds = 0;
};

struct EngineTuning {
  WebKitHardwareAccelerationPolicy acceleration = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  bool dmabufRenderer = true;
  MemoryPressure webProcess;
  MemoryPressure networkProcess;
  WebKitCacheModel cacheModel = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;

  static EngineTuning forMachine(bool gpu);
};

// Looks up an environment variable (g_getenv); null when it is not set.
using Environment = std::function<const char*(const char*)>;

// The choices a benchmark build takes from its environment, each over the one it replaces:
//   BENCH_WEB_ACCELERATION  never | on-demand | always
//   BENCH_WEB_MEMORY        LIMIT_MIB,CONSERVATIVE,STRICT,POLL_SECONDS (the web process's)
//   BENCH_WEB_CACHE_MODEL   document-viewer | document-browser | web-browser
// A value that does not parse is ignored with a warning. `taken` lists the ones used.
EngineTuning withBenchmarkChoices(EngineTuning tuning, const Environment& environment, std::string* taken = nullptr);

}  // namespace web
