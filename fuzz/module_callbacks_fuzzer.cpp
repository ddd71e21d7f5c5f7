// Drives a loaded block module through its gateway, the way the stand-in host
// does, with every host value the callbacks read taken from the fuzz bytes:
// simulation and code-generation modes, root model name, dialog parameter
// count, refused port and DWork counts, missing host services, the answer of
// "rtwenvironmentmode", allocation failure, the bus layouts (element offsets,
// bus sizes, the size of "double") that the data-type access reports, bad
// ones included, ports retyped by the host, signals the host does not hand, a
// second block of the same module, and malformed gateway calls. The module
// must never crash, leak or trip a sanitizer, the outputs of every step must
// keep the model's rules (output_properties.h), and a second run of the input
// must serve the same steps, with their outputs bit for bit.
//
// The host is the strict stand-in: it calls the callbacks only in the order
// of a simulation, stops at an error status (only mdlTerminate follows), and
// aborts on a host error (an index outside the declared counts, a malformed
// service call, a data-type query for an unknown type, a DWork width left
// dynamic), which libFuzzer reports as a crash. Malformed gateway calls are
// made straight to the gateway and must change nothing (malformed_calls.h).
//
// The host gives each bus input a signal of exactly the size it reports for
// the bus type (at most kMaxBusBytes bytes are kept, bus_plan.h), so a read
// outside the reported layout shows as a heap overflow (block_signals.h).
//
// The module keeps its model in static objects: every run of an input starts
// from the module's state right after its load (library_state.h), and
// the input runs twice, so that a step whose outputs depend on anything but
// the input (state the restore misses, uninitialised memory) shows.
//
// Input layout (FuzzReader: bytes past the end read as 0, which is the
// ordinary choice):
//   the host (readHost, callbacks_input.h)
//   bus plan of QOR_UserSettings, then of InverterSpecification (planBus)
//   then per simulation (a second one with kFlagSecondRun):
//     malformed gateway calls before mdlInitializeSizes (kFlagMalformedCalls,
//     malformedCalls)
//     extra port data-type calls (extraPortTypeCalls, port_types.h)
//     u16  ports without signal (kMoreNullSignals): bits 0-7 inputs, 8-12 outputs
//     malformed gateway calls before mdlStart (kFlagMalformedCalls)
//     steps (runSteps)
//     malformed gateway calls before mdlTerminate (kFlagMalformedCalls)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "block_signals.h"
#include "bus_plan.h"
#include "callbacks_input.h"
#include "fuzz_reader.h"
#include "harness/reference_inverter.h"
#include "library_state.h"
#include "malformed_calls.h"
#include "module_rules.h"
#include "output_properties.h"
#include "platform/host/block_host.h"
#include "platform/host/host_runtime.h"
#include "platform/host/loaded_module.h"
#include "platform/host/simulation.h"
#include "platform/host/step_inputs.h"
#include "platform/simstruct.h"
#include "port_types.h"

#ifndef KELVARA_FUZZ_MODULE
#error "KELVARA_FUZZ_MODULE must give the path of the module to load"
#endif

namespace {

// Outputs calls of one run of an input, both simulations together: enough for
// a fault held and its release block (kCallsToIdle, output_properties.h), and
// for two of the averages taken every 1000th run step. Each input runs twice,
// so an input costs at most twice this many steps.
constexpr int32_t kMaxSteps = 3000;
// Step operations per simulation.
constexpr int32_t kMaxStepOps = 8;
// An operation's step byte: bits 0-1 the command, bit 2 a repeat count follows.
constexpr uint8_t kStepRepeats = 1u << 2;
// Repeat counts of one byte below 0x80 (byte % 16): around the fault hold
// (kCallsToLeaveFault calls, the entering one included), the block after it
// and both (output_properties.h), and the 1000-step average.
constexpr int32_t kHold = kCallsToLeaveFault;
constexpr int32_t kBlock = qor::frt::detection::DetectionMode::releaseBlockCalls;
// clang-format off
constexpr int32_t kRepeatCounts[16] = {
    1,                2,                9,
    kHold - 2,        kHold - 1,        kHold,
    kBlock - 2,       kBlock - 1,       kBlock,
    kCallsToIdle - 2, kCallsToIdle - 1, kCallsToIdle,
    997,              998,              999,              1999};
// clang-format on

const kp::LoadedModule* gModule = nullptr;
std::string gModuleName;
// The module's writable state as it was right after the load.
const LibraryState* gLoadState = nullptr;

// One run of the input: which run it is, the steps it has left, and the
// outputs of every served step (a step of a started block that set no error
// status), kOutputPortCount per step. The first run records them, the second
// compares.
struct InputRun {
  int32_t number = 1;  // 1 or 2
  int32_t stepsLeft = kMaxSteps;
  std::size_t served = 0;

