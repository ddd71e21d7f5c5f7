// ns per run step of the block: straight into inverterModelStep, through the
// gateway and mdlOutputs of a loaded module, and over a whole bundled scenario
// (set-up callbacks, start, every step, terminate). A 10 kHz control loop has
// 100 us per step; the goal is under 100 ns per step on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "harness/scenario_steps.h"
#include "platform/host/block_host.h"
#include "platform/host/loaded_module.h"
#include "platform/host/simulation.h"
#include "platform/sim/scenario.h"

namespace {

using bench::dipInputs;
using bench::kDipSettleSteps;
using bench::nominalInputs;
using bench::startUp;

void runDirect(benchmark::State& state, const kp::StepInputs& in, int settleSteps) {
  kp::StepOutputs out;
  for (const kp::StepInputs& step : startUp()) directStep(step, out);
  for (int i = 0; i < settleSteps; ++i) directStep(in, out);
  for (auto _ : state) {
    directStep(in, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["frtActive"] = out.values[4];  // 1 while the fault case rides through
}

void BM_ModelStep_Normal(benchmark::State& state) {
  runDirect(state, nominalInputs(1.0), 0);
}
void BM_ModelStep_Fault(benchmark::State& state) {
  runDirect(state, dipInputs(), kDipSettleSteps);
}

// A block of the loaded module, set up and started by the stand-in host.
struct LoadedBlock {
  LoadedBlock() {
    std::string error;
    module = kp::LoadedModule::open(KELVARA_BENCH_MODULE, error);
    if (!module) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    host.script.sfunctionName = KELVARA_BENCH_MODULE_NAME;
    host.apply();
    callbacks = std::make_unique<kp::ModuleCallbacks>(*module, host.block());
    simulation = std::make_unique<kp::Simulation>(*callbacks, host);
    if (!simulation->setUp(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
  }
  ~LoadedBlock() { simulation->terminate(); }
  std::unique_ptr<kp::LoadedModule> module;
  kp::BlockHost host;
  std::unique_ptr<kp::ModuleCallbacks> callbacks;
  std::unique_ptr<kp::Simulation> simulation;
};

void runModule(benchmark::State& state, const kp::StepInputs& in, int settleSteps) {
  LoadedBlock block;
  for (const kp::StepInputs& step : startUp()) block.simulation->step(step);
  for (int i = 0; i < settleSteps; ++i) block.simulation->step(in);
  block.host.loadInputs(in);  // the host's signals stay as they are from here on
  SimStruct* s = block.host.block();
  for (auto _ : state) {
    block.callbacks->outputs(s, 0);
    benchmark::ClobberMemory();
  }
  state.counters["frtActive"] = block.host.output(4);
}

void BM_MdlOutputs_Normal(benchmark::State& state) {
  runModule(state, nominalInputs(1.0), 0);
}
void BM_MdlOutputs_Fault(benchmark::State& state) {
  runModule(state, dipInputs(), kDipSettleSteps);
}

void BM_Scenario_StartupVoltageDip(benchmark::State& state) {
  kp::Scenario scenario;
  std::string error;
  if (!kp::readScenarioFile(KELVARA_BENCH_SCENARIO, scenario, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string loadError;
  auto module = kp::LoadedModule::open(KELVARA_BENCH_MODULE, loadError);
  if (!module) {
    state.SkipWithError(loadError.c_str());
    return;
  }
  for (auto _ : state) {
    kp::BlockHost host;
    host.script.sfunctionName = KELVARA_BENCH_MODULE_NAME;
    host.apply();
    kp::ModuleCallbacks callbacks(*module, host.block());
    kp::Simulation simulation(callbacks, host);
    if (!simulation.setUp(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (const kp::ScenarioRow& row : scenario.rows) {
      for (uint32_t i = 0; i < row.steps; ++i) {
        benchmark::DoNotOptimize(simulation.step(row.inputs));
      }
    }
    simulation.terminate();
  }
  state.counters["steps"] = static_cast<double>(scenario.totalSteps());
  state.counters["time_per_step"] = benchmark::Counter(
      static_cast<double>(scenario.totalSteps()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ModelStep_Normal);
BENCHMARK(BM_ModelStep_Fault);
BENCHMARK(BM_MdlOutputs_Normal);
BENCHMARK(BM_MdlOutputs_Fault);
BENCHMARK(BM_Scenario_StartupVoltageDip)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
