// The step function: the reset, configure and run commands on the model's
// global state. runCommand, the heart of the block, makes one run step with
// these calls, in this order:
//   tickSlowAverages         every 1000th step: the pre-fault voltage average
//   filterMeasurements       the moving averages of voltage, frequency and power,
//                            and at its end, on every call:
//     updatePowerLimits        the ramps and the P(f) and P(U) limits
//     stepReactivePower        the reactive set-point of the applied mode
//   frt.detect               fault detection in the three regions
//   then either, while fault ride-through is active:
//     frt.calculate            the fault currents of every detecting region
//   or else:
//     getUpperPowerLimit       the active-current request
//     computeCurrentSetpoints  active and reactive current inside the current limit
//   the five outputs.
#include "control/inverter_model.h"

#include <cstdint>

#include "control/current_setpoints.h"
#include "control/double_conversion.h"
#include "control/double_inputs.h"
#include "control/measurements.h"
#include "control/model_objects.h"
#include "control/power_limits.h"
#include "control/reactive_setpoint.h"
#include "control/step_function.h"
#include "fixedpoint/saturation.h"

StepValues stepValues;

namespace {

// Fault ride-through regions as the configure command sets them up.
constexpr int kRegionCount = 3;
// Thresholds of regions 1 and 2 in 0.001 % of the detection's nominal voltage
// (100000 = 100 %): over-voltage above 110 %, under-voltage below 90 %.
constexpr int32_t kRegionThresholds[kRegionCount - 1] = {110000, 90000};
// Region 1's fallback threshold, 0.001 % of the nominal voltage: 110 % like
// its own threshold, so region 1 detects at 110 % either way.
constexpr int32_t kRegion1FallbackThreshold = 110000;
// The preset (kFrtPresetMode, step_function.h): regions 1 and 2 inject unbalanced current, region 3
// switches the current off ...
constexpr qor::frt::CalculationSelect kPresetSelectors[kRegionCount] = {
    qor::frt::CalculationSelect::ActiveDynSupUnbalancedInjection,
    qor::frt::CalculationSelect::ActiveDynSupUnbalancedInjection,
    qor::frt::CalculationSelect::ZeroCurrent,
};
// ... below this threshold, 0.001 % of the nominal voltage (70 %). Outside the
// preset region 3's threshold is 0: it detects only while the positive- minus
// negative-sequence measure is below 0.
constexpr int32_t kPresetRegion3Threshold = 70000;
// Every region detects on the normalised positive +- negative sequence voltage ...
constexpr qor::frt::DetectionSelect kRegionDetection = qor::frt::DetectionSelect::UacPosNorm;
// ... of the phase voltage (voltage type 0: no line-to-line factor).
constexpr int32_t kPhaseVoltageBasis = 0;
// External power limit in Q15 of rated active power: 0x7fff (32767), full scale.
constexpr int32_t kExternalLimitFullScaleQ15 = 0x7fff;

void resetCommand(const double* specification, double* out0, double* out1, double* out2,
                  double* out3) {
  StepValues& v = stepValues;
  v.stepCounter = 0;
  v.reactiveModeValue = 0;
  v.activeSetpoint = 0;
  v.reactiveSetpoint = 0;
  v.negSeqSetpointA = 0;
  v.negSeqSetpointB = 0;
  *out0 = 0.0;
  *out1 = 0.0;
  *out2 = 0.0;
  *out3 = 0.0;
  // Output 4 keeps what the host's output holds.
  v.ready = specificationUsable(specification);
  if (v.ready) applyInverterSpecification(specification);
}

void configureCommand(const double* settings, const double* powerSetpoint,
                      const double* specification) {
  using namespace settings_index;
  StepValues& v = stepValues;
  const double mode = settings[kReactivePowerMode];
  if (mode == 1.0) {
    v.reactiveModeValue = truncToInt32(settings[kFixedCosPhi]);
  } else if (mode == 2.0) {
    v.reactiveModeValue = truncToInt32(settings[kFixedReactivePowerRel]);
  } else if (mode == 3.0) {
    v.reactiveModeValue = truncToInt32(settings[kFixedReactivePower]);
  }
  setReactivePowerMode(truncToUint32(mode), v.reactiveModeValue,
                       truncToInt32(settings[kReactiveTimeConstant]));

  frt.enable.value = 1;

  // The preset, or one calculation selector (CalculationSelect) for all three regions.
  const double frtMode = settings[kFrtCalculationMode];
  int32_t selectors[kRegionCount];
  int32_t thresholds[kRegionCount] = {kRegionThresholds[0], kRegionThresholds[1], 0};
  if (frtMode == kFrtPresetMode) {
    for (int i = 0; i < kRegionCount; ++i) {
      selectors[i] = static_cast<int32_t>(kPresetSelectors[i]);
    }
    thresholds[2] = kPresetRegion3Threshold;
  } else {
    const int32_t selector = truncToInt32(frtMode);
    selectors[0] = selector;
    selectors[1] = selector;
    selectors[2] = selector;
  }
  const int32_t gain = truncToInt32(settings[kFrtGain]);  // k-factor, 0.001
  // 0.1 V, the phase voltage the unbalanced injection relates its voltage drop to.
  const int32_t nominalVoltage = truncToInt32(specification[spec_index::kNominalVoltage]);
  for (int i = 0; i < kRegionCount; ++i) {
    qor::frt::Region& region = frt.regions[i];
    region.detectionSelect.value = static_cast<int32_t>(kRegionDetection);
    region.calculationSelect.value = selectors[i];
    region.uacPosNorm.threshold.value = thresholds[i];
    if (i == 0) region.uacPosNorm.thresholdFallback.value = kRegion1FallbackThreshold;
    region.uacPosNorm.voltageType.value = kPhaseVoltageBasis;
    region.activeDynSupUnbalancedInjection.gain.value = gain;
    region.activeDynSupUnbalancedInjection.gainNegSeq.value = gain;
    // A nominal voltage below 0.1 V would become the divisor of the voltage
    // drop: the unbalanced injection keeps the one it has.
    if (nominalVoltage >= 1) {
      region.activeDynSupUnbalancedInjection.nominalVoltage.value = nominalVoltage;
    }
    region.update();
    // A region that holds a fault keeps it with its pre-fault values; the new
    // settings apply to it from the next run step.
    region.detection->updateKeepingFault();
  }

  qorParameter.spareEnable.value = 1;
  configureStartupRamp(false);
  setPowerSetpoint(truncToInt32(readInput<DoubleInput::PowerSetpoint, 0>(powerSetpoint)),
                   truncToUint32(settings[kPowerSetpointGradient]));
  setExternalPowerLimit(kExternalLimitFullScaleQ15);
}

void runCommand(const double* phaseVoltages, const double* gridFrequency,
                const double* positiveSequenceVoltage, const double* negativeSequenceVoltage,
                const double* activePower, const double* specification, double* out0, double* out1,
                double* out2, double* out3, double* out4) {
  StepValues& v = stepValues;
  if (!v.ready) {  // no usable reset yet: zeros, no state changes
    *out0 = 0.0;
    *out1 = 0.0;
    *out2 = 0.0;
    *out3 = 0.0;
    *out4 = 0.0;
    return;
  }
  tickSlowAverages();

  // Every input element is read through readInput (double_inputs.h), which
  // holds the element inside the input's width.
  using enum DoubleInput;
  // 0.1 V; the extremes are taken as doubles, then truncated.
  const double uMax =
      max3(readInput<PhaseVoltages, 0>(phaseVoltages), readInput<PhaseVoltages, 1>(phaseVoltages),
           readInput<PhaseVoltages, 2>(phaseVoltages));
  const double uMin =
      min3(readInput<PhaseVoltages, 0>(phaseVoltages), readInput<PhaseVoltages, 1>(phaseVoltages),
           readInput<PhaseVoltages, 2>(phaseVoltages));
  const int32_t uPos =  // 0.1 V
      truncToInt32(readInput<PositiveSequenceVoltage, 0>(positiveSequenceVoltage));
  // Averages uMax (0.1 V), uPos, the frequency (mHz) and the power (W), then
  // refreshes the power limits (updatePowerLimits) and steps the reactive
  // set-point (stepReactivePower).
  filterMeasurements(truncToInt32(uMax), uPos,
                     truncToInt32(readInput<GridFrequency, 0>(gridFrequency)),
                     truncToInt32(readInput<ActivePower, 0>(activePower)), false);

  // Only a fault calculation gives the negative-sequence set-points another
  // value; both are 0 in normal operation.
  v.negSeqSetpointA = 0;
  v.negSeqSetpointB = 0;
  // The previous step's set-points are the pre-fault values.
  frt.detect(truncToInt32(uMin), truncToInt32(uMax), uPos,
             truncToInt32(readInput<NegativeSequenceVoltage, 0>(negativeSequenceVoltage)),
             v.activeSetpoint, v.reactiveSetpoint);
  if (frt.active) {
    frt.calculate(truncToInt32(readInput<PositiveSequenceVoltage, 1>(positiveSequenceVoltage)),
                  truncToInt32(readInput<NegativeSequenceVoltage, 1>(negativeSequenceVoltage)),
                  truncToInt32(readInput<NegativeSequenceVoltage, 2>(negativeSequenceVoltage)),
                  &v.activeSetpoint, &v.reactiveSetpoint, &v.negSeqSetpointA, &v.negSeqSetpointB);
  } else {
    // The upper power limit is read twice in a normal step, with the same
    // result (nothing changes the limits in between). This read makes it the
    // active-current request: its Q15 of rated active power handed on as Q15
    // of half the current range; its source code is not used. The read
    // inside computeCurrentSetpoints converts the limit into a current bound
    // with the rated active current at the present voltage, cuts the request
    // to that bound, and records the source that cut it (upperLimitSource,
    // read by the irradiation ramp).
    int32_t source = 0;
    // The upper power limit (Q15) is the active-current request, a 16-bit
    // value: a limit beyond its range (a set-point below -100 %) saturates
    // instead of wrapping to the opposite sign.
    int16_t d = saturateToInt16(getUpperPowerLimit(&source));
    int16_t q = 0;
    // d and q in Q15 of half the current range; the current limit of the
    // specification in the same unit.
    computeCurrentSetpoints(&d, &q, uPos, truncToInt32(specification[spec_index::kCurrentLimit]));
    v.activeSetpoint = d;
    v.reactiveSetpoint = q;
  }

  *out4 = frt.active ? 1.0 : 0.0;
  *out0 = static_cast<double>(v.activeSetpoint);
  *out1 = static_cast<double>(v.reactiveSetpoint);
  *out2 = static_cast<double>(v.negSeqSetpointA);
  *out3 = static_cast<double>(v.negSeqSetpointB);
}

}  // namespace

