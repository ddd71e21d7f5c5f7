// The scenario reader: the format's rules on good files, and errors that name
// the line and the column.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/sim/scenario.h"
#include "sim/run_program.h"

namespace {

// A header of all input columns in their listed order, and a row of values.
std::string header(const std::string& extra = "") {
  // `extra` becomes column 1, ahead of the listed columns. header("voltage") adds an unknown
  // column 1, header("command") names command in columns 1 and 2, and header("steps") puts steps
  // first.
  std::string text = extra;
  for (const std::string& name : kp::scenarioInputColumns()) {
    if (!text.empty()) text += ',';
    text += name;
  }
  return text + "\n";
}

// Values 1, 2, 3, ... for the input columns, after the optional leading cells.
std::string row(const std::string& lead = "", int first = 1) {
  // With the defaults the cells are 1 to 31, so each column's value is its position. `lead` goes
  // in front as an extra cell and shifts every input one column to the right.
  std::string text = lead;
  for (std::size_t i = 0; i < kp::scenarioInputColumns().size(); ++i) {
    if (!text.empty()) text += ',';
    text += std::to_string(first + static_cast<int>(i));
  }
  return text + "\n";
}

TEST(ScenarioReader, MapsEveryColumnToItsInput) {
  kp::Scenario scenario;
  std::string error;
  // The second argument names the source in error messages, in place of a path.
  ASSERT_TRUE(kp::parseScenario(header() + row(), "s.csv", scenario, error)) << error;
  ASSERT_EQ(scenario.rows.size(), 1u);
  const kp::StepInputs& in = scenario.rows[0].inputs;
  // Column k (1-based) of the listed order holds the value k.
  EXPECT_EQ(in.settings[0], 1);        // command
  // Columns 1 to 9 are the settings and 10 to 19 the specification. Column 20 is the power
  // set-point, 21 to 23 the phase voltages, 24 the grid frequency, 25 to 27 and 28 to 30 the
  // sequence voltages, and 31 the active power.
  EXPECT_EQ(in.settings[8], 9);        // reactiveTimeConstant
  EXPECT_EQ(in.specification[0], 10);  // ratedPower
  EXPECT_EQ(in.specification[9], 19);  // auxiliaryValue
  EXPECT_EQ(in.powerSetpoint[0], 20);
  EXPECT_EQ(in.phaseVoltages[2], 23);
  EXPECT_EQ(in.gridFrequency[0], 24);
  EXPECT_EQ(in.positiveSequenceVoltage[0], 25);
  EXPECT_EQ(in.negativeSequenceVoltage[2], 30);
  EXPECT_EQ(in.activePower[0], 31);
  // Each element of each input, the double ports' through the host's own
  // port arrays, holds its own column's value: every element has one column.
  double column = 0;
  // One running counter over all inputs shows that the columns fill them contiguously in this
  // order.
  for (const double value : in.settings) EXPECT_EQ(value, ++column);
  for (const double value : in.specification) EXPECT_EQ(value, ++column);
  for (int32_t p = 0; p < kDoubleInputPortCount; ++p) {
    // Ports are addressed from kFirstDoubleInputPort, with kDoubleInputWidths elements each.
    const double* values = in.doublePort(kFirstDoubleInputPort + p);
    for (int32_t e = 0; e < kDoubleInputWidths[p]; ++e) {
      EXPECT_EQ(values[e], ++column) << kp::kDoubleInputNames[p] << " element " << e;
    }
  }
  // The counter ends at the column count, so every column fills exactly one element.
  EXPECT_EQ(column, static_cast<double>(kp::scenarioInputColumns().size()));
  // Without a steps column, each row lasts one step.
  EXPECT_EQ(scenario.rows[0].steps, 1u);
}

TEST(ScenarioReader, ColumnsInAnyOrderWithCommentsBlankLinesAndRepeats) {
  // Reversed column order, steps last; CRLF line ends and blanks around cells.
  std::string names;
  const auto& columns = kp::scenarioInputColumns();
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
    names += *it;
    names += ',';
  }
  std::string text = "# a comment\n\n  # indented comment\r\n";
  text += names;
  text += "steps\r\n";
  std::string first;
  // Blanks around each cell are allowed: " 5 " reads as 5.
  for (std::size_t i = 0; i < columns.size(); ++i) first += " 5 ,";
  text += first + "3\r\n";
  // Second row: empty cells repeat, except the last input column (command).
  std::string second;
  // Thirty empty cells, then "1" for command, the last input column in reversed order, then an
  // empty steps cell.
  for (std::size_t i = 0; i + 1 < columns.size(); ++i) second += ",";
  // The trailing blank line adds no row.
  text += second + "1,\n\n";

