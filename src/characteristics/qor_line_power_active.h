// Active-power characteristic: one measured input (grid frequency or grid
// voltage) and the measured active power turned into an upper and a lower
// active-power limit, sequenced by a seven-state limiter.
//
// Units: limits, activation power, extreme power and targets in 0.001 % of
// rated power (100000 = 100 %, the sign that of the active power); rates in
// 0.001 % of rated power per 1000 calls; delays, hold time and time constants
// in calls of step(); the power argument in W (the unit of ratedPower); the
// input in the unit of the directions' thresholds (mHz or mV).
#pragma once

#include <cstdint>
#include <type_traits>

#include "characteristics/derating_type.h"
#include "config/data_type.h"
#include "config/object_configurable.h"
#include "fixedpoint/ramp_filter.h"

// Values of QorLinePowerActive::state, previousState and lastStateSeen.
enum class LimiterState : int32_t {
  Idle = 0,             // no limitation, limits +-100 %
  ActivationDelay = 1,  // limits frozen at the activation power while the delay runs
  Active = 2,           // limits follow the engaged direction's characteristic
  ReleaseDelay = 3,     // input back in the release band, limits frozen
  Return = 4,           // limits move back to the activation power
  Hold = 5,             // limits held at the activation power
  RampUp = 6,           // limits ramp back to +-100 %, then Idle
};

class QorLinePowerActive : public ObjectConfigurable {
 public:
  QorLinePowerActive(const QorLinePowerActive&) = delete;
  QorLinePowerActive& operator=(const QorLinePowerActive&) = delete;

  // Each concrete characteristic returns itself to Idle in its own way.
  void reset() override = 0;

  // One sample of the limiter: the handler of the state in force, then the
  // ramps; writes both limits in Q15 of rated power (32768 = 100 %). While
  // engaged the lower limit equals the upper one.
  void step(int32_t power, int32_t input, int32_t* upperQ15, int32_t* lowerQ15);
  // Counts the activation, release and hold countdowns down by one, never below 0.
  void tickTimers();
  // Back to Idle with the limits at +-100 %.
  void releaseLimits();
  // Active, ReleaseDelay, Return or Hold.
  bool isEngaged() const;
  // x clamped to -100000..100000.
  static int32_t clampPercent(int32_t x);

  // Configurable values, in registration order.
  DataType<int> ratedPower{700, 0x81001405u, 0, ParameterMode::Mandatory};  // W
  DataType<unsigned int> operatingMode;   // 0 off, 1 return at a chosen rate, 2 lag/return rate
  DataType<unsigned int> rampBackSelect;  // 1 = ramp back at rampBackRate, else returnRate
  DataType<int> activationDelay;          // calls from engaging to Active
  DataType<int> releaseDelay;             // calls in the release band before the return
  DataType<int> holdTime;                 // calls at the activation power after the return
  DataType<int> rateChoiceThreshold;      // mode 1: distance above which the return is proportional
  DataType<int> returnRate;               // 0.001 % per 1000 calls
  DataType<int> proportionalReturnFactor;
  DataType<int> rampBackRate;             // 0.001 % per 1000 calls
  DataType<int> lagTimeConstant;          // calls
  DataType<int> entryLagTimeConstant;     // calls
  DataType<unsigned char> bidirectional;  // non-zero: limits may cross zero power

  // Run-time state.
  LimiterState state = LimiterState::Idle;          // in force
  LimiterState previousState = LimiterState::Idle;  // before the last transition
  LimiterState lastStateSeen = LimiterState::Idle;  // in which stepActive last ran
  int32_t useLag = 0;                               // 1 = Active applies its targets through a lag
  DeratingType* activeDirection = nullptr;          // reduction or increasing once engaged
  RampFilter upperRamp;                             // scale 100000
  RampFilter lowerRamp;                             // scale 100000
  PowerReduction reduction;                         // engages above its start threshold
  PowerIncreasing increasing;                       // engages below its start threshold
  int32_t activationPower = 0;                      // 0.001 % of rated power
  int32_t activationCountdown = 0;
  int32_t releaseCountdown = 0;
  int32_t holdCountdown = 0;
  uint8_t stateEntered = 0;      // 1 while the entry lag governs the Active limits
  int32_t upperLimit = 100000;   // 0.001 % of rated power
  int32_t lowerLimit = -100000;  // 0.001 % of rated power
  int32_t extremePower = 0;      // most extreme power seen in Active, 0.001 %

  DataType<int> voltageType{0, 0x11001e16u, 0, ParameterMode::Mandatory};  // 2, 3: line-to-line

 protected:
  QorLinePowerActive() = default;
  ~QorLinePowerActive() = default;

  // Writes value, default, id, exponent and mode of one configurable value.
  template <class T>
  static void configureValue(DataType<T>& v, std::type_identity_t<T> defaultVal, uint32_t id,
                             int8_t exponent, ParameterMode mode) {
    v.value = defaultVal;
    v.defaultValue = defaultVal;
    v.id = id;
    v.exponent = exponent;
    v.mode = mode;
  }

 private:
  // W into 0.001 % of ratedPower, a multiple of 10.
  int32_t toPercentOfRated(int32_t power) const;

  void startActivation(int32_t power);
  void stepIdle(int32_t power, int32_t input);
  void stepActivationDelay(int32_t input);
  void stepActive(int32_t power, int32_t input);
  void stepReleaseDelay(int32_t input);
  void stepReturn(int32_t power, int32_t input);
  void stepHold(int32_t power, int32_t input);
  void stepRampUp(int32_t power, int32_t input);
  void getLimits(int32_t* upper, int32_t* lower);
  void limitDirection(int32_t target, int32_t* upper, int32_t* lower);
  void limitRelativeToMomentary(int32_t input, int32_t* upper, int32_t* lower);
  void limitRelativeToRated(int32_t input, int32_t* upper, int32_t* lower);
  void limitMomentaryByRated(int32_t input, int32_t* upper, int32_t* lower);
  // reference - span x (input - start) x gradient / 10^8, span = abs(base - offset x
  // bidirectional).
  int32_t targetFromSpan(int32_t reference, int32_t base, int32_t input);
  void configureBothRamps(int32_t linear, int32_t target, int32_t rate);
};
