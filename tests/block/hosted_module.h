// Modules loaded by path and hosted by the stand-in host, for the block tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/scenario_steps.h"
#include "platform/host/block_host.h"
#include "platform/host/loaded_module.h"
#include "platform/host/simulation.h"
#include "platform/sim/scenario.h"

// Opens the module at the path; a failure is a nonfatal test failure with the loader's error text,
// and null is returned, so callers still assert before using the module.
inline std::unique_ptr<kp::LoadedModule> load(const char* path) {
  std::string error;
  auto module = kp::LoadedModule::open(path, error);
  EXPECT_NE(module, nullptr) << error;
  return module;
}

// A scenario file that fails to read is reported without stopping the test, and expandScenario
// then expands whatever the scenario holds.
inline std::vector<kp::StepInputs> bundledSteps() {
  kp::Scenario scenario;
  std::string error;
  EXPECT_TRUE(
      kp::readScenarioFile(KELVARA_SCENARIO_DIR "/startup_voltage_dip.csv", scenario, error))
      << error;
  return expandScenario(scenario);
}

// A hosted block of a loaded module.
struct HostedModule {
  // The expected S-function name is applied to the host before the callbacks bind to host.block(),
  // and the callbacks exist before the host is driven by them and the simulation wraps both.
  HostedModule(const kp::LoadedModule& module, const std::string& name) {
    host.script.sfunctionName = name;
    host.apply();
    callbacks = std::make_unique<kp::ModuleCallbacks>(module, host.block());
    host.drivenBy(callbacks.get());
    simulation = std::make_unique<kp::Simulation>(*callbacks, host);
  }
  kp::BlockHost host;
  std::unique_ptr<kp::ModuleCallbacks> callbacks;
  std::unique_ptr<kp::Simulation> simulation;
};
