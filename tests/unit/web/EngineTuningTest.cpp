// The engine's choices for the machine, and the ones a benchmark build takes from its environment.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "web/EngineTuning.h"

namespace {

web::Environment environmentOf(const std::map<std::string, std::string>& values) {
  return [&values](const char* name) -> const char* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

TEST(EngineTuning, AGpuMachineDrawsWithTheGpuAndOthersInSoftware) {
  const auto gpu = web::EngineTuning::forMachine(true);
  EXPECT_EQ(gpu.acceleration, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  EXPECT_TRUE(gpu.dmabufRenderer);
  const auto cpu = web::EngineTuning::forMachine(false);
  EXPECT_EQ(cpu.acceleration, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  EXPECT_FALSE(cpu.dmabufRenderer);
  // The memory choices do not depend on the GPU.
  EXPECT_EQ(gpu.webProcess.limitMiB, cpu.webProcess.limitMiB);
  EXPECT_EQ(gpu.cacheModel, cpu.cacheModel);
  // The console's scripts and styles are kept on disk: the document-viewer model keeps no HTTP cache.
  EXPECT_NE(cpu.cacheModel, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

TEST(EngineTuning, BenchmarkChoicesReplaceOnlyWhatTheyName) {
  const auto base = web::EngineTuning::forMachine(false);
  const std::map<std::string, std::string> values = {{"BENCH_WEB_ACCELERATION", "on-demand"},
                                                     {"BENCH_WEB_MEMORY", "1024,0.5,0.75,2.5"},
                                                     {"BENCH_WEB_CACHE_MODEL", "document-viewer"}};
  std::string taken;
  const auto tuned = web::withBenchmarkChoices(base, environmentOf(values), &taken);
  EXPECT_EQ(tuned.acceleration, WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND);
  EXPECT_EQ(tuned.webProcess.limitMiB, 1024u);
  EXPECT_DOUBLE_EQ(tuned.webProcess.conservative, 0.5);
  EXPECT_DOUBLE_EQ(tuned.webProcess.strict, 0.75);
  EXPECT_DOUBLE_EQ(tuned.webProcess.pollSeconds, 2.5);
  EXPECT_EQ(tuned.networkProcess.limitMiB, base.networkProcess.limitMiB);
  EXPECT_EQ(tuned.cacheModel, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  EXPECT_EQ(
      taken,
      "BENCH_WEB_ACCELERATION=on-demand BENCH_WEB_MEMORY=1024,0.5,0.75,2.5 BENCH_WEB_CACHE_MODEL=document-viewer");
}

TEST(EngineTuning, BenchmarkValuesThatDoNotParseAreIgnored) {
  const auto base = web::EngineTuning::forMachine(false);
  struct Case {
    const char* name;
    const char* value;
  } const cases[] = {
      {"BENCH_WEB_ACCELERATION", "sometimes"},    // not a policy
      {"BENCH_WEB_ACCELERATION", ""},             // empty
      {"BENCH_WEB_CACHE_MODEL", "browser"},       // not a model's name
      {"BENCH_WEB_MEMORY", "0,0.3,0.5,5"},        // no limit
      {"BENCH_WEB_MEMORY", "384,0.6,0.5,5"},      // conservative above strict
      {"BENCH_WEB_MEMORY", "384,0.3,1.0,5"},      // strict at the limit
      {"BENCH_WEB_MEMORY", "384,0.3,0.5,0"},      // no poll
      {"BENCH_WEB_MEMORY", "384,0.3,0.5"},        // a field short
      {"BENCH_WEB_MEMORY", "384,0.3,0.5,5,9"},    // a field over
      {"BENCH_WEB_MEMORY", "384 MiB,0.3,0.5,5"},  // not a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const std::map<std::string, std::string> values = {{c.name, c.value}};
    std::string taken;
    const auto tuned = web::withBenchmarkChoices(base, environmentOf(values), &taken);
    EXPECT_EQ(tuned.acceleration, base.acceleration);
    EXPECT_EQ(tuned.cacheModel, base.cacheModel);
    EXPECT_EQ(tuned.webProcess.limitMiB, base.webProcess.limitMiB);
    EXPECT_DOUBLE_EQ(tuned.webProcess.conservative, base.webProcess.conservative);
    EXPECT_DOUBLE_EQ(tuned.webProcess.pollSeconds, base.webProcess.pollSeconds);
    EXPECT_EQ(taken, "");
  }
}

}  // namespace
