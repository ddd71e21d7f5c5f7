// kelvara-sim as a program: its outputs equal direct calls of the model step
// for step; bad scenario files fail with a clear message and simulate nothing.
// The bundled example's inverter is the harness's.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "control/reactive_setpoint.h"
#include "control/step_function.h"
#include "harness/example_inverter.h"
#include "harness/scenario_steps.h"
#include "platform/sim/output_writer.h"
#include "platform/sim/scenario.h"
#include "sim/run_program.h"
#include "sim/stopping_block.h"

namespace {

// Output rows as the program printed them: step, then five values.
std::vector<std::vector<double>> parseOutput(const std::string& text, std::string& header) {
  // The first line is taken whole as the header, and every later line becomes one row, split at
  // commas, with each cell converted by strtod. A cell that strtod cannot read becomes 0 rather
  // than an error, so callers check the row count and compare every value instead of trusting the
  // parse.
  std::istringstream lines(text);
  std::getline(lines, header);
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<double> values;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) values.push_back(std::strtod(cell.c_str(), nullptr));
    // Each row keeps whatever cell count its line had; the test below demands six per row, the
    // step number and five outputs.
    rows.push_back(values);
  }
  return rows;
}

class BundledScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(BundledScenario, OutputsEqualDirectModelCallsStepForStep) {
  const std::string scenarioPath = std::string(KELVARA_SCENARIO_DIR) + "/" + GetParam();
  const std::string outPath = workPath(std::string("bundled_") + GetParam() + ".out");
  // Removing an earlier run's file keeps a program that writes nothing from passing on stale
  // output.
  std::remove(outPath.c_str());
  // The tag names the capture files, so each scenario's streams land in files of their own.
  const ProgramRun run =
      runSim({"-o", outPath, scenarioPath}, std::string("bundled_") + GetParam());
  ASSERT_EQ(run.status, 0) << run.err;
  // With -o the rows go to the file, and standard output stays empty.
  EXPECT_EQ(run.out, "");

  kp::Scenario scenario;
  std::string error;
  ASSERT_TRUE(kp::readScenarioFile(scenarioPath, scenario, error)) << error;
  // The reference comes from reading the same file with the program's reader, expanding its rows
  // into single steps and calling the model directly. The printed values must equal these exactly
  // after strtod, so the writer has to print each double in a form that reads back to the same
  // value.
  const std::vector<kp::StepOutputs> expected = directRun(expandScenario(scenario));

