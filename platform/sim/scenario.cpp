#include "platform/sim/scenario.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "src/control/bus_elements.h"

namespace kp {

namespace {

// An input column: the name a header gives it and the value it sets, element
// `element` of the block's input port `port` (a bus element or a double).
struct InputColumn {
  std::string name;
  int32_t port;
  int32_t element;
};

// The input columns, each a slot of the header: first the settings' elements,
// then the specification's, both by their names in element order
// (bus_elements.h), then the double input ports' elements, port by port, as
// wide as the ports are (block_ports.h): a port of width 1 by its name, a
// wider one as name[0], name[1], ... (step_inputs.h).
const std::vector<InputColumn>& inputColumns() {
  static const std::vector<InputColumn> columns = [] {
    std::vector<InputColumn> list;
    for (int32_t e = 0; e < kSettingsElementCount; ++e) {
      list.push_back({bus_elements::kSettingsNames[e], kSettingsPort, e});
    }
    for (int32_t e = 0; e < kSpecificationElementCount; ++e) {
      list.push_back({bus_elements::kSpecificationNames[e], kSpecificationPort, e});
    }
    for (int32_t p = 0; p < kDoubleInputPortCount; ++p) {
      const int32_t width = kDoubleInputWidths[p];
      for (int32_t e = 0; e < width; ++e) {
        std::string name = kDoubleInputNames[p];
        if (width > 1) name += "[" + std::to_string(e) + "]";
        list.push_back({name, kFirstDoubleInputPort + p, e});
      }
    }
    return list;
  }();
  return columns;
}

constexpr int32_t kInputColumnCount =
    kSettingsElementCount + kSpecificationElementCount + kDoubleInputElementCount;

const std::string& columnName(int32_t slot) {
  return inputColumns()[static_cast<std::size_t>(slot)].name;
}

double* columnValue(StepInputs& in, int32_t slot) {
  const InputColumn& column = inputColumns()[static_cast<std::size_t>(slot)];
  double* values = nullptr;
  if (column.port == kSettingsPort) {
    values = in.settings;
  } else if (column.port == kSpecificationPort) {
    values = in.specification;
  } else {
    values = in.doublePort(column.port);
  }
  return &values[column.element];
}

constexpr int32_t kStepsSlot = kInputColumnCount;  // header slot of the steps column
constexpr int32_t kUnknownSlot = -1;

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> splitCells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    cells.push_back(trim(line.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return cells;
}

bool ignoredLine(const std::string& line) {
  const std::string text = trim(line);
  return text.empty() || text[0] == '#';
}

// The whole cell must be one number as strtod reads it.
bool readNumber(const std::string& cell, double& value) {
  if (cell.empty()) return false;
  char* end = nullptr;
  value = std::strtod(cell.c_str(), &end);
  return end == cell.c_str() + cell.size();
}

bool readSteps(double value, uint32_t& steps) {
  if (!(value >= 1.0 && value <= static_cast<double>(kMaxStepsPerRow)) ||
      value != std::trunc(value)) {
    return false;
  }
  steps = static_cast<uint32_t>(value);
  return true;
}

class Reader {
 public:
  Reader(const std::string& source, std::string& error) : source_(source), error_(error) {}

  bool fail(int32_t line, const std::string& message) {
    error_ = source_ + ":" + std::to_string(line) + ": " + message;
    return false;
  }
  // A message about one column: its number and its name from the header, quoted.
  bool failAt(int32_t line, std::size_t column, const std::string& name,
              const std::string& message) {
    return fail(line, "column " + std::to_string(column + 1) + " (\"" + name + "\"): " + message);
  }

  bool readHeader(int32_t line, const std::string& text) {
    const std::vector<std::string> names = splitCells(text);
    std::vector<bool> seen(static_cast<std::size_t>(kInputColumnCount) + 1, false);
    for (std::size_t c = 0; c < names.size(); ++c) {
      int32_t slot = kUnknownSlot;
      for (int32_t i = 0; i < kInputColumnCount; ++i) {
        if (names[c] == columnName(i)) slot = i;
      }
      if (names[c] == kStepsColumn) slot = kStepsSlot;
      if (slot == kUnknownSlot) return failAt(line, c, names[c], "unknown column");
      if (seen[static_cast<std::size_t>(slot)]) {
        return failAt(line, c, names[c], "column given twice");
      }
      seen[static_cast<std::size_t>(slot)] = true;
      slots_.push_back(slot);
      names_.push_back(names[c]);
    }
    for (int32_t i = 0; i < kInputColumnCount; ++i) {
      if (!seen[static_cast<std::size_t>(i)]) {
        return fail(line, "missing column \"" + columnName(i) + "\"");
      }
    }
    return true;
  }

  bool readRow(int32_t line, const std::string& text, Scenario& out) {
    const std::vector<std::string> cells = splitCells(text);
    if (cells.size() > slots_.size()) {
      return fail(line, "column " + std::to_string(slots_.size() + 1) +
                            ": more cells than the header's " + std::to_string(slots_.size()) +
                            " columns");
    }
    ScenarioRow row;
    if (!out.rows.empty()) row = out.rows.back();
    row.line = line;
    row.steps = out.rows.empty() ? 1 : row.steps;
    for (std::size_t c = 0; c < slots_.size(); ++c) {
      if (c >= cells.size()) return failAt(line, c, names_[c], "missing cell");
      const std::string& cell = cells[c];
      if (cell.empty()) {
        if (out.rows.empty()) return failAt(line, c, names_[c], "empty cell in the first row");
        continue;  // repeats the row above
      }
      double value = 0.0;
      if (!readNumber(cell, value))
        return failAt(line, c, names_[c], "bad number \"" + cell + "\"");
      if (slots_[c] == kStepsSlot) {
        if (!readSteps(value, row.steps)) {
          return failAt(line, c, names_[c], "\"" + cell + "\" is not a positive integer");
        }
      } else {
        *columnValue(row.inputs, slots_[c]) = value;
      }
    }
    out.rows.push_back(row);
    return true;
  }

 private:
  const std::string& source_;
  std::string& error_;
  std::vector<int32_t> slots_;
  std::vector<std::string> names_;
};

}  // namespace

uint64_t Scenario::totalSteps() const {
  uint64_t total = 0;
  for (const ScenarioRow& row : rows) total += row.steps;
  return total;
}

const std::vector<std::string>& scenarioInputColumns() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const InputColumn& column : inputColumns()) list.push_back(column.name);
    return list;
  }();
  return names;
}

