// The block's ports as mdlInitializeSizes declares them and the run-time
// callbacks rely on them: input 0 the bus QOR_UserSettings, inputs 1 to 6
// doubles, input 7 the bus InverterSpecification (each bus of width 1, one
// bus signal), and five double outputs of width 1.
#pragma once

#include <cstdint>

constexpr int32_t kInputPortCount = 8;
constexpr int32_t kOutputPortCount = 5;
constexpr int32_t kSettingsPort = 0;
constexpr int32_t kSpecificationPort = 7;
// Widths of the double input ports 1 to 6.
constexpr int32_t kDoubleInputWidths[6] = {1, 3, 1, 3, 3, 1};
constexpr const char* kSettingsBus = "QOR_UserSettings";
constexpr const char* kSpecificationBus = "InverterSpecification";
