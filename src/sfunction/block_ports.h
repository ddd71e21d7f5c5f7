// The block's ports, the one definition that the block's callbacks and the
// hosts that drive it (the stand-in host, the fuzz targets) share.
#pragma once

#include <cstdint>

#include "src/control/bus_elements.h"
#include "src/control/double_inputs.h"

// The block's ports as mdlInitializeSizes declares them and the run-time
// callbacks rely on them: input 0 the bus QOR_UserSettings, inputs 1 to 6
// doubles, input 7 the bus InverterSpecification (each bus of width 1, one
// bus signal), and five double outputs of width 1.
constexpr int32_t kInputPortCount = 8;
constexpr int32_t kOutputPortCount = 5;
constexpr int32_t kSettingsPort = 0;
constexpr int32_t kSpecificationPort = 7;
// The double input ports: 1 to kDoubleInputPortCount.
constexpr int32_t kFirstDoubleInputPort = 1;
constexpr int32_t kDoubleInputPortCount = kDoubleInputCount;
// The widths of the double input ports 1 to 6 (power set-point, phase
// voltages, grid frequency, positive sequence, negative sequence, active
// power) are kDoubleInputWidths, the model's own (control/double_inputs.h):
// its step function reads the ports' elements up to them.
// Each bus input port carries one bus signal, each output port one double.
constexpr int32_t kBusInputWidth = 1;
constexpr int32_t kOutputWidth = 1;
constexpr const char* kSettingsBus = "QOR_UserSettings";
constexpr const char* kSpecificationBus = "InverterSpecification";

// One scalar double per bus element, as many as the model's tables name.
// Counted with sizeof, not std::size: this header reaches the block's
// callbacks, and <iterator> there changes the code MinGW-w64 builds for them.
constexpr int32_t kSettingsElementCount =  // QOR_UserSettings
    static_cast<int32_t>(sizeof bus_elements::kSettingsNames /
                         sizeof bus_elements::kSettingsNames[0]);
constexpr int32_t kSpecificationElementCount =  // InverterSpecification
    static_cast<int32_t>(sizeof bus_elements::kSpecificationNames /
                         sizeof bus_elements::kSpecificationNames[0]);

// The doubles of input ports 1 to 6 together: their widths added up.
constexpr int32_t kDoubleInputElementCount = [] {
  int32_t count = 0;
  for (const int32_t width : kDoubleInputWidths) count += width;
  return count;
}();

static_assert(kInputPortCount == kDoubleInputPortCount + 2 &&
                  kSettingsPort == kFirstDoubleInputPort - 1 &&
                  kSpecificationPort == kFirstDoubleInputPort + kDoubleInputPortCount,
              "the double input ports lie between the two bus ports");
