// The model's globals outside the registry: the objects of model_objects.cpp
// in their definition order, the control core's registers and step values,
// and the two counters that only the control core's own functions reach.
#include "common/load_state.h"
#include "control/current_setpoints.h"
#include "control/measurements.h"
#include "control/model_objects.h"
#include "control/power_limits.h"
#include "control/step_function.h"
#include "control/tan_phi_table.h"

namespace {

int64_t readDecimation() {
  return decimationCount();
}

// The measurement cycle counts 0 to 10 and wraps: at most 11 calls reach any
// of its values.
void bringBackDecimation(int64_t loadValue) {
  for (int call = 0; call <= 10 && decimationCount() != loadValue; ++call) {
    filterMeasurements(0, 0, 0, 0, false);
  }
}

int64_t readUpperLimitHold() {
  return upperLimitHold();
}

// A cut of the active current by the upper power limit clears the count: with
// a current range but no rated power the bound is 0, below any request.
// Only 0 can be brought back this way, the value at load.
void bringBackUpperLimitHold(int64_t loadValue) {
  if (loadValue != 0) return;
  qorParameter.currentRange.value = 2;
  int16_t d = 32767;
  int16_t q = 0;
  computeCurrentSetpoints(&d, &q, 2300, 0);
}

void changeDecimation() {
  filterMeasurements(0, 0, 0, 0, false);
}

// A request of 0 stays under the bound: an uncut call.
void changeUpperLimitHold() {
  qorParameter.currentRange.value = 2;
  int16_t d = 0;
  int16_t q = 0;
  computeCurrentSetpoints(&d, &q, 2300, 0);
}

using load_state::constant;
using load_state::global;

[[maybe_unused]] const bool listed = load_state::addLibrary({
    "kelvara_model",
    {
        global("frt", frt),
        global("lineCosPhiOverP", lineCosPhiOverP),
        global("lineTanPhiOverU", lineTanPhiOverU),
        global("lineQrelOverU", lineQrelOverU),
        global("lineQrelOverP", lineQrelOverP),
        global("lineOverFrequency", lineOverFrequency),
        global("lineOverVoltage", lineOverVoltage),
        global("qorParameter", qorParameter),
        global("controlState", controlState),
        global("powerLimitRegisters", powerLimitRegisters),
        global("stepValues", stepValues),
    },
    {
        {"(anonymous namespace)::callsSincePush", readDecimation, bringBackDecimation,
         changeDecimation},
        {"(anonymous namespace)::uncutCalls", readUpperLimitHold, bringBackUpperLimitHold,
         changeUpperLimitHold},
    },
    {
        constant("tanPhiTable", tanPhiTable),
    },
});

}  // namespace
