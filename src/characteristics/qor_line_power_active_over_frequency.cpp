#include "characteristics/qor_line_power_active_over_frequency.h"

namespace {
constexpr ParameterMode kMandatory = ParameterMode::Mandatory;
constexpr ParameterMode kOptional = ParameterMode::Optional;
}  // namespace

// Exponents: -3 for mHz, steps (1 step = 1 ms) and 0.001 %; 0 for W, modes and flags.
// The rated power, the voltage type and the reduction's rated and base powers
// keep the values the base constructors gave them.
QorLinePowerActiveOverFrequency::QorLinePowerActiveOverFrequency() {
  configureValue(operatingMode, 2, 0x82001916u, 0, kMandatory);
  configureValue(rampBackSelect, 0, 0x8700191du, 0, kMandatory);
  configureValue(activationDelay, 100, 0x8000190du, -3, kMandatory);
  configureValue(releaseDelay, 0, 0x8100190du, -3, kMandatory);
  configureValue(holdTime, 4000, 0x8300190du, -3, kOptional);
  configureValue(rateChoiceThreshold, 100000, 0x83001921u, -3, kMandatory);
  configureValue(returnRate, 160, 0x81001923u, -3, kMandatory);
  configureValue(proportionalReturnFactor, 333, 0x82001923u, -3, kMandatory);
  configureValue(rampBackRate, 167, 0x83001923u, -3, kMandatory);
  configureValue(lagTimeConstant, 1000, 0u, -3, kMandatory);  // mandatory, never reported (id 0)
  configureValue(entryLagTimeConstant, 100, 0x8c00190du, -3, kMandatory);
  configureValue(bidirectional, 1, 0x8000201du, 0, kOptional);

  // Reduction above 50.2 Hz: 40 % of the activation power per Hz.
  configureValue(reduction.gradientMode, 0u, 0x80002016u, 0, kOptional);
  configureValue(reduction.referenceMode, 0u, 0x83001916u, 0, kOptional);
  configureValue(reduction.startThreshold, 50200, 0x8000190bu, -3, kMandatory);
  configureValue(reduction.releaseUpper, 50050, 0x8200190bu, -3, kMandatory);
  configureValue(reduction.releaseLower, 45000, 0x8100190bu, -3, kMandatory);
  configureValue(reduction.gradient, 40000, 0x80001922u, -3, kMandatory);
  configureValue(reduction.endPoint, 0, 0x8000200bu, -3, kOptional);
  configureValue(reduction.powerOffset, 0, 0x85002018u, -3, kOptional);

  // Increase below 49.8 Hz: 40 % of rated power per Hz from the activation power.
  // The gradient mode shares its id with the reduction's.
  configureValue(increasing.gradientMode, 0u, 0x80002016u, 0, kOptional);
  configureValue(increasing.referenceMode, 2u, 0x84001916u, 0, kOptional);
  configureValue(increasing.startThreshold, 49800, 0x8200200bu, -3, kOptional);
  configureValue(increasing.releaseUpper, 52000, 0x8300200bu, -3, kOptional);
  configureValue(increasing.releaseLower, 49900, 0x8400200bu, -3, kOptional);
  configureValue(increasing.gradient, 40000, 0x80002022u, -3, kOptional);
  configureValue(increasing.endPoint, 0, 0x8100200bu, -3, kOptional);
  configureValue(increasing.powerOffset, 0, 0x86002018u, -3, kOptional);
}

int QorLinePowerActiveOverFrequency::update() {
  if (operatingMode.value == 2) {
    // Release as soon as the frequency is below the start again: the band
    // becomes (0, start threshold), its upper edge a whole copy of the start.
    reduction.releaseUpper = reduction.startThreshold;
    reduction.releaseLower.value = 0;
  }
  return static_cast<int>(UpdateStatus::Ok);
}

void QorLinePowerActiveOverFrequency::reset() {
  useLag = 0;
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
  entryLagTimeConstant.value = 0;
  // Output and target both full scale: the next step settles at 100000 without moving.
  upperRamp.preset(0x40000000, 0x40000000);
  upperRamp.configure(1, 100000, 167, 100000);
}
