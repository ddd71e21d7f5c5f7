#include "characteristics/qor_line_power_active_over_voltage.h"

#include <cstdint>

#include "fixedpoint/saturation.h"

namespace {

constexpr ParameterMode kMandatory = ParameterMode::Mandatory;
constexpr ParameterMode kOptional = ParameterMode::Optional;
constexpr ParameterMode kInternal = ParameterMode::Internal;

// Phase into line-to-line voltage, mV in and out: x 443 / 256 (1.73046875,
// within 0.1 % of sqrt(3)) as floor((v x 443) >> 8). The product in 64 bits;
// a threshold beyond +-4847592 mV saturates instead of wrapping.
int32_t toLineToLine(int32_t v) {
  return saturateToInt32((static_cast<int64_t>(v) * 443) >> 8);
}

}  // namespace

// Exponents: -3 for mV, steps and 0.001 %; 0 for W, modes and flags. Values
// the table leaves internal keep the base constructors' 0 / id 0 / Internal
// unless an exponent or default is given here. The parameter 0x80001901 sets
// the reduction's start and its release upper bound together, 0x82002101 the
// increase's start and its release lower bound.
QorLinePowerActiveOverVoltage::QorLinePowerActiveOverVoltage() {
  configureValue(operatingMode, 0u, 0x8100191du, 0, kMandatory);  // the enable, see update()
  configureValue(holdTime, 0, 0u, -3, kInternal);
  configureValue(lagTimeConstant, 1000, 0x8400190du, -3, kMandatory);
  configureValue(bidirectional, 1, 0x8000211du, 0, kOptional);

  // Reduction above 250 V: 0.01 % of rated power per V.
  configureValue(reduction.referenceMode, 1u, 0x83002116u, 0, kOptional);
  configureValue(reduction.startThreshold, 250000, 0x80001901u, -3, kMandatory);
  configureValue(reduction.releaseUpper, 250000, 0x80001901u, -3, kMandatory);
  configureValue(reduction.releaseLower, 0, 0u, -3, kInternal);
  configureValue(reduction.gradient, 10, 0x80001924u, -3, kMandatory);
  configureValue(reduction.endPoint, 0, 0u, -3, kInternal);
  configureValue(reduction.powerOffset, 0, 0u, -3, kInternal);

  configureValue(increasing.referenceMode, 1u, 0x84002116u, 0, kOptional);
  configureValue(increasing.startThreshold, 0, 0x82002101u, -3, kOptional);
  configureValue(increasing.releaseUpper, 999999, 0u, -3, kInternal);
  configureValue(increasing.releaseLower, 0, 0x82002101u, -3, kOptional);
  configureValue(increasing.gradient, 10, 0x80002124u, -3, kOptional);
  configureValue(increasing.endPoint, 0, 0u, -3, kInternal);
  configureValue(increasing.powerOffset, 0, 0u, -3, kInternal);
}

int QorLinePowerActiveOverVoltage::update() {
  // Enable 1 means operating mode 2 with the reduction released below its start.
  if (operatingMode.value == 1) {
    operatingMode.value = 2;
    reduction.releaseUpper = reduction.startThreshold;
    reduction.releaseLower.value = 0;
  } else {
    operatingMode.value = 0;
  }

  // Fixed run values (values only).
  returnRate.value = 900000;
  proportionalReturnFactor.value = 900000;
  rampBackRate.value = 900000;
  entryLagTimeConstant.value = 60;
  rateChoiceThreshold.value = 100000;
  rampBackSelect.value = 0;
  activationDelay.value = 0;
  releaseDelay.value = 0;
  useLag = 1;
  stateEntered = 0;

  // Line-to-line basis: every update scales the current values again.
  if (voltageType.value == 2 || voltageType.value == 3) {
    reduction.startThreshold.value = toLineToLine(reduction.startThreshold.value);
    reduction.releaseUpper.value = toLineToLine(reduction.releaseUpper.value);
    increasing.startThreshold.value = toLineToLine(increasing.startThreshold.value);
    increasing.releaseLower.value = toLineToLine(increasing.releaseLower.value);
  }
  return static_cast<int>(UpdateStatus::Ok);
}

void QorLinePowerActiveOverVoltage::reset() {
  activationCountdown = 0;
  releaseCountdown = 0;
  extremePower = 0;
  upperLimit = 100000;
  lowerLimit = -100000;
  state = LimiterState::Idle;
  previousState = LimiterState::Idle;
  lastStateSeen = LimiterState::Idle;
  activationDelay.value = 0;
  releaseDelay.value = 0;
  // Output and target both full scale, as a first-order lag.
  upperRamp.preset(0x40000000, 0x40000000);
  upperRamp.configure(0, 100000, 167, 100000);
}
