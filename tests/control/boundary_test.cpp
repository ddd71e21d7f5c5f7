// Inputs outside the supported range: every conversion is defined, nothing
// crashes or trips the sanitizers, and an unusable specification leaves the
// model not ready.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "control/double_conversion.h"
#include "control/double_inputs.h"
#include "control/model_objects.h"
#include "control/step_function.h"
#include "model_driver.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The step function reads the double inputs only through readInput, which
// takes the elements inside the input's width and no other: a read past a
// port does not compile.
template <DoubleInput Input, int32_t Element>
constexpr bool kReadable = requires(const double* signal) {
  readInput<Input, Element>(signal);
};

template <DoubleInput Input>
constexpr bool readsExactlyItsWidth() {
  constexpr int32_t width = doubleInputWidth(Input);
  return kReadable<Input, 0> && kReadable<Input, width - 1> && !kReadable<Input, width> &&
         !kReadable<Input, -1>;
}
static_assert(readsExactlyItsWidth<DoubleInput::PowerSetpoint>() &&
                  readsExactlyItsWidth<DoubleInput::PhaseVoltages>() &&
                  readsExactlyItsWidth<DoubleInput::GridFrequency>() &&
                  readsExactlyItsWidth<DoubleInput::PositiveSequenceVoltage>() &&
                  readsExactlyItsWidth<DoubleInput::NegativeSequenceVoltage>() &&
                  readsExactlyItsWidth<DoubleInput::ActivePower>(),
              "readInput reaches outside an input's width");

