// kelvara-sim: loads a KelvaraInverter_SFunction<N> module and runs it on a
// scenario file the way the Simulink host runs the block.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "control/reactive_setpoint.h"
#include "control/step_function.h"
#include "platform/host/block_host.h"
#include "platform/host/loaded_module.h"
#include "platform/host/simulation.h"
#include "platform/sim/output_writer.h"
#include "platform/sim/scenario.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

// The module loaded without --module: the path of the build's first module,
// which only the build knows (platform/sim/CMakeLists.txt sets it).
#ifndef KELVARA_DEFAULT_MODULE
#error "KELVARA_DEFAULT_MODULE (the path of the module loaded without --module) is not set"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitSimulation = 1;  // module or block failure
constexpr int kExitUsage = 2;       // bad command line or scenario file

// A number of the model as the help shows it, printed exactly.
std::string modelNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}
std::string commandCode(StepCommand command) {
  return std::to_string(static_cast<int>(command));
}
std::string reactiveModeNumber(ReactivePowerMode mode) {
  return std::to_string(static_cast<uint32_t>(mode));
}

// The help. The values between its parts come from the model (the command
// codes, the reactive modes, the preset's calculation mode), the scenario
// reader and the output writer; a test holds its column names to the reader's.
std::string helpText() {
  return std::string(R"(Usage: kelvara-sim [--module PATH] [--name NAME] [-o FILE] SCENARIO

Runs a KelvaraInverter_SFunction<N> module on a scenario: loads the module,
checks its S-function name through its gateway (NAME, default the module's
file name without extension), runs the block's set-up callbacks, mdlStart,
one mdlOutputs call per scenario step and mdlTerminate, and writes the five
outputs of every step.

Options:
  --module PATH   the module to load (default: the module of the build's
                  first instance number, )" KELVARA_DEFAULT_MODULE R"()
  --name NAME     the S-function name the module must answer
  -o FILE         write the outputs to FILE instead of standard output
  -h, --help      this text

Scenario file (CSV):
  One header row naming the columns; lines starting with '#' and blank lines
  are ignored. Each data row gives the block's inputs for `steps` consecutive
  simulation steps (optional column, default 1; a positive integer).
  Required columns, in any order:
    settings (bus QOR_UserSettings):
      command ()") +
         commandCode(StepCommand::Reset) + " reset, " + commandCode(StepCommand::Configure) +
         " configure, " + commandCode(StepCommand::Run) + " run), reactivePowerMode (" +
         reactiveModeNumber(ReactivePowerMode::CosPhiOne) + ".." +
         reactiveModeNumber(ReactivePowerMode::TanPhiOverU) + R"(),
      fixedCosPhi (0.001), fixedReactivePowerRel (0.001 %), fixedReactivePower
      (var per phase), frtCalculationMode ()" +
         modelNumber(kFrtPresetMode) + R"( = preset), frtGain (0.001),
      powerSetpointGradient (0.001 % per 1000 steps), reactiveTimeConstant (steps)
    specification (bus InverterSpecification):
      ratedPower (W), currentRange (0.001 A, full scale), currentLimit (output
      units), spareValue, cosPhiUnity, cosPhiMin (0.001), cosPhiMinCurrent
      (0.001), nominalVoltage (0.1 V), nominalFrequency (mHz), auxiliaryValue
    measurements:
      powerSetpoint (0.001 % of rated power), phaseVoltages[0],
      phaseVoltages[1], phaseVoltages[2] (0.1 V), gridFrequency (mHz),
      positiveSequenceVoltage[0], positiveSequenceVoltage[1],
      positiveSequenceVoltage[2] (0.1 V), negativeSequenceVoltage[0],
      negativeSequenceVoltage[1], negativeSequenceVoltage[2] (0.1 V),
      activePower (W)
  A cell holds a number as C's strtod reads it (nan and inf included). An
  empty cell repeats the value of the row above.
  These are errors, and nothing is simulated: a missing, unknown or repeated
  column; a row with more or fewer cells than the header; a bad number; an
  empty cell in the first data row; a steps value that is not a whole number
  from 1 to )" +
         std::to_string(kp::kMaxStepsPerRow) +
         R"(; a file with no header row or with no data rows. The
  message names the file, the line and, where one column is at fault, the
  column.

Output (CSV):
  )" + kp::kOutputHeader +
         R"(
  one row per step, step counted from 1, values printed exactly (%.17g); the
  set-points are in Q15 of half the current range, frtActive is 1 during
  fault ride-through. The outputs keep their values between steps.

