// Runs the benchmarks' cases for a given number of run steps, for counting
// instructions per step with callgrind (repeatable, unlike times on a shared
// machine): collect only in measuredSteps, run twice with different step
// counts and divide the difference of the counts by the difference of steps.
//   step_loop normal|fault model|module STEPS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench_inputs.h"
#include "harness/scenario_steps.h"
#include "platform/host/block_host.h"
#include "platform/host/loaded_module.h"
#include "platform/host/simulation.h"

// callgrind collects inside measuredSteps only, so it must stay a function of its own.
#if defined(_MSC_VER) && !defined(__clang__)
#define KELVARA_NOINLINE __declspec(noinline)
#else
#define KELVARA_NOINLINE [[gnu::noinline]]
#endif

namespace {

KELVARA_NOINLINE void measuredSteps(const kp::StepInputs& in, kp::StepOutputs& out, long steps) {
  for (long i = 0; i < steps; ++i) directStep(in, out);
}

KELVARA_NOINLINE void measuredSteps(kp::ModuleCallbacks& callbacks, SimStruct* s, long steps) {
  for (long i = 0; i < steps; ++i) callbacks.outputs(s, 0);
}

int runModel(const kp::StepInputs& in, int settleSteps, long steps) {
  kp::StepOutputs out;
  for (const kp::StepInputs& step : bench::startUp()) directStep(step, out);
  for (int i = 0; i < settleSteps; ++i) directStep(in, out);
  measuredSteps(in, out, steps);
  std::printf("%g %g %g %g %g\n", out.values[0], out.values[1], out.values[2], out.values[3],
              out.values[4]);
  return 0;
}

int runModule(const kp::StepInputs& in, int settleSteps, long steps) {
  std::string error;
  auto module = kp::LoadedModule::open(KELVARA_BENCH_MODULE, error);
  if (!module) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  kp::BlockHost host;
  host.script.sfunctionName = KELVARA_BENCH_MODULE_NAME;
  host.apply();
  kp::ModuleCallbacks callbacks(*module, host.block());
  kp::Simulation simulation(callbacks, host);
  if (!simulation.setUp(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  for (const kp::StepInputs& step : bench::startUp()) simulation.step(step);
  for (int i = 0; i < settleSteps; ++i) simulation.step(in);
  host.loadInputs(in);
  measuredSteps(callbacks, host.block(), steps);
  std::printf("%g %g %g %g %g\n", host.output(0), host.output(1), host.output(2), host.output(3),
              host.output(4));
  simulation.terminate();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: step_loop normal|fault model|module STEPS\n");
    return 2;
  }
  const bool fault = std::strcmp(argv[1], "fault") == 0;
  const kp::StepInputs in = fault ? bench::dipInputs() : bench::nominalInputs(1.0);
  const int settle = fault ? bench::kDipSettleSteps : 0;
  const long steps = std::strtol(argv[3], nullptr, 10);
  if (std::strcmp(argv[2], "module") == 0) return runModule(in, settle, steps);
  return runModel(in, settle, steps);
}