bool parseScenario(const std::string& text, const std::string& source, Scenario& out,
                   std::string& error) {
  out.rows.clear();
  Reader reader(source, error);
  std::istringstream lines(text);
  std::string line;
  int32_t number = 0;
  bool headerRead = false;
  while (std::getline(lines, line)) {
    ++number;
    if (ignoredLine(line)) continue;
    const bool ok =
        headerRead ? reader.readRow(number, line, out) : reader.readHeader(number, line);
    if (!ok) {
      out.rows.clear();
      return false;
    }
    headerRead = true;
  }
  if (!headerRead) return reader.fail(number > 0 ? number : 1, "no header row");
  if (out.rows.empty()) {
    return reader.fail(number, "no data rows: zero steps, nothing to simulate");
  }
  return true;
}

bool readScenarioFile(const std::string& path, Scenario& out, std::string& error) {
  out.rows.clear();
  const std::string cannot = path + ": cannot open the scenario file: ";
  // A directory opens for reading on some systems and then reads as nothing
  // (or fails with a reason that does not say what is wrong): say so before.
  // Pipes and devices stay readable, e.g. a scenario made on the fly.
  std::error_code status;
  if (std::filesystem::is_directory(path, status)) {
    error = cannot + "a directory, not a regular file";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = cannot + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const bool readFailed = std::ferror(file) != 0;
  const int reason = errno;
  std::fclose(file);
  if (readFailed) {
    error = path + ": cannot read the scenario file: " + std::strerror(reason);
    return false;
  }
  return parseScenario(text, path, out, error);
}

}  // namespace kp