Exit status:
  0  done: every step ran and its row is written.
  1  the module or the block failed, or the outputs could not be written.
     A module that cannot be loaded or checked, or a block error or host
     error in the set-up callbacks or mdlStart: no step runs and nothing is
     written. A block error (an error status set in mdlOutputs) or a host
     error (the module broke a host rule) at step K stops the run there:
     the message names step K and the reason ("the simulation stopped at
     step K: mdlOutputs: ..."), mdlTerminate still runs, and the outputs
     hold the header and the rows of steps 1 to K-1 only; the row of step K
     is not written, as its outputs are not the block's.
  2  bad command line or scenario file: nothing is simulated or written.
)";
}

struct Options {
  std::string module = KELVARA_DEFAULT_MODULE;
  std::string name;
  std::string output;
  std::string scenario;
};

int usageError(const std::string& message) {
  std::fprintf(stderr, "kelvara-sim: %s\nTry 'kelvara-sim --help'.\n", message.c_str());
  return kExitUsage;
}

// -1 to go on, else the exit status.
int parseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takesValue = arg == "--module" || arg == "--name" || arg == "-o";
    if (arg == "-h" || arg == "--help") {
      std::fputs(helpText().c_str(), stdout);
      return kExitOk;
    }
    if (takesValue) {
      if (i + 1 >= argc) return usageError(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--module")
        options.module = value;
      else if (arg == "--name")
        options.name = value;
      else
        options.output = value;
    } else if (!arg.empty() && arg[0] == '-') {
      return usageError("unknown option " + arg);
    } else if (options.scenario.empty()) {
      options.scenario = arg;
    } else {
      return usageError("more than one scenario file");
    }
  }
  if (options.scenario.empty()) return usageError("no scenario file given");
  if (options.name.empty()) options.name = kp::expectedSFunctionName(options.module);
  return -1;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "kelvara-sim: %s\n", message.c_str());
  return kExitSimulation;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The outputs end their lines with LF as on every other system, also on
  // standard output (text mode would write CR LF).
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  Options options;
  const int parsed = parseArguments(argc, argv, options);
  if (parsed >= 0) return parsed;

  kp::Scenario scenario;
  std::string error;
  if (!kp::readScenarioFile(options.scenario, scenario, error)) {
    std::fprintf(stderr, "kelvara-sim: %s\n", error.c_str());
    return kExitUsage;
  }

  std::unique_ptr<kp::LoadedModule> module = kp::LoadedModule::open(options.module, error);
  if (!module) return fail(error);
  if (!kp::checkModule(*module, options.name, error)) return fail(error);

  kp::BlockHost host;
  host.script.modelName = "kelvara_sim";
  host.script.sfunctionName = options.name;
  // A module that breaks the host's rules ends the run with a message and exit
  // status 1, as a block error does, instead of aborting the program.
  host.abortOnHostError = false;
  host.apply();
  kp::ModuleCallbacks callbacks(*module, host.block());
  kp::Simulation simulation(callbacks, host);
  if (!simulation.setUp(error)) {
    simulation.terminate();
    return fail(error);
  }

  std::FILE* out = stdout;
  if (!options.output.empty()) {
    out = std::fopen(options.output.c_str(), "wb");
    if (out == nullptr) {
      simulation.terminate();
      return fail("cannot write " + options.output + ": " + std::strerror(errno));
    }
  }
  kp::writeOutputHeader(out);
  // A block error or host error during a step stops the block: that step's
  // outputs are not the block's, and no later step runs, so the outputs end
  // with the row of the last step that completed.
  uint64_t step = 0;
  bool stopped = false;
  for (const kp::ScenarioRow& row : scenario.rows) {
    for (uint32_t i = 0; i < row.steps && !stopped; ++i) {
      ++step;
      const kp::StepOutputs outputs = simulation.step(row.inputs);
      stopped = !simulation.running();
      if (!stopped) kp::writeOutputRow(out, step, outputs);
    }
    if (stopped) break;
  }
  const std::string stopReason = stopped ? simulation.stopReason() : std::string();
  simulation.terminate();
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  if (out != stdout) std::fclose(out);
  if (stopped) {
    return fail("the simulation stopped at step " + std::to_string(step) + ": " + stopReason);
  }
  if (!written) return fail("writing the outputs failed");
  return kExitOk;
}
