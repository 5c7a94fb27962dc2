#include "web/EngineTuning.h"

#include <cstdio>
#include <cstring>

#include "platform/Log.h"

namespace web {

EngineTuning EngineTuning::forMachine(bool gpu) {
  EngineTuning t;
  // With a GPU, WebKit's defaults: compositing and painting on the GPU. Without one, compositing
  // would run through Mesa's software GL: the console's memory tripled and its interactions got
  // slower, with or without WebKit's CPU painting threads, since painting is a small part of them
  // (bench/levers.md). Drawing straight in software, the page is painted before the window shows.
  t.acceleration = gpu ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  // Without a GPU the DMA-BUF renderer only adds Mesa's software GL (llvmpipe threads, about
  // 6 MiB) to the program; WebKit then shares its software-drawn frames through memory.
  t.dmabufRenderer = gpu;
  // WebKit sizes its memory-pressure thresholds by the machine's RAM, so on an office PC the web
  // process would never release anything. Above the conservative level (192 MiB) it drops its caches
  // at every poll, which costs the page's interactions nothing measurable. Above the strict level it
  // also collects the JavaScript heap and discards all compiled code, at every poll: at 192 MiB a
  // working console sat above it, and each interaction ran its scripts cold (filtering and switching
  // views took up to 1.6 times as long; bench/levers.md). So the strict level is 512 MiB, above what a
  // console that releases what it no longer shows uses, and still below what a leaking one reaches.
  // The process is never killed for its size (WebKit's kill threshold stays 0): a console that grows
  // past the limit keeps running, only more sparingly.
  t.webProcess = {640, 0.3, 0.8, 5.0};
  t.networkProcess = {96, 0.33, 0.5, 5.0};
  // The HTTP cache on disk, as a browser keeps it: the console's hashed scripts and styles come from
  // disk at every start, reload and page of the site, and its page is revalidated. On a shop's line
  // (80 ms, 8 Mbit/s; bench/results.md, 3 rounds with Chromium) the document-viewer model, which keeps
  // nothing on disk and drops what no page uses at once, downloaded the whole web app at every load,
  // its script twice (4.7 MB and 5.3 s a start or a reload; a five-page walk 23.6 MB, 32 s). Keeping
  // a cache: a warm start 0.6 kB and 0.56 s, a reload 0.37 s, the walk 7.1 s (Chromium 0.43, 0.68 and
  // 9.0 s). The document-browser model is the smallest that keeps one: WebKit bounds it by the free
  // space of the cache's disk (75 MB from 16 GB free; 40, 30, 20 MB below), where the web-browser
  // model, no faster here, may take 1 GB; WebKitGTK offers no other bound. It costs the console about
  // 90 MiB of memory over the document viewer's (542 against 449 MiB 10 s after mounted; Chromium 804).
  t.cacheModel = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
  return t;
}

namespace {

bool parseAcceleration(const char* value, WebKitHardwareAccelerationPolicy& out) {
  if (std::strcmp(value, "never") == 0) {
    out = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  } else if (std::strcmp(value, "on-demand") == 0) {
    out = WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
  } else if (std::strcmp(value, "always") == 0) {
    out = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  } else {
    return false;
  }
  return true;
}

bool parseCacheModel(const char* value, WebKitCacheModel& out) {
  if (std::strcmp(value, "document-viewer") == 0) {
    out = WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
  } else if (std::strcmp(value, "document-browser") == 0) {
    out = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
  } else if (std::strcmp(value, "web-browser") == 0) {
    out = WEBKIT_CACHE_MODEL_WEB_BROWSER;
  } else {
    return false;
  }
  return true;
}

bool parseMemory(const char* value, MemoryPressure& out) {
  MemoryPressure m;
  char rest = 0;
  if (std::sscanf(value, "%u,%lf,%lf,%lf%c", &m.limitMiB, &m.conservative, &m.strict, &m.pollSeconds, &rest) != 4)
    return false;
  // WebKit's own bounds: thresholds ordered within (0, 1), a poll it can schedule.
  if (m.limitMiB == 0 || !(m.conservative > 0 && m.conservative < m.strict && m.strict < 1) || !(m.pollSeconds > 0))
    return false;
  out = m;
  return true;
}

}  // namespace

EngineTuning withBenchmarkChoices(EngineTuning tuning, const Environment& environment, std::string* taken) {
  const auto choose = [&](const char* name, auto parse, auto& field) {
    const char* value = environment(name);
    if (!value) return;
    if (!parse(value, field)) {
      platform::logWarning("%s: \"%s\" is not a value it takes; ignored", name, value);
      return;
    }
    if (taken) *taken += std::string(taken->empty() ? "" : " ") + name + "=" + value;
  };
  choose("BENCH_WEB_ACCELERATION", parseAcceleration, tuning.acceleration);
  choose("BENCH_WEB_MEMORY", parseMemory, tuning.webProcess);
  choose("BENCH_WEB_CACHE_MODEL", parseCacheModel, tuning.cacheModel);
  return tuning;
}

}  // namespace web
