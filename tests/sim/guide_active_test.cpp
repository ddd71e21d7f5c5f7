// The active-power functions as the guide to the block's functions states
// them: the measurement averages and what a single outlier does to them, the
// start-up and set-point ramps, P(f) and the minimum consumption that every
// negative limit comes to. Each row is one stated case on the bundled example
// (10 kW, 230.0 V, 5000 W measured) or the reference inverter (9000 W), with
// the active currents it must show. Currents in Q15 of half the current range,
// frequencies in mHz, powers in W, set-points and gradients in 0.001 % of
// rated power (per 1000 steps).
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <ostream>
#include <vector>

#include "sim/block_use.h"

namespace {

using namespace block_use;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The active current on every step from `from` to `to` (counted from 1).
struct Held {
  std::size_t from;
  std::size_t to;
  double active;
};

void expectHeld(const Outputs& outputs, const std::vector<Held>& checks) {
  for (const Held& c : checks) {
    ASSERT_LE(c.to, outputs.size());
    for (std::size_t s = c.from; s <= c.to; ++s) {
      ASSERT_EQ(at(outputs, s, kActive), c.active) << "step " << s;
    }
  }
}

// The example held to `count` steps, with the grid frequency at `frequency`
// on steps `from` to `to`, the measured power at `power` on every run step
// (0: the example's own) and the power set-point of the configure at
// `setpoint`.
Steps exampleWith(std::size_t count, double frequency, std::size_t from, std::size_t to,
                  double power = 0, double setpoint = 100000) {
  Steps steps = example();
  holdLastUntil(steps, count);
  for (std::size_t s = from; s <= to; ++s) steps[s - 1].gridFrequency[0] = frequency;
  if (power != 0) {
    for (std::size_t s = 3; s <= count; ++s) steps[s - 1].activePower[0] = power;
  }
  steps[1].powerSetpoint[0] = setpoint;
  return steps;
}

// ---- The measurements -----------------------------------------------------

// One run step of the example at another grid frequency. The averages take a
// sample on every 11th run step since the module was loaded (steps 13, 24,
// ..., 1003, ... of the example); a value on any other step is never seen.
struct OutlierCase {
  const char* name;
  double frequency;
  std::size_t step;
  std::size_t count;  // steps run, the example's last row held
  std::vector<Held> held;
};

void PrintTo(const OutlierCase& c, std::ostream* os) {
  *os << c.name;
}

class OneStepFrequency : public ::testing::TestWithParam<OutlierCase> {};

TEST_P(OneStepFrequency, MovesTheLimitOnlyOnASampledStep) {
  const OutlierCase& c = GetParam();
  const Outputs outputs = loadedRun(exampleWith(c.count, c.frequency, c.step, c.step));
  expectHeld(outputs, c.held);
}

INSTANTIATE_TEST_SUITE_P(
    GuideMeasurements, OneStepFrequency,
    ::testing::Values(
        // Far above 50.2 Hz: the reduction, from 5000 W, sets a negative
        // limit that returns at 0.16 % per 1000 steps: the minimum
        // consumption current for more than 200,000 steps.
        OutlierCase{"Hz100OnASampledStep",
                    100000,
                    1003,
                    200000,
                    {{1006, 1502, -101}, {1653, 2052, -101}, {2153, 200000, -101}}},
        OutlierCase{"InfinityOnASampledStep", kInf, 1003, 200000, {{2153, 200000, -101}}},
        OutlierCase{"Hz60OnASampledStep", 60000, 1003, 200000, {{200000, 200000, 21351}}},
        // 0 and NaN (taken as 0) are an under-frequency: the increase
        // engages and returns to the 5000 W it engaged at.
        OutlierCase{"ZeroOnASampledStep", 0, 1003, 200000, {{200000, 200000, 22344}}},
        OutlierCase{"NaNOnASampledStep", kNaN, 1003, 200000, {{200000, 200000, 22344}}},
        // The step before or after a sampled step: nothing happens.
        OutlierCase{"Hz100OnTheStepBefore", 100000, 1002, 20000, {{9157, 20000, 29999}}},
        OutlierCase{"Hz60OnTheStepAfter", 60000, 1004, 20000, {{9157, 20000, 29999}}},
        OutlierCase{"ZeroOnTheStepAfter", 0, 1004, 20000, {{9157, 20000, 29999}}}),
    [](const ::testing::TestParamInfo<OutlierCase>& info) { return info.param.name; });

// The reduction's limit of -46 % returns toward the 50 % it engaged at; the
// current leaves -101 when the limit reaches -0.30 % (-98 in Q15), about
// 285,600 steps of 0.16 % per 1000 after the sample has left the average.
TEST(GuideMeasurements, OneSampleAtOneHundredHertzEndsAfterAboutTwoHundredEightyThousandSteps) {
  const Outputs outputs = loadedRun(exampleWith(300000, 100000, 1003, 1003));
  const std::size_t end = firstFrom(outputs, 2153, kActive, [](double a) { return a != -101; });
  ASSERT_EQ(end, 286841u);
  EXPECT_EQ(at(outputs, end, kActive), -98);
}

// One positive-sequence sample of 1e9 (0.1 V) before the example's first dip:
// on its own step it is an over-voltage for the fault detection either way;
// on a sampled step it also enters the slow pre-fault average, and the first
// dip, measured against that average, injects the peak reactive current.
struct PreFaultCase {
  const char* name;
  std::size_t step;
  double activeInDip;
  double reactiveInDip;
};

void PrintTo(const PreFaultCase& c, std::ostream* os) {
  *os << c.name;
}

class OnePositiveSequenceSample : public ::testing::TestWithParam<PreFaultCase> {};

TEST_P(OnePositiveSequenceSample, MovesThePreFaultReferenceOnlyOnASampledStep) {
  const PreFaultCase& c = GetParam();
  Steps steps = example();
  steps[c.step - 1].positiveSequenceVoltage[0] = 1e9;
  const Outputs outputs = loadedRun(steps);
  EXPECT_EQ(at(outputs, c.step, kFrtActive), 1);
  for (std::size_t s = 1503; s <= 1652; ++s) {
    ASSERT_EQ(at(outputs, s, kActive), c.activeInDip) << "step " << s;
    ASSERT_EQ(at(outputs, s, kReactive), c.reactiveInDip) << "step " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(GuideMeasurements, OnePositiveSequenceSample,
                         ::testing::Values(PreFaultCase{"OnASampledStep", 992, 262, 33535},
                                           PreFaultCase{"OnTheStepBefore", 991, 5836, 13428}),
                         [](const ::testing::TestParamInfo<PreFaultCase>& info) {
                           return info.param.name;
                         });

// ---- The start-up ramp and the set-point ramp -----------------------------

// The example held to 20000 steps; a second configure inserted after step
// 12000 (step 12001) with a new set-point, its gradient, and the power
// measured on every run step.
struct RampCase {
  const char* name;
  double power;     // W on every run step
  double setpoint;  // of the second configure, 0.001 %; 0: no second configure
  double gradient;  // of the second configure
  std::vector<Held> held;
};

void PrintTo(const RampCase& c, std::ostream* os) {
  *os << c.name;
}

class Ramps : public ::testing::TestWithParam<RampCase> {};

TEST_P(Ramps, FollowTheStartUpRampThenTheSetpointFromTheMeasuredPower) {
  const RampCase& c = GetParam();
  Steps steps = exampleWith(20000, 50000, 1, 20000, c.power);
  if (c.setpoint != 0) {
    insertAfter(steps, 12000, kConfigure);
    steps[12000].powerSetpoint[0] = c.setpoint;
    steps[12000].settings[settings_index::kPowerSetpointGradient] = c.gradient;
  }
  expectHeld(loadedRun(steps), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    GuideRamps, Ramps,
    ::testing::Values(
        // 10 % per 1000 steps from 0: the upper limit itself at 230.0 V, up
        // to the current limit's 29999.
        RampCase{"StartUp",
                 0,
                 0,
                 0,
                 {{3, 3, 3},
                  {502, 502, 1638},
                  {1002, 1002, 3276},
                  {1502, 1502, 4915},
                  {9156, 9156, 29995},
                  {9157, 20000, 29999}}},
        // A new set-point restarts its ramp from the measured power: 50 %.
        RampCase{"DownFromTheMeasured5000W",
                 0,
                 20000,
                 10000,
                 {{12001, 12001, 29999},
                  {12002, 12002, 16380},
                  {13001, 13001, 13107},
                  {15001, 20000, 6553}}},
        RampCase{"UpFromTheMeasured5000W",
                 0,
                 80000,
                 10000,
                 {{12002, 12002, 16387}, {13001, 13001, 19660}, {15001, 20000, 26214}}},
        // 92 %: the current stays at its limit until the ramp is below 91.55 %.
        RampCase{"DownFromTheMeasured9200W",
                 9200,
                 20000,
                 10000,
                 {{12002, 12002, 29999}, {13001, 13001, 26869}, {15001, 15001, 20316}}},
        // A negative measured power restarts it from 0.
        RampCase{"UpFromAMeasuredMinus3000W",
                 -3000,
                 80000,
                 10000,
                 {{12002, 12002, 3}, {13001, 13001, 3276}, {16001, 16001, 13107}}}),
    [](const ::testing::TestParamInfo<RampCase>& info) { return info.param.name; });

// ---- P(f) ----------------------------------------------------------------

// The example at one grid frequency on every step, held to 20000 steps.
struct FrequencyCase {
  const char* name;
  double frequency;
  double power;     // W on every run step; 0: the example's 5000 W
  double setpoint;  // of the configure
  std::vector<Held> held;
};

void PrintTo(const FrequencyCase& c, std::ostream* os) {
  *os << c.name;
}

class WholeRun : public ::testing::TestWithParam<FrequencyCase> {};

TEST_P(WholeRun, EngagesOnTheFifthSampleAtHalfTheMeasuredPower) {
  const FrequencyCase& c = GetParam();
  expectHeld(loadedRun(exampleWith(20000, c.frequency, 1, 20000, c.power, c.setpoint)), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    GuidePf, WholeRun,
    ::testing::Values(
        FrequencyCase{"At50Hz", 50000, 0, 100000, {{2552, 2552, 8355}, {9157, 20000, 29999}}},
        // 2500 W (25 %) at activation; 0.3 Hz above 50.2 Hz takes 40 % x 0.3
        // of it: 22 %.
        FrequencyCase{"At50Point5Hz", 50500, 0, 100000, {{2552, 20000, 7208}}},
        FrequencyCase{"At50Point5HzWith9200W", 50500, 9200, 100000, {{5000, 20000, 13264}}},
        // 0.3 Hz below 49.8 Hz adds 40 % x 0.3 of rated power to the 25 %
        // at activation: 37 %, and the set-point no longer limits.
        FrequencyCase{"At49Point5Hz", 49500, 0, 100000, {{2552, 2552, 8355}, {5000, 20000, 12124}}},
        FrequencyCase{"At49Point5HzWith9200W", 49500, 9200, 100000, {{7000, 20000, 19005}}},
        // The thresholds themselves engage nothing; 10 mHz beyond does.
        FrequencyCase{"At50Point2Hz", 50200, 0, 100000, {{9157, 20000, 29999}}},
        FrequencyCase{"At50Point21Hz", 50210, 0, 100000, {{5000, 20000, 16318}}},
        FrequencyCase{"At49Point8Hz", 49800, 0, 100000, {{9157, 20000, 29999}}},
        FrequencyCase{"At49Point79Hz", 49790, 0, 100000, {{7000, 20000, 16515}}},
        // 0 or NaN on every step: an increase that stands at 100 %, so the
        // set-point of 50 % no longer limits.
        FrequencyCase{"At50HzSetpoint50Percent", 50000, 0, 50000, {{7000, 20000, 16384}}},
        FrequencyCase{"AtZeroSetpoint50Percent", 0, 0, 50000, {{9157, 20000, 29999}}},
        FrequencyCase{"AtNaNSetpoint50Percent", kNaN, 0, 50000, {{9157, 20000, 29999}}}),
    [](const ::testing::TestParamInfo<FrequencyCase>& info) { return info.param.name; });

// An event from full power: 50.5 Hz (or 49.5 Hz) on steps 12001-20000, then
// 50 Hz. The limit stands at the 50 % of activation for three steps, follows
// the averaged frequency, returns to 50 % at 0.16 % per 1000 steps when the
// average is back inside the release band, holds 50 % and ramps back to
// 100 % at the same rate.
struct EventCase {
  const char* name;
  double frequency;
  std::vector<Held> held;
};

void PrintTo(const EventCase& c, std::ostream* os) {
  *os << c.name;
}

class Event : public ::testing::TestWithParam<EventCase> {};

TEST_P(Event, ReturnsAtPointOneSixPercentPerThousandSteps) {
  const EventCase& c = GetParam();
  expectHeld(loadedRun(exampleWith(51000, c.frequency, 12001, 20000)), c.held);
}

INSTANTIATE_TEST_SUITE_P(GuidePf, Event,
                         ::testing::Values(EventCase{"OverFrequency",
                                                     50500,
                                                     {{12001, 12046, 29999},
                                                      {12047, 12049, 16384},
                                                      {12050, 12057, 16056},
                                                      {12102, 20010, 14417},
                                                      {20055, 20140, 16056},
                                                      {20141, 20141, 16059},
                                                      {26270, 30330, 16380},
                                                      {30331, 30331, 16384},
                                                      {31000, 31000, 16416},
                                                      {41000, 41000, 16941},
                                                      {51000, 51000, 17465}}},
                                           EventCase{"UnderFrequency",
                                                     49500,
                                                     {{12001, 12046, 29999},
                                                      {12047, 12049, 16384},
                                                      {12050, 12057, 17039},
                                                      {12102, 20010, 20316},
                                                      {20055, 20100, 17039},
                                                      {20101, 20101, 17036},
                                                      {32545, 36669, 16384},
                                                      {40000, 40000, 16560},
                                                      {45000, 45000, 16823}}}),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                           return info.param.name;
                         });

// During the return of the over-frequency event above, commands inserted
// after step 30000.
struct EndCase {
  const char* name;
  std::vector<double> commands;
  std::vector<Held> held;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class EventEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(EventEnd, OnlyAResetEndsIt) {
  const EndCase& c = GetParam();
  Steps steps = exampleWith(51000, 50500, 12001, 20000);
  std::size_t after = 30000;
  for (const double command : c.commands) insertAfter(steps, after++, command);
  expectHeld(loadedRun(steps), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    GuidePf, EventEnd,
    ::testing::Values(
        // The same outputs, one step later.
        EndCase{"Configure",
                {kConfigure},
                {{30001, 30331, 16380}, {30332, 30332, 16384}, {41001, 41001, 16941}}},
        // The start-up ramp from 0 again, up to the current limit.
        EndCase{"ResetAndConfigure",
                {kReset, kConfigure},
                {{30001, 30002, 0}, {30003, 30003, 3}, {39160, 51002, 29999}}},
        EndCase{"ResetAlone", {kReset}, {{30001, 51001, 0}}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// ---- Negative power set-points -------------------------------------------

// A negative set-point is a negative upper limit: the request is raised to
// the minimum consumption (30 W) whatever its size.
struct SetpointCase {
  const char* name;
  bool reference;  // the reference inverter, else the example
  double setpoint;
  double active;  // on every step from the first run on
};

void PrintTo(const SetpointCase& c, std::ostream* os) {
  *os << c.name;
}

class NegativeSetpoint : public ::testing::TestWithParam<SetpointCase> {};

TEST_P(NegativeSetpoint, GivesTheMinimumConsumptionCurrent) {
  const SetpointCase& c = GetParam();
  std::vector<Held> held;
  Outputs outputs;
  if (c.reference) {
    Driven block(referenceInverter());
    block.in.powerSetpoint[0] = c.setpoint;
    block.step(kReset);
    block.step(kConfigure);
    block.step(kRun, 5000);
    outputs = block.outputs;
    held = {{3, 5002, c.active}};
  } else {
    outputs = loadedRun(exampleWith(2552, 50000, 1, 2552, 0, c.setpoint));
    // The set-point ramp leaves 0 at 0.2 % per step: its target from step 4.
    held = {{4, 1502, c.active}, {2153, 2552, c.active}};
  }
  expectHeld(outputs, held);
}

INSTANTIATE_TEST_SUITE_P(
    GuideNegativeSetpoint, NegativeSetpoint,
    ::testing::Values(SetpointCase{"ReferenceMinus0Point01Percent", true, -10, -81},
                      SetpointCase{"ReferenceMinus1Percent", true, -1000, -81},
                      SetpointCase{"ReferenceMinus50Percent", true, -50000, -81},
                      SetpointCase{"ReferenceMinus100Percent", true, -100000, -81},
                      SetpointCase{"ReferenceMinus150Percent", true, -150000, -81},
                      SetpointCase{"ReferenceZero", true, 0, 0},
                      SetpointCase{"ReferencePlus0Point01Percent", true, 10, 2},
                      // At 10 kW the lower bound (-101) lies below the
                      // minimum consumption (-98): a limit between them passes.
                      SetpointCase{"ExampleMinus0Point01Percent", false, -10, -98},
                      SetpointCase{"ExampleMinus0Point3Percent", false, -300, -98},
                      SetpointCase{"ExampleMinus0Point305Percent", false, -305, -99},
                      SetpointCase{"ExampleMinus0Point31Percent", false, -310, -101},
                      SetpointCase{"ExampleMinus100Percent", false, -100000, -101}),
    [](const ::testing::TestParamInfo<SetpointCase>& info) { return info.param.name; });

}  // namespace