bool specificationUsable(const double* specification) {
  using namespace spec_index;
  return truncToInt32(specification[kRatedPower]) >= kMinUsableRatedPower &&
         truncToInt32(specification[kCurrentRange]) >= kMinUsableCurrentRange &&
         truncToInt32(specification[kNominalVoltage]) >= kMinUsableNominalVoltage;
}

void applyInverterSpecification(const double* s) {
  using namespace spec_index;
  resetLimitersAndAverages();
  QorParameter& p = qorParameter;
  p.reset();
  const int32_t rated = truncToInt32(s[kRatedPower]);           // W, also VA
  const int32_t perPhase = truncToInt32(s[kRatedPower] / 3.0);  // divided as doubles
  p.maxApparentPower.value = rated;
  p.ratedApparentPower.value = rated;
  p.apparentPowerPerPhase = perPhase;
  p.ratedActivePower.value = rated;
  p.activePowerPerPhase = perPhase;
  p.cosPhiUnity.value = truncToUint32(s[kCosPhiUnity]);
  p.cosPhiMin.value = truncToUint32(s[kCosPhiMin]);
  p.cosPhiMinCurrent.value = truncToUint32(s[kCosPhiMinCurrent]);
  p.currentRange.value = truncToInt32(s[kCurrentRange]);
  p.nominalVoltage.value = truncToUint32(s[kNominalVoltage]);
  p.nominalFrequency.value = truncToUint32(s[kNominalFrequency]);
  p.resetCompensation();
  p.auxiliaryValue.value = truncToInt32(s[kAuxiliaryValue]);
  p.update();

  lineOverFrequency.reset();
  lineOverFrequency.update();
  lineOverFrequency.ratedPower.value = p.ratedActivePower.value;
  lineOverFrequency.rampBackSelect.value = 0;
  lineOverVoltage.reset();
  lineOverVoltage.update();
  lineOverVoltage.ratedPower.value = p.ratedActivePower.value;
}