  std::string header;
  const auto rows = parseOutput(readText(outPath), header);
  EXPECT_EQ(header, kp::kOutputHeader);
  // There is one output row per simulated step.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 6u) << "row " << i + 1;
    // The first column numbers the steps from 1.
    EXPECT_EQ(rows[i][0], static_cast<double>(i + 1));
    for (int p = 0; p < 5; ++p) {
      // ASSERT stops at the first differing value, so a divergence reports one step and output
      // index rather than every later row.
      ASSERT_EQ(rows[i][p + 1], expected[i].values[p]) << "step " << i + 1 << " output " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BundledScenario,
                         ::testing::Values("startup_voltage_dip.csv", "reactive_modes.csv"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // gtest parameter names may not hold a dot, so the name is the file
                           // name up to its first one: "startup_voltage_dip.csv" becomes
                           // "startup_voltage_dip".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// The inverter that the benchmarks and the block's tests take for the bundled
// example's (harness/example_inverter.h) is the one its reset commands give
// the model.
TEST(BundledExample, ResetsWithTheHarnessExampleInverter) {
  kp::Scenario scenario;
  std::string error;
  ASSERT_TRUE(kp::readScenarioFile(std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv",
                                   scenario, error))
      << error;
  // The harness array is copied into a vector, so each reset row's specification compares as a
  // whole and a failure prints both.
  const std::vector<double> example(std::begin(example_inverter::kSpecification),
                                    std::end(example_inverter::kSpecification));
  // Resets are counted so the test cannot pass vacuously on a file whose command cell is never 0.
  int resets = 0;
  for (const kp::ScenarioRow& row : scenario.rows) {
    if (row.inputs.settings[0] != 0.0) continue;  // the specification is read on reset only
    ++resets;
    const std::vector<double> specification(std::begin(row.inputs.specification),
                                            std::end(row.inputs.specification));
    // row.line is the reset row's line in the scenario file, which points to the row that differs.
    EXPECT_EQ(specification, example) << "line " << row.line;
  }
  EXPECT_GT(resets, 0);
}

TEST(KelvaraSim, WritesToStandardOutputByDefault) {
  // Without -o the program writes the header and the rows to standard output.
  const ProgramRun run =
      runSim({std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv"}, "stdout");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string header;
  kp::Scenario scenario;
  std::string error;
  ASSERT_TRUE(kp::readScenarioFile(std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv",
                                   scenario, error));
  // totalSteps adds up every row's steps, so each simulated step must print exactly one row.
  EXPECT_EQ(parseOutput(run.out, header).size(), scenario.totalSteps());
  EXPECT_EQ(header, kp::kOutputHeader);
}

struct BadScenario {
  const char* name;
  // The text written as the scenario file.
  std::string text;
  // Expected in standard error right after the file's path and a colon; it starts with the
  // scenario file's line number.
  std::string message;
};
void PrintTo(const BadScenario& c, std::ostream* os) {
  *os << c.name;
}

// A header of steps followed by the reader's input columns in order, leaving out the one named
// `dropped`; it is called with a name to build a header that lacks that column.
std::string columns(const std::string& dropped = "") {
  std::string text = "steps";
  for (const std::string& name : kp::scenarioInputColumns()) {
    if (name == dropped) continue;
    text += ',';
    text += name;
  }
  return text + "\n";
}

// A data row holds the steps cell and the command cell, then zeros until `count` cells follow the
// steps cell. The default 31 gives one cell per input column, so values("1") gives "1,1" and
// thirty ",0". A header with one column dropped needs count 30.
std::string values(const std::string& steps, const std::string& command = "1", int count = 31) {
  std::string text = steps;
  text += ',';
  text += command;
  // The loop starts at 1 because the command cell is the first of the `count` cells.
  for (int i = 1; i < count; ++i) text += ",0";
  text += '\n';
  return text;
}

class BadScenarioFile : public ::testing::TestWithParam<BadScenario> {};

TEST_P(BadScenarioFile, FailsWithTheLineAndColumnAndSimulatesNothing) {
  const BadScenario& c = GetParam();
  const std::string scenarioPath = workPath(std::string(c.name) + ".csv");
  const std::string outPath = workPath(std::string(c.name) + ".out");
  writeText(scenarioPath, c.text);
  std::remove(outPath.c_str());

  const ProgramRun run = runSim({"-o", outPath, scenarioPath}, c.name);
  // Status 2 marks a scenario the program rejects before simulating, the same code as for bad
  // command lines and unopenable files; failures of the module or during the steps give 1.
  EXPECT_EQ(run.status, 2);
  // The message must hold the path, a colon and the expected text, which begins with the scenario
  // file's line number.
  EXPECT_NE(run.err.find(scenarioPath + ":" + c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  // readText gives "" both for an empty file and for one that could not be opened, so the next
  // check tells these apart by requiring that no file exists.
  EXPECT_EQ(readText(outPath), "");  // not even a header was written
  EXPECT_FALSE(std::ifstream(outPath).good());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenarioFile,
    ::testing::Values(BadScenario{"MissingColumn", columns("activePower") + values("1", "1", 30),
                                  "1: missing column \"activePower\""},
                      BadScenario{"BadNumber", columns() + values("1") + values("1", "one"),
                                  "3: column 2 (\"command\"): bad number \"one\""},
                      BadScenario{"EmptyFirstRowCell", columns() + values("1", ""),
                                  "2: column 2 (\"command\"): empty cell in the first row"},
                      BadScenario{"ZeroSteps", columns() + values("0"),
                                  "2: column 1 (\"steps\"): \"0\" is not a positive integer"},
                      BadScenario{"NoSteps", std::string("# header only\n").append(columns()),
                                  "2: no data rows"}),
    [](const ::testing::TestParamInfo<BadScenario>& info) { return info.param.name; });

// A data row that gives the named cells and leaves every other cell empty
// (repeating the row above).
std::string changes(const std::string& steps,
                    const std::vector<std::pair<std::string, std::string>>& cells) {
  // Each input column gets a comma and, if `cells` names it, that value; the rest stay empty. A
  // pair whose name matches no input column adds nothing.
  std::string text = steps;
  for (const std::string& name : kp::scenarioInputColumns()) {
    text += ',';
    for (const auto& [column, value] : cells) {
      if (column == name) text += value;
    }
  }
  return text + "\n";
}

// Reset, configure, a start-up and a voltage dip; step 48, inside the dip,
// carries `trigger` in the input the stopping module watches, and 20 steps
// follow it.
constexpr std::size_t kTriggerStep = 48;
std::string runWithTrigger(const std::string& trigger) {
  // The rows give 1 reset step, 1 configure step, 30 run steps, 15 dip steps, the 1 trigger step
  // and 20 more: 1 + 1 + 30 + 15 + 1 = 48 is kTriggerStep, and there are 68 steps in all. The
  // first row fills all 32 cells. The last row puts the watched input back to 0, so with trigger
  // "0" both closing rows are alike.
  return columns() +
         "1,0,0,1000,0,0,10,2000,200000,100,10000,40000,30000,0,1000,800,0,2300,50000,0,100000,"
         "2300,2300,2300,50000,2300,2300,0,0,0,0,0\n" +
         changes("1", {{"command", "2"}}) +
         changes("30", {{"command", "1"}, {"activePower", "5000"}}) +
         changes("15", {{"phaseVoltages[0]", "1150"},
                        {"phaseVoltages[1]", "1150"},
                        {"phaseVoltages[2]", "1150"},
                        {"positiveSequenceVoltage[0]", "1150"},
                        {"positiveSequenceVoltage[1]", "1150"},
                        {"activePower", "2500"}}) +
         changes("1", {{"positiveSequenceVoltage[2]", trigger}}) +
         changes("20", {{"positiveSequenceVoltage[2]", "0"}});
}

// The first `count` lines of `text`.
std::string firstLines(const std::string& text, std::size_t count) {
  // end moves past the count-th newline. When the text has fewer lines, end becomes npos and
  // substr returns the whole text; count 0 returns "".
  std::size_t end = 0;
  for (std::size_t i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return text.substr(0, end);
}

struct MidRunStop {
  const char* name;
  // Written into the watched cell of the trigger step.
  double trigger;
  std::string reason;  // after "mdlOutputs: "
};
void PrintTo(const MidRunStop& c, std::ostream* os) {
  *os << c.name;
}

class StopDuringTheSteps : public ::testing::TestWithParam<MidRunStop> {};

// The block stops at the trigger step: the run fails naming that step and the
// reason, and the outputs end with the row of the step before it, as the real
// block computed it, on standard output and in the -o file alike.
TEST_P(StopDuringTheSteps, EndsTheOutputsWithTheLastCompletedStep) {
  const MidRunStop& c = GetParam();
  const std::string tag = std::string("stop_") + c.name;
  const std::string referencePath = workPath(tag + "_reference.csv");
  const std::string scenarioPath = workPath(tag + ".csv");
  const std::string outPath = workPath(tag + ".out");
  writeText(referencePath, runWithTrigger("0"));
  // The trigger goes into the cell with the stream's default formatting.
  std::ostringstream trigger;
  trigger << c.trigger;
  writeText(scenarioPath, runWithTrigger(trigger.str()));

  // Without --module and with trigger 0, this run must finish every step, giving the rows the real
  // block computes for the same inputs.
  const ProgramRun reference = runSim({referencePath}, tag + "_reference");
  ASSERT_EQ(reference.status, 0) << reference.err;
  std::string header;
  // 68 rows means every step of the file ran.
  ASSERT_EQ(parseOutput(reference.out, header).size(), kTriggerStep + 20);
  const std::string completed = firstLines(reference.out, kTriggerStep);  // header, 47 rows
  // The message names the trigger step and the reason after "mdlOutputs: ", and it must match byte
  // for byte with one closing newline.
  const std::string message = "kelvara-sim: the simulation stopped at step " +
                              std::to_string(kTriggerStep) + ": mdlOutputs: " + c.reason + "\n";

  // Status 1 marks a stop during the steps. Standard output must hold exactly the header and the
  // 47 rows finished before the trigger step.
  const ProgramRun onStdout = runSim({"--module", KELVARA_STOPPING_MODULE, scenarioPath}, tag);
  EXPECT_EQ(onStdout.status, 1);
  EXPECT_EQ(onStdout.err, message);
  EXPECT_EQ(onStdout.out, completed);

  // Removed so that only this run's file is read.
  std::remove(outPath.c_str());
  const ProgramRun toFile =
      runSim({"--module", KELVARA_STOPPING_MODULE, "-o", outPath, scenarioPath}, tag + "_file");
  EXPECT_EQ(toFile.status, 1);
  EXPECT_EQ(toFile.err, message);
  EXPECT_EQ(toFile.out, "");
  // The file holds the same completed rows even though the run failed.
  EXPECT_EQ(readText(outPath), completed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopDuringTheSteps,
    ::testing::Values(MidRunStop{"BlockError", kStopWithErrorStatus, kStopErrorStatus},
                      MidRunStop{"HostError", kStopWithHostError,
                                 "host error: outputSignal: output port 5 outside the 5 declared"}),
    [](const ::testing::TestParamInfo<MidRunStop>& info) { return info.param.name; });

TEST(KelvaraSim, NamesAScenarioFileItCannotOpenAndWhy) {
  const struct {
    const char* tag;
    std::string path;
    std::string reason;
  } cases[] = {
      {"missing_scenario", workPath("no_such_scenario.csv"), std::strerror(ENOENT)},
      {"directory_scenario", KELVARA_TEST_WORK_DIR, "a directory, not a regular file"},
  };
  // A missing path reports the C library's text for ENOENT, and a directory gets a fixed reason of
  // its own. Both exit with 2 and print nothing on standard output.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const ProgramRun run = runSim({c.path}, c.tag);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "kelvara-sim: " + c.path + ": cannot open the scenario file: " + c.reason + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// The column names that the help's list of required columns gives, in its
// order: the list's lines without its headings (the lines ending in ':') and
// without the units in parentheses, split at commas and blanks.
std::vector<std::string> listedColumns(const std::string& list) {
  // Worked on a list line "  a, b (x, y), c": the parenthesised part is dropped together with its
  // comma, the other commas become blanks, and the words are a, b and c. A line counts as a
  // heading only if ':' is its very last character.
  std::istringstream lines(list);
  std::string names;
  std::string line;
  while (std::getline(lines, line)) {
    // Testing for an empty line first keeps back() off it; an empty line adds just a blank.
    if (line.empty() || line.back() != ':') names += line + ' ';
  }
  std::string outsideParentheses;
  // depth counts open parentheses, so nested ones are dropped whole and text resumes only after
  // the matching close.
  int depth = 0;
  for (const char c : names) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0) {
      // Commas become blanks so the word extraction below splits at both.
      outsideParentheses += c == ',' ? ' ' : c;
    }
  }
  std::vector<std::string> columns;
  std::istringstream words(outsideParentheses);
  std::string word;
  while (words >> word) columns.push_back(word);
  return columns;
}

// Seventeen significant digits in the default format print a double so that it reads back
// unchanged, and an integral value prints without a decimal point: 3 prints as "3".
std::string modelNumber(double value) {
  std::ostringstream text;
  text << std::setprecision(17) << value;
  return text.str();
}
std::string commandCode(StepCommand command) {
  // The enumerator's number as decimal text, the form the help is expected to show.
  return std::to_string(static_cast<int>(command));
}
std::string reactiveModeNumber(ReactivePowerMode mode) {
  return std::to_string(static_cast<uint32_t>(mode));
}

// The help explains the format with the reader's, the writer's and the
// model's own facts: exactly the reader's input columns in its order, the
// largest steps value, the output header as one line, and the command codes,
// the reactive modes and the preset's calculation mode that the model
// compares the settings with.
TEST(KelvaraSim, HelpExplainsTheFormat) {
  const ProgramRun run = runSim({"--help"}, "help");
  EXPECT_EQ(run.status, 0);
  // The column list is the text from "Required columns" up to "A cell holds".
  const std::size_t listStart = run.out.find("Required columns");
  const std::size_t listEnd = run.out.find("A cell holds");
  ASSERT_NE(listStart, std::string::npos);
  ASSERT_NE(listEnd, std::string::npos);
  // This keeps listEnd - listStart from wrapping around as an unsigned size below.
  ASSERT_LT(listStart, listEnd);
  // Equal vectors mean the same names in the reader's order, with none missing or extra.
  EXPECT_EQ(listedColumns(run.out.substr(listStart, listEnd - listStart)),
            kp::scenarioInputColumns());
  // Each fact must appear somewhere in the help. The output header must stand on a line of its own
  // indented by two blanks, and the mode range runs from CosPhiOne's number to TanPhiOverU's.
  const std::string facts[] = {
      "\n  " + std::string(kp::kOutputHeader) + "\n",
      "from 1 to " + std::to_string(kp::kMaxStepsPerRow) + ";",
      "command (" + commandCode(StepCommand::Reset) + " reset, " +
          commandCode(StepCommand::Configure) + " configure, " + commandCode(StepCommand::Run) +
          " run)",
      "reactivePowerMode (" + reactiveModeNumber(ReactivePowerMode::CosPhiOne) + ".." +
          reactiveModeNumber(ReactivePowerMode::TanPhiOverU) + ")",
      "frtCalculationMode (" + modelNumber(kFrtPresetMode) + " = preset)",
      "steps",
      "strtod",
      "-o FILE",
      "--module",
  };
  for (const std::string& text : facts) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

TEST(KelvaraSim, RefusesAModuleWithAnotherName) {
  const std::string scenario = std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv";
  const std::string outPath = workPath("wrong_name.out");
  std::remove(outPath.c_str());
  // A --name other than the module's own makes the program refuse with status 1 and an error
  // giving the expected name, before any output file is created.
  const ProgramRun run =
      runSim({"--name", "KelvaraInverter_SFunction7", "-o", outPath, scenario}, "wrong_name");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("expected \"KelvaraInverter_SFunction7\""), std::string::npos) << run.err;
  EXPECT_FALSE(std::ifstream(outPath).good());
}

TEST(KelvaraSim, ReportsAModuleThatCannotBeLoaded) {
  const std::string scenario = std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv";
  // A module path that does not exist stops the program with status 1 before any row reaches
  // standard output.
  const ProgramRun run = runSim({"--module", workPath("absent.mexa64"), scenario}, "absent_module");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot load module"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(KelvaraSim, RejectsBadCommandLines) {
  // Each of these exits with 2: no arguments, an unknown option, two scenario files, -o with no
  // value after it, and a scenario file that does not exist.
  EXPECT_EQ(runSim({}, "no_args").status, 2);
  EXPECT_EQ(runSim({"--bogus", "x.csv"}, "bogus").status, 2);
  EXPECT_EQ(runSim({"a.csv", "b.csv"}, "two_files").status, 2);
  EXPECT_EQ(runSim({"x.csv", "-o"}, "o_without_value").status, 2);
  EXPECT_EQ(runSim({workPath("does_not_exist.csv")}, "missing_file").status, 2);
}

}  // namespace