  kp::Scenario scenario;
  std::string error;
  ASSERT_TRUE(kp::parseScenario(text, "s.csv", scenario, error)) << error;
  ASSERT_EQ(scenario.rows.size(), 2u);
  EXPECT_EQ(scenario.rows[0].steps, 3u);
  EXPECT_EQ(scenario.rows[0].line, 5);
  EXPECT_EQ(scenario.rows[1].steps, 3u);  // repeated from the row above
  EXPECT_EQ(scenario.rows[1].line, 6);
  EXPECT_EQ(scenario.rows[1].inputs.settings[0], 1);
  EXPECT_EQ(scenario.rows[1].inputs.activePower[0], 5);
  // Each of the two rows contributes 3 steps.
  EXPECT_EQ(scenario.totalSteps(), 6u);
}

TEST(ScenarioReader, NumbersAreReadAsStrtodReadsThem) {
  std::string text = header();
  // These fill the first six columns, settings 0 to 5 in the listed order; 0x10 is hexadecimal 16.
  std::string cells = "nan,-inf,1e3,0x10,-0.5,+7";
  // The remaining columns get 0, starting after the six cells given.
  for (std::size_t i = 6; i < kp::scenarioInputColumns().size(); ++i) cells += ",0";
  kp::Scenario scenario;
  std::string error;
  ASSERT_TRUE(kp::parseScenario(text + cells + "\n", "s.csv", scenario, error)) << error;
  const double* s = scenario.rows[0].inputs.settings;
  EXPECT_TRUE(std::isnan(s[0]));
  EXPECT_EQ(s[1], -INFINITY);
  EXPECT_EQ(s[2], 1000.0);
  EXPECT_EQ(s[3], 16.0);
  EXPECT_EQ(s[4], -0.5);
  EXPECT_EQ(s[5], 7.0);
}

struct BadFile {
  const char* name;
  std::string text;
  std::string message;  // expected in the error, after "bad.csv:"
};
void PrintTo(const BadFile& c, std::ostream* os) {
  *os << c.name;
}

class ScenarioErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(ScenarioErrors, NameTheLineAndTheColumn) {
  const BadFile& c = GetParam();
  kp::Scenario scenario;
  std::string error;
  EXPECT_FALSE(kp::parseScenario(c.text, "bad.csv", scenario, error));
  // rfind from position 0 matches only at the start, so the error must begin with the given name.
  EXPECT_EQ(error.rfind("bad.csv:", 0), 0u) << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
  // A failed parse leaves no rows behind.
  EXPECT_TRUE(scenario.rows.empty());
}

// The full header without one column, for the missing-column case.
std::string withoutColumn(const std::string& dropped) {
  std::string text;
  for (const std::string& name : kp::scenarioInputColumns()) {
    if (name == dropped) continue;
    if (!text.empty()) text += ',';
    text += name;
  }
  return text + "\n";
}