  // Kept between inputs, with room for kMaxSteps steps from the start: an
  // input that allocated more than it freed would make libFuzzer run it
  // again to look for a leak.
  static std::vector<double>& firstRunOutputs() {
    static std::vector<double> outputs(std::size_t{kMaxSteps} * kOutputPortCount);
    return outputs;
  }

  void servedStep(const double* after) {
    std::vector<double>& recorded = firstRunOutputs();
    if (number == 1) {
      recorded.insert(recorded.end(), after, after + kOutputPortCount);
    } else if ((served + 1) * kOutputPortCount > recorded.size()) {
      std::fprintf(stderr, "%s: the input's second run serves step %zu, its first served %zu\n",
                   propertyName(Property::SecondRunRepeatsFirst), served + 1,
                   recorded.size() / kOutputPortCount);
      trapOnProperty(Property::SecondRunRepeatsFirst);
    } else if (std::memcmp(&recorded[served * kOutputPortCount], after,
                           sizeof(double) * kOutputPortCount) != 0) {
      std::fprintf(stderr,
                   "%s: served step %zu gives other outputs than in the input's first run\n",
                   propertyName(Property::SecondRunRepeatsFirst), served + 1);
      trapOnProperty(Property::SecondRunRepeatsFirst);
    }
    ++served;
  }