TEST(Conversions, TruncationHasAResultForEveryDouble) {
  struct Case {
    double in;
    int32_t out;
  };
  const Case cases[] = {
      {kNaN, 0},
      {kInf, INT32_MAX},
      {-kInf, INT32_MIN},
      {2147483648.0, INT32_MAX},
      {1e300, INT32_MAX},
      {2147483647.9, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {-1e300, INT32_MIN},
      {950.7, 950},
      {-950.7, -950},
      {-0.0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncToInt32(c.in), c.out) << c.in;
    EXPECT_EQ(truncToUint32(c.in), static_cast<uint32_t>(c.out)) << c.in;
  }
  EXPECT_EQ(truncToUint32(-1.0), 0xFFFFFFFFu);
}

// Every input element of the block, in order: the settings, the double input
// ports, the specification.
double* inputElement(ModelDriver& m, int index) {
  kp::StepInputs& in = m.in;
  const std::span<double> inputs[] = {
      in.settings,      in.powerSetpoint,           in.phaseVoltages,
      in.gridFrequency, in.positiveSequenceVoltage, in.negativeSequenceVoltage,
      in.activePower,   in.specification,
  };
  for (const std::span<double> input : inputs) {
    const int size = static_cast<int>(input.size());
    if (index < size) return &input[static_cast<std::size_t>(index)];
    index -= size;
  }
  return nullptr;
}
constexpr int kInputElements =
    kSettingsElementCount + kDoubleInputElementCount + kSpecificationElementCount;

struct BadValue {
  const char* name;
  double value;
};
const BadValue kBadValues[] = {
    {"NaN", kNaN},          {"+inf", kInf},   {"-inf", -kInf},
    {"huge", 1e15},         {"-huge", -1e15}, {"max", 2147483647.0},
    {"min", -2147483648.0}, {"-1", -1.0},     {"zero", 0.0},
};

class BadInput : public ::testing::TestWithParam<BadValue> {};

// Each bad value in each input position, held through reset, configure (in
// every reactive mode the settings allow) and run steps; the element 0 case
// also replaces the command itself. Only reaching the end without a crash or
// sanitizer report is checked, plus outputs that stay finite integers.
TEST_P(BadInput, EveryPositionRunsDefined) {
  for (int position = 0; position < kInputElements; ++position) {
    for (double mode : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}) {
      ModelDriver m;
      m.in.settings[1] = mode;
      m.in.settings[2] = 900;
      m.in.settings[3] = 30000;
      m.in.settings[4] = 1000;
      m.in.settings[5] = 10.0;
      m.in.settings[6] = 2000;
      m.in.settings[8] = 10;
      double* element = inputElement(m, position);
      const double good = *element;
      *element = GetParam().value;
      m.reset();
      m.configure();
      m.run(40);
      if (position != 0) *element = good;  // recover with good values
      m.run(40);
      *element = GetParam().value;
      if (position == 0) continue;
      m.configure();
      m.run(40);
      for (double out : m.out) {
        ASSERT_FALSE(std::isnan(out)) << "position " << position;
        ASSERT_EQ(out, static_cast<double>(static_cast<int64_t>(out)));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Values, BadInput, ::testing::ValuesIn(kBadValues), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) {
    if (ch == '+') ch = 'P';
    if (ch == '-') ch = 'M';
  }
  return n;
});

TEST(NotReady, RunBeforeAnyResetGivesZerosAndChangesNothing) {
  ModelDriver m;
  m.configure();  // configure works as always
  const int32_t limit = controlState.startupRamp.outputQ15();
  m.run(30);
  for (double out : m.out) EXPECT_EQ(out, 0.0);
  EXPECT_EQ(stepValues.stepCounter, 0);
  EXPECT_EQ(controlState.startupRamp.outputQ15(), limit);
  EXPECT_EQ(controlState.avgFreqRaw, 0);
}

TEST(NotReady, UnusableSpecificationLeavesTheModelNotReady) {
  struct Case {
    const char* name;
    int element;
    double value;
  };
  // Rated power below 3 W, current range below 2, nominal voltage below 1 (as
  // truncated), and the all-zero specification.
  const Case cases[] = {{"rated power 2.9", 0, 2.9},   {"current range 1.9", 1, 1.9},
                        {"current range -4", 1, -4.0}, {"nominal 0.5", 7, 0.5},
                        {"rated NaN", 0, kNaN},        {"nominal -inf", 7, -kInf}};
  for (const Case& c : cases) {
    ModelDriver m;
    m.reset();
    m.configure();
    m.run(20);
    ASSERT_TRUE(stepValues.ready);
    ASSERT_NE(m.out[0], 0.0);
    m.in.specification[c.element] = c.value;
    m.out[4] = 1.0;
    m.reset();
    EXPECT_FALSE(stepValues.ready) << c.name;
    EXPECT_EQ(m.out[0], 0.0) << c.name;
    EXPECT_EQ(m.out[4], 1.0) << c.name;  // the reset still leaves output 4 alone
    // Nothing of the specification was applied.
    EXPECT_EQ(qorParameter.ratedActivePower.value, 9000) << c.name;
    EXPECT_EQ(qorParameter.currentRange.value, 50000) << c.name;
    m.run(5);
    for (double out : m.out) EXPECT_EQ(out, 0.0) << c.name;
  }
}

TEST(NotReady, ZeroSpecificationThenUsableOne) {
  ModelDriver m;
  for (double& v : m.in.specification) v = 0.0;
  m.reset();
  m.configure();
  m.run(20);
  EXPECT_FALSE(stepValues.ready);
  for (double out : m.out) EXPECT_EQ(out, 0.0);
  // The next reset with a usable specification makes the model ready.
  ModelDriver good;
  good.reset();
  good.configure();
  good.run(100);
  EXPECT_TRUE(stepValues.ready);
  EXPECT_EQ(good.out[0], 241.0);  // the reference inverter's 100th start-up step
}

TEST(LowVoltage, NonPositiveSequenceVoltageGivesNoCurrent) {
  for (double u : {0.0, -2300.0, 0.9, kNaN}) {
    ModelDriver m;
    m.reset();
    m.configure();
    m.run(10000);
    m.in.positiveSequenceVoltage[0] = u;
    m.run(1);
    EXPECT_EQ(m.out[0], 0.0) << u;
    EXPECT_EQ(m.out[1], 0.0) << u;
  }
}

TEST(LowVoltage, TinyVoltageStaysInsideTheCurrentLimit) {
  // At 0.1 V the rated currents saturate; the current vector is still
  // limited to the circle of the specification's current limit.
  for (double mode : {0.0, 1.0, 2.0, 3.0}) {
    ModelDriver m;
    m.in.settings[1] = mode;
    m.in.settings[2] = 900;
    m.in.settings[3] = 30000;
    m.in.settings[4] = 1500;
    m.in.specification[2] = 20000;
    m.reset();
    m.configure();
    m.run(10000);
    m.in.positiveSequenceVoltage[0] = 1.0;
    m.run(1);
    const double d = m.out[0];
    const double q = m.out[1];
    EXPECT_LE(d * d + q * q, 20000.0 * 20000.0 + 1.0) << mode;
  }
}

}  // namespace
