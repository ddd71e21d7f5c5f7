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

#include "common/scenario_steps.h"
#include "platform/host/block_host.h"
#include "platform/host/loaded_module.h"
#include "platform/host/simulation.h"
#include "platform/sim/scenario.h"

namespace {

// A 10 kW inverter on a 230 V / 50 Hz grid: voltages in 0.1 V, frequency in
// mHz, power in W, the set-point in 0.001 % of rated power.
kp::StepInputs nominalInputs(double command) {
  kp::StepInputs in;
  const double settings[9] = {command, 0, 1000, 0, 0, 10, 2000, 200000, 100};
  const double spec[10] = {10000, 40000, 30000, 0, 1000, 800, 0, 2300, 50000, 0};
  for (int i = 0; i < 9; ++i) in.settings[i] = settings[i];
  for (int i = 0; i < 10; ++i) in.specification[i] = spec[i];
  in.powerSetpoint[0] = 100000;
  for (double& u : in.phaseVoltages) u = 2300;
  in.gridFrequency[0] = 50000;
  in.positiveSequenceVoltage[0] = in.positiveSequenceVoltage[1] = 2300;
  in.activePower[0] = 5000;
  return in;
}

// All three phases at 80 %: a voltage dip that fault ride-through answers
// with reactive current injection.
kp::StepInputs dipInputs() {
  kp::StepInputs in = nominalInputs(1.0);
  for (double& u : in.phaseVoltages) u = 1840;
  in.positiveSequenceVoltage[0] = in.positiveSequenceVoltage[1] = 1840;
  return in;
}

// Reset, configure, then 2000 run steps of start-up.
std::vector<kp::StepInputs> startUp() {
  std::vector<kp::StepInputs> steps{nominalInputs(0.0), nominalInputs(2.0)};
  for (int i = 0; i < 2000; ++i) steps.push_back(nominalInputs(1.0));
  return steps;
}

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
  runDirect(state, dipInputs(), 20);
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
  runModule(state, dipInputs(), 20);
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