  // After the second run: it served as many steps as the first. One that
  // served fewer did not repeat the first run either (a step the first run
  // served ended in an error status or was never reached), and ends at the
  // same trap site as one that served more or gave other outputs.
  void finish() const {
    if (number == 2 && served * kOutputPortCount != firstRunOutputs().size()) {
      std::fprintf(stderr, "%s: the input's second run served %zu steps, its first %zu\n",
                   propertyName(Property::SecondRunRepeatsFirst), served,
                   firstRunOutputs().size() / kOutputPortCount);
      trapOnProperty(Property::SecondRunRepeatsFirst);
    }
  }
};

void reportStep(const char* property, const double* settings, const double* before,
                const double* after) {
  std::fprintf(stderr, "step output check: %s\n  command %.17g\n", property, settings[0]);
  printOutputs("before", before);
  printOutputs("after ", after);
}

// One outputs call as the step's task byte chose it. False when the step
// stopped because the host handed a port no signal.
bool outputsStep(kp::ModuleCallbacks& block, SimStruct* s, BlockSignals& signals, int taskId,
                 bool malformedTask, uint8_t malformedKind, OutputChecker& checker, InputRun& run) {
  double settings[kSettingsElementCount];
  double specification[kSpecificationElementCount];
  signals.readBuses(settings, specification);
  double before[kOutputPortCount];
  signals.readOutputs(before);
  if (malformedTask) {
    outputsWithMalformedTask(gModule->gateway(), s, malformedKind);
  } else {
    block.outputs(s, taskId);
  }
  if (signals.nullPorts != 0) {
    // Some port had no signal: the step stops with an error status naming one.
    if (s->errorStatus == nullptr || std::strstr(s->errorStatus, "has no signal") == nullptr) {
      char detail[96];
      std::snprintf(detail, sizeof detail, "ports without signal 0x%04x, error status %s",
                    signals.nullPorts, s->errorStatus != nullptr ? s->errorStatus : "none");
      trapOnModuleRule(ModuleRule::MissingSignalNamed, detail);
    }
    return false;
  }
  if (s->errorStatus != nullptr || s->userData == nullptr) return true;
  double after[kOutputPortCount];
  signals.readOutputs(after);
  run.servedStep(after);
  if (run.number == 1) {
    const StepSignals inputs{settings, specification, signals.firstDouble(4),
                             signals.firstDouble(5)};
    const Property broken = checker.check(inputs, before, after);
    if (broken != Property::None) {
      reportStep(propertyName(broken), settings, before, after);
      trapOnProperty(broken);
    }
  }
  return true;
}

// Step operations: a count byte (% (kMaxStepOps + 1)); per operation a step
// byte (bits 0-1 the command: reset, run, configure, keep; bit 2
// kStepRepeats), a task byte (0xFF: int32 task identifier, 0xFE: a straight
// gateway call with a malformed task, else task 0 or 1), a change byte (low 3
// bits: number of changes), per change a position byte (% kSignalPositions,
// BlockSignals::set) and a value (interestingDouble); with task 0xFE the
// malformed task's kind byte; with kStepRepeats a repeat byte: below 0x80
// kRepeatCounts[byte % 16], else the next u16 % (kMaxSteps + 1). The
// operation's step runs once and then as often again as its repeat count
// says, within the input's kMaxSteps. The host stops at an error status.
// Every step of a served block must keep the model's rules
// (output_properties.h); the module starts every input from its load state
// (no reset yet, the constructors' parameters), as the checker does.
void runSteps(FuzzReader& in, kp::ModuleCallbacks& block, SimStruct* s, BlockSignals& signals,
              OutputChecker& checker, InputRun& run) {
  const int32_t ops = in.byte() % (kMaxStepOps + 1);
  for (int32_t i = 0; i < ops && s->errorStatus == nullptr; ++i) {
    const uint8_t step = in.byte();
    const uint8_t command = step & 3;
    if (command < 3) signals.set(0, static_cast<double>(command));
    const uint8_t task = in.byte();
    const bool malformedTask = task == 0xFE;
    const int taskId = task == 0xFF ? in.i32() : task & 1;
    const int32_t changes = in.byte() & 7;
    for (int32_t c = 0; c < changes; ++c) {
      const int32_t position = in.byte() % kSignalPositions;
      signals.set(position, interestingDouble(in));
    }
    const uint8_t malformedKind = malformedTask ? in.byte() : 0;
    int32_t repeat = 0;
    if (step & kStepRepeats) {
      const uint8_t count = in.byte();
      repeat = count < 0x80 ? kRepeatCounts[count % 16] : in.u16() % (kMaxSteps + 1);
    }
    for (int32_t r = 0; r <= repeat && run.stepsLeft > 0 && s->errorStatus == nullptr; ++r) {
      --run.stepsLeft;
      if (!outputsStep(block, s, signals, taskId, malformedTask, malformedKind, checker, run)) {
        return;
      }
    }
  }
}

// Another block of the module, started while the fuzzed block may be served:
// the module must refuse it then, naming itself; otherwise it runs it.
void startSecondBlock(bool firstServed) {
  kp::BlockHost other;
  other.script.sfunctionName = gModuleName;
  other.apply();
  kp::ModuleCallbacks callbacks(*gModule, other.block());
  kp::Simulation simulation(callbacks, other);
  std::string error;
  const bool started = simulation.setUp(error);
  if (firstServed &&
      (started || error.find(gModuleName + " already serves another block") == std::string::npos)) {
    trapOnModuleRule(ModuleRule::SecondBlockRefused,
                     started ? "the second block started" : "refused with: " + error);
  }
  simulation.terminate();
}

// One simulation of the block as the strict host runs it: it stops at an
// error status (only mdlTerminate follows), feeds only the interface it knows
// and gives signals only to ports it can lay out.
void simulate(FuzzReader& in, kp::BlockHost& host, kp::ModuleCallbacks& block,
              const BusPlan* plans[2], HostChoice choice, OutputChecker& checker, InputRun& run) {
  SimStruct* s = host.block();
  const kp::MexGatewayFn gateway = gModule->gateway();
  const int64_t memory = kp::liveAllocationCount();
  if (choice.flags & kFlagMalformedCalls) malformedCalls(in, gateway, gModuleName, s);

  block.initializeSizes(s);
  std::string why;
  if (s->errorStatus != nullptr || !kp::checkBlockInterface(host, why)) {
    block.terminate(s);
    return;
  }
  block.initializeSampleTimes(s);
  settlePortTypes(block, s);
  extraPortTypeCalls(in, host, block);
  if (choice.more & kMoreDefaultTypesAgain) block.setDefaultPortDataTypes(s);
  block.setWorkWidths(s);

  BlockSignals signals;
  const int32_t planTypes[2] = {host.registeredBusType(plans[0]->layout.name),
                                host.registeredBusType(plans[1]->layout.name)};
  if (s->errorStatus != nullptr || !signals.attach(s, plans, planTypes)) {
    block.terminate(s);
    return;
  }
  if (choice.more & kMoreNullSignals) signals.handNoSignal(s, in.u16());
  if (choice.flags & kFlagMalformedCalls) malformedCalls(in, gateway, gModuleName, s);

  block.start(s);
  const bool served = s->userData != nullptr;
  // A started block has the ports it declared, whatever the host retyped.
  if (served && !kp::checkBlockInterface(host, why)) {
    trapOnModuleRule(ModuleRule::StartedBlockKeepsInterface, why);
  }
  if (choice.more & kMoreSecondBlock) startSecondBlock(served);
  runSteps(in, block, s, signals, checker, run);
  if (choice.flags & kFlagMalformedCalls) malformedCalls(in, gateway, gModuleName, s);
  block.terminate(s);
  const int64_t liveMemory = kp::liveAllocationCount();
  if (liveMemory != memory) {
    trapOnModuleRule(ModuleRule::BlockMemoryGivenBack,
                     "the host holds " + std::to_string(liveMemory) + " blocks of memory, " +
                         std::to_string(memory) + " before the simulation");
  }
}

// One run of the whole input on the module at load state.
void runInput(FuzzReader in, InputRun& run) {
  gLoadState->restore();
  kp::BlockHost host;
  const HostChoice choice = readHost(in, host, gModuleName);
  const BusPlan settings = planBus(in, kSettingsBus, kSettingsElementCount);
  const BusPlan specification = planBus(in, kSpecificationBus, kSpecificationElementCount);
  const BusPlan* plans[2] = {&settings, &specification};
  host.defineBus(settings.layout);
  host.defineBus(specification.layout);
  host.apply();

  kp::ModuleCallbacks block(*gModule, host.block());
  const int64_t arrays = kp::liveArrayCount();
  // No parameter is ever loaded into the module, and every input starts from
  // its load state: the constructors' parameters, no reset yet.
  OutputChecker checker(OutputRules{65535, true, true});
  simulate(in, host, block, plans, choice, checker, run);
  if (choice.flags & kFlagSecondRun) {
    // A new simulation of the same block: a fresh per-block structure.
    host.script.failAllocation = (choice.flags & kFlagFailSecondAllocation) != 0;
    host.apply();
    simulate(in, host, block, plans, choice, checker, run);
  }
  // Every array the module made, and every answer of its MATLAB call, is freed.
  const int64_t liveArrays = kp::liveArrayCount();
  if (liveArrays != arrays) {
    trapOnModuleRule(ModuleRule::ArraysDestroyed, std::to_string(liveArrays) + " arrays live, " +
                                                      std::to_string(arrays) + " before the input");
  }
  run.finish();
}

// A simulation of the reference inverter on a block of its own, with the
// steps of `steps` (the settings' command element, then the phase and
// positive-sequence voltages in 0.1 V).
struct ReferenceStep {
  double command;
  double voltage;
};

void simulateReference(const ReferenceStep* steps, int32_t count) {
  kp::BlockHost host;
  host.script.sfunctionName = gModuleName;
  host.apply();
  kp::ModuleCallbacks block(*gModule, host.block());
  kp::Simulation simulation(block, host);
  std::string error;
  if (!simulation.setUp(error)) {
    std::fprintf(stderr, "reference simulation fails: %s\n", error.c_str());
    std::abort();
  }
  kp::StepInputs inputs = reference_inverter::runInputs();
  for (int32_t i = 0; i < count; ++i) {
    inputs.settings[0] = steps[i].command;
    for (double& v : inputs.phaseVoltages) v = steps[i].voltage;
    inputs.positiveSequenceVoltage[0] = steps[i].voltage;
    inputs.positiveSequenceVoltage[1] = steps[i].voltage;
    simulation.step(inputs);
  }
  simulation.terminate();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string error;
  static std::unique_ptr<kp::LoadedModule> module =
      kp::LoadedModule::open(KELVARA_FUZZ_MODULE, error);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  // The state right after the load, before any call of the module.
  gLoadState = new LibraryState(reinterpret_cast<const void*>(module->gateway()));
  gModuleName = kp::expectedSFunctionName(KELVARA_FUZZ_MODULE);
  if (!kp::checkModule(*module, gModuleName, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  gModule = module.get();

  // After a restore a voltage dip takes each of the module's edges exactly
  // as often as the first time, with another dip run in between: what an
  // input covers depends on the input alone, not on the inputs before it.
  constexpr ReferenceStep kDip[] = {{0, 2300}, {2, 2300}, {1, 2300}, {1, 1150}, {1, 1150}};
  constexpr int32_t kDipSteps = sizeof kDip / sizeof kDip[0];
  gLoadState->restore();
  gLoadState->clearEdgeCounts();
  simulateReference(kDip, kDipSteps);
  const std::vector<unsigned char> dipEdges = gLoadState->edgeCounts();
  simulateReference(kDip, kDipSteps);
  gLoadState->restore();
  gLoadState->clearEdgeCounts();
  simulateReference(kDip, kDipSteps);
  if (gLoadState->edgeCounts() != dipEdges) {
    std::fprintf(stderr, "the module's edges depend on what ran before the restore\n");
    std::abort();
  }
  gLoadState->restore();
  InputRun::firstRunOutputs().clear();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  InputRun::firstRunOutputs().clear();
  InputRun first;
  runInput(FuzzReader(data, size), first);
  InputRun second;
  second.number = 2;
  runInput(FuzzReader(data, size), second);
  return 0;
}