// Column 24 is gridFrequency, column 1 command; a leading steps column shifts by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioErrors,
    ::testing::Values(
        BadFile{"MissingColumn",
                std::string("# c\n").append(withoutColumn("gridFrequency")).append(row()),
                "bad.csv:2: missing column \"gridFrequency\""},
        BadFile{"UnknownColumn", header("voltage") + row("1"),
                "bad.csv:1: column 1 (\"voltage\"): unknown column"},
        BadFile{"ColumnTwice", header("command") + row("1"),
                "bad.csv:1: column 2 (\"command\"): column given twice"},
        BadFile{"BadNumber",
                header() + row() + "\n" + row().replace(row().find(",24,"), 4, ",5o000,"),
                "bad.csv:4: column 24 (\"gridFrequency\"): bad number \"5o000\""},
        BadFile{"NumberWithTrailingText", header() + row().replace(0, 1, "1 V"),
                "bad.csv:2: column 1 (\"command\"): bad number \"1 V\""},
        BadFile{"EmptyCellInFirstRow", header() + row().replace(0, 1, ""),
                "bad.csv:2: column 1 (\"command\"): empty cell in the first row"},
        BadFile{"ZeroSteps", header("steps") + row("0"),
                "bad.csv:2: column 1 (\"steps\"): \"0\" is not a positive integer"},
        BadFile{"FractionalSteps", header("steps") + row("1") + row("2.5"),
                "bad.csv:3: column 1 (\"steps\"): \"2.5\" is not a positive integer"},
        BadFile{"NegativeSteps", header("steps") + row("-4"),
                "bad.csv:2: column 1 (\"steps\"): \"-4\" is not a positive integer"},
        BadFile{"NaNSteps", header("steps") + row("nan"),
                "bad.csv:2: column 1 (\"steps\"): \"nan\" is not a positive integer"},
        BadFile{"MissingCell", header() + "1,2,3\n",
                "bad.csv:2: column 4 (\"fixedReactivePowerRel\"): missing cell"},
        BadFile{"ExtraCell", header() + row("9"), "bad.csv:2: column 32: more cells"},
        BadFile{"NoDataRows", std::string("# only\n").append(header()).append("# nothing\n"),
                "bad.csv:3: no data rows"},
        BadFile{"EmptyFile", "", "bad.csv:1: no header row"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

struct UnopenedFile {
  const char* name;
  std::string path;
  std::string reason;  // after "<path>: cannot open the scenario file: "
};
void PrintTo(const UnopenedFile& c, std::ostream* os) {
  *os << c.name;
}

class ScenarioFileNotOpened : public ::testing::TestWithParam<UnopenedFile> {};

TEST_P(ScenarioFileNotOpened, GivesTheFileAndTheReason) {
  const UnopenedFile& c = GetParam();
  kp::Scenario scenario;
  scenario.rows.resize(1);  // an earlier read's rows do not survive
  std::string error;
  EXPECT_FALSE(kp::readScenarioFile(c.path, scenario, error));
  EXPECT_EQ(error, c.path + ": cannot open the scenario file: " + c.reason);
  EXPECT_TRUE(scenario.rows.empty());
}

// A missing path gives the C library's text for ENOENT, and a directory gets a fixed reason of its
// own.
INSTANTIATE_TEST_SUITE_P(Cases, ScenarioFileNotOpened,
                         ::testing::Values(UnopenedFile{"Missing", workPath("no_such_scenario.csv"),
                                                        std::strerror(ENOENT)},
                                           UnopenedFile{"Directory", KELVARA_TEST_WORK_DIR,
                                                        "a directory, not a regular file"}),
                         [](const ::testing::TestParamInfo<UnopenedFile>& info) {
                           return info.param.name;
                         });

TEST(ScenarioFileNotOpened, WithoutReadPermissionSaysSo) {
  namespace fs = std::filesystem;
  const std::string path = workPath("unreadable.csv");
  std::error_code ignored;
  // Any file left from an earlier run is removed; errors go into `ignored`, so a missing file
  // throws nothing.
  fs::remove(path, ignored);
  writeText(path, header() + row());
  // This replaces all permissions with owner write alone, so the owner can no longer read the
  // file.
  fs::permissions(path, fs::perms::owner_write, ignored);
  // If this fopen succeeds, the refusal cannot happen for this user, so the test removes its file
  // and skips.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe != nullptr) {
    std::fclose(probe);
    fs::remove(path, ignored);
    GTEST_SKIP() << "this user reads a file without read permission (root, or a system without "
                    "POSIX permissions): the refusal cannot be produced here";
  }
  kp::Scenario scenario;
  std::string error;
  EXPECT_FALSE(kp::readScenarioFile(path, scenario, error));
  // The reason is the C library's text for EACCES.
  EXPECT_EQ(error, path + ": cannot open the scenario file: " + std::strerror(EACCES));
  // Removed so that later runs start without the file.
  fs::remove(path, ignored);
}

}  // namespace
