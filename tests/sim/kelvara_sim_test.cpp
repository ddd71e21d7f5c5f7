// kelvara-sim as a program: its outputs equal direct calls of the model step
// for step; bad scenario files fail with a clear message and simulate nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/scenario_steps.h"
#include "platform/sim/output_writer.h"
#include "platform/sim/scenario.h"
#include "sim/run_program.h"

namespace {

// Output rows as the program printed them: step, then five values.
std::vector<std::vector<double>> parseOutput(const std::string& text, std::string& header) {
  std::istringstream lines(text);
  std::getline(lines, header);
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<double> values;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) values.push_back(std::strtod(cell.c_str(), nullptr));
    rows.push_back(values);
  }
  return rows;
}

class BundledScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(BundledScenario, OutputsEqualDirectModelCallsStepForStep) {
  const std::string scenarioPath = std::string(KELVARA_SCENARIO_DIR) + "/" + GetParam();
  const std::string outPath = workPath(std::string("bundled_") + GetParam() + ".out");
  std::remove(outPath.c_str());
  const ProgramRun run =
      runSim({"-o", outPath, scenarioPath}, std::string("bundled_") + GetParam());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");

  kp::Scenario scenario;
  std::string error;
  ASSERT_TRUE(kp::readScenarioFile(scenarioPath, scenario, error)) << error;
  const std::vector<kp::StepOutputs> expected = directRun(expandScenario(scenario));

  std::string header;
  const auto rows = parseOutput(readText(outPath), header);
  EXPECT_EQ(header, kp::kOutputHeader);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 6u) << "row " << i + 1;
    EXPECT_EQ(rows[i][0], static_cast<double>(i + 1));
    for (int p = 0; p < 5; ++p) {
      ASSERT_EQ(rows[i][p + 1], expected[i].values[p]) << "step " << i + 1 << " output " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BundledScenario,
                         ::testing::Values("startup_voltage_dip.csv", "reactive_modes.csv"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(KelvaraSim, WritesToStandardOutputByDefault) {
  const ProgramRun run =
      runSim({std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv"}, "stdout");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string header;
  kp::Scenario scenario;
  std::string error;
  ASSERT_TRUE(kp::readScenarioFile(std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv",
                                   scenario, error));
  EXPECT_EQ(parseOutput(run.out, header).size(), scenario.totalSteps());
  EXPECT_EQ(header, kp::kOutputHeader);
}

struct BadScenario {
  const char* name;
  std::string text;
  std::string message;
};
void PrintTo(const BadScenario& c, std::ostream* os) {
  *os << c.name;
}

std::string columns(const std::string& dropped = "") {
  std::string text = "steps";
  for (const std::string& name : kp::scenarioInputColumns()) {
    if (name == dropped) continue;
    text += ',';
    text += name;
  }
  return text + "\n";
}

std::string values(const std::string& steps, const std::string& command = "1", int count = 31) {
  std::string text = steps;
  text += ',';
  text += command;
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
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(scenarioPath + ":" + c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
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
                                  "2: column 2 (command): empty cell in the first row"},
                      BadScenario{"ZeroSteps", columns() + values("0"),
                                  "2: column 1 (steps): \"0\" is not a positive integer"},
                      BadScenario{"NoSteps", std::string("# header only\n").append(columns()),
                                  "2: no data rows"}),
    [](const ::testing::TestParamInfo<BadScenario>& info) { return info.param.name; });

TEST(KelvaraSim, HelpExplainsTheFormat) {
  const ProgramRun run = runSim({"--help"}, "help");
  EXPECT_EQ(run.status, 0);
  for (const char* text : {"steps", "positiveSequenceVoltage[0]", "strtod", "-o FILE",
                           "negSeqCurrentSetpointB", "--module"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

TEST(KelvaraSim, RefusesAModuleWithAnotherName) {
  const std::string scenario = std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv";
  const std::string outPath = workPath("wrong_name.out");
  std::remove(outPath.c_str());
  const ProgramRun run =
      runSim({"--name", "KelvaraInverter_SFunction7", "-o", outPath, scenario}, "wrong_name");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("expected \"KelvaraInverter_SFunction7\""), std::string::npos) << run.err;
  EXPECT_FALSE(std::ifstream(outPath).good());
}

TEST(KelvaraSim, ReportsAModuleThatCannotBeLoaded) {
  const std::string scenario = std::string(KELVARA_SCENARIO_DIR) + "/startup_voltage_dip.csv";
  const ProgramRun run = runSim({"--module", workPath("absent.mexa64"), scenario}, "absent_module");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot load module"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(KelvaraSim, RejectsBadCommandLines) {
  EXPECT_EQ(runSim({}, "no_args").status, 2);
  EXPECT_EQ(runSim({"--bogus", "x.csv"}, "bogus").status, 2);
  EXPECT_EQ(runSim({"a.csv", "b.csv"}, "two_files").status, 2);
  EXPECT_EQ(runSim({"x.csv", "-o"}, "o_without_value").status, 2);
  EXPECT_EQ(runSim({workPath("does_not_exist.csv")}, "missing_file").status, 2);
}

}  // namespace