void tickSlowAverages() {
  const int32_t n = stepValues.stepCounter + 1;
  if (n > 999) {
    stepValues.stepCounter = 0;
    updateSlowAverages();
  } else {
    stepValues.stepCounter = n;
  }
}

double max3(double a, double b, double c) {
  if (a >= c && a >= b) return a;
  if (b >= c && b >= a) return b;
  return c;
}

double min3(double a, double b, double c) {
  if (a <= c && a <= b) return a;
  if (b <= c && b <= a) return b;
  return c;
}

void inverterModelStep(const double* settings, const double* powerSetpoint,
                       const double* phaseVoltages, const double* gridFrequency,
                       const double* positiveSequenceVoltage, const double* negativeSequenceVoltage,
                       const double* activePower, const double* specification, double* out0,
                       double* out1, double* out2, double* out3, double* out4) {
  // Compared exactly as a double.
  const double command = settings[settings_index::kCommand];
  if (command == commandValue(StepCommand::Reset)) {  // also -0.0
    resetCommand(specification, out0, out1, out2, out3);
  } else if (command == commandValue(StepCommand::Configure)) {
    configureCommand(settings, powerSetpoint, specification);
  } else if (command == commandValue(StepCommand::Run)) {
    runCommand(phaseVoltages, gridFrequency, positiveSequenceVoltage, negativeSequenceVoltage,
               activePower, specification, out0, out1, out2, out3, out4);
  }
  // Any other value, NaN included, does nothing at all.
}
