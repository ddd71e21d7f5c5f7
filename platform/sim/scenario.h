// Scenario files of the simulation host: CSV with one header row, '#' comment
// lines and blank lines ignored; each data row gives the block's inputs for
// `steps` consecutive simulation steps (column optional, default 1). An empty
// cell repeats the value of the row above.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/step_inputs.h"

namespace kp {

struct ScenarioRow {
  StepInputs inputs;
  uint32_t steps = 1;
  int32_t line = 0;  // 1-based line of the file
};

struct Scenario {
  std::vector<ScenarioRow> rows;
  uint64_t totalSteps() const;
};

// The input columns, all required, in the order a header may list them.
const std::vector<std::string>& scenarioInputColumns();
constexpr const char* kStepsColumn = "steps";
constexpr uint32_t kMaxStepsPerRow = 2147483647u;

// Reads a scenario; false with a message naming the source, the line and the
// column of the first error (then `out` holds no rows).
bool parseScenario(const std::string& text, const std::string& source, Scenario& out,
                   std::string& error);
// The same for a file; a file that cannot be opened or read gives the system's
// reason after its name, a directory says that it is not a regular file.
bool readScenarioFile(const std::string& path, Scenario& out, std::string& error);

}  // namespace kp
