// Fault current calculations on a recorded fault: the passive and zero-current
// modes, the k-factor injection in whole percent, and the unbalanced injection
// with its joint scale-down and active-current room.
#include "frt/calculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "config/registry.h"
#include "control/model_objects.h"
#include "frt/detection.h"

namespace {

using qor::frt::calculation::ActiveBaundaryBased;
using qor::frt::calculation::ActiveDynSupUnbalancedInjection;
using qor::frt::calculation::ActiveNominalBased;
using qor::frt::calculation::CalcMode;
using qor::frt::calculation::Passiv;
using qor::frt::calculation::ZeroCurrent;
using qor::frt::detection::FaultCapture;
using qor::frt::detection::Static;

// Outputs pre-filled with marks, to see which ones a calculation writes.
struct Outputs {
  int32_t active = 7001;
  int32_t reactive = 7002;
  int32_t negA = 7003;
  int32_t negB = 7004;
};

// A recorded fault, the rated peak current and the control core's
// compensation; no compensation and no offset unless a test sets them.
class Calculation : public ::testing::Test {
 protected:
  void SetUp() override {
    qorParameter.ratedPeakCurrentQ15 = 32768;
    qorParameter.compensationK1 = 0;
    qorParameter.compensationK2 = 0;
    qorParameter.compensationK3 = 1;
    controlState.reactiveOffset = 0;
  }
  // Compensation current c = u x 1 / 10, so compensateReactiveCurrent(q, u) = q - u / 10.
  static void compensateByTenthOfVoltage() {
    qorParameter.compensationK2 = 1;
    qorParameter.compensationK3 = 10;
  }
  void record(int32_t reference, int32_t activeBefore, int32_t reactiveBefore) {
    detection.capture = FaultCapture{reference, activeBefore, reactiveBefore};
  }
  Outputs run(CalcMode& mode, int32_t u, int32_t neg1 = 0, int32_t neg2 = 0) {
    Outputs out;
    mode.detection = &detection;
    mode.calculate(u, neg1, neg2, &out.active, &out.reactive, &out.negA, &out.negB);
    return out;
  }

  Static detection{2};
};

TEST_F(Calculation, PassivWithoutCompensationHoldsThePreFaultSetpoints) {
  Passiv passiv{2};
  record(2300, 1234, -567);
  const Outputs out = run(passiv, 1150);
  EXPECT_EQ(out.active, 1234);
  EXPECT_EQ(out.reactive, -567);
  EXPECT_EQ(out.negA, 0);
  EXPECT_EQ(out.negB, 0);
}

// reactive = compensate(Qpre - R, u) = (-567 - 100) - 1150 / 10 = -782.
TEST_F(Calculation, PassivRemovesTheOffsetAndCompensatesForThePresentVoltage) {
  Passiv passiv{2};
  compensateByTenthOfVoltage();
  controlState.reactiveOffset = 100;
  record(2300, 1234, -567);
  const Outputs out = run(passiv, 1150);
  EXPECT_EQ(out.active, 1234);
  EXPECT_EQ(out.reactive, -782);
}

TEST_F(Calculation, ZeroCurrentLeavesOnlyTheCompensation) {
  ZeroCurrent zero{2};
  record(2300, 1234, -567);
  Outputs out = run(zero, 1150);
  EXPECT_EQ(out.active, 0);
  EXPECT_EQ(out.reactive, 0);
  EXPECT_EQ(out.negA, 0);
  EXPECT_EQ(out.negB, 0);

  compensateByTenthOfVoltage();
  controlState.reactiveOffset = 100;  // not used by this mode
  out = run(zero, 1150);
  EXPECT_EQ(out.reactive, -115);  // 0 - 1150 / 10
}

TEST_F(Calculation, BaundaryBasedWritesNothing) {
  ActiveBaundaryBased boundary{2};
  record(2300, 1234, -567);
  const Outputs out = run(boundary, 1150);
  EXPECT_EQ(out.active, 7001);
  EXPECT_EQ(out.reactive, 7002);
  EXPECT_EQ(out.negA, 7003);
  EXPECT_EQ(out.negB, 7004);
}

// d = (Uref - u) x 100 / nominal; q = ((d x P) / 100) x gain / 1000 + Qpre - R,
// compensated, clamped to [-P, P]. P = 32768, nominal 2300, Uref 2300.
struct NominalCase {
  const char* name;
  int32_t u;
  int32_t gain;
  int32_t reactiveBefore;
  int32_t offset;
  bool compensate;
  int32_t reactive;
};

class NominalBased : public Calculation, public ::testing::WithParamInterface<NominalCase> {};

TEST_P(NominalBased, InjectsByTheDropInWholePercent) {
  const NominalCase& c = GetParam();
  ActiveNominalBased mode{2};
  mode.gain.value = c.gain;
  controlState.reactiveOffset = c.offset;
  if (c.compensate) compensateByTenthOfVoltage();
  record(2300, 999, c.reactiveBefore);
  const Outputs out = run(mode, c.u, 11, 22);
  EXPECT_EQ(out.reactive, c.reactive) << c.name;
  EXPECT_EQ(out.active, 0);
  EXPECT_EQ(out.negA, 0);
  EXPECT_EQ(out.negB, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NominalBased,
    ::testing::Values(
        // d = 50; (50 x 32768) / 100 = 16384, x 2000 / 1000 = 32768; + 1000 = 33768 -> P.
        NominalCase{"half voltage, k 2, clamped", 1150, 2000, 1000, 0, false, 32768},
        // 32768 - 1000 = 31768, inside the range.
        NominalCase{"half voltage, k 2", 1150, 2000, -1000, 0, false, 31768},
        // 32768 - 1000 - 200 - 1150 / 10 = 31453.
        NominalCase{"with offset and compensation", 1150, 2000, -1000, 200, true, 31453},
        // Gain 0 holds Qpre, clamped to +-P.
        NominalCase{"gain 0", 1150, 0, 500, 0, false, 500},
        NominalCase{"gain 0, clamped high", 1150, 0, 40000, 0, false, 32768},
        NominalCase{"gain 0, clamped low", 1150, 0, -40000, 0, false, -32768},
        // Rise: d = -23000 / 2300 = -10; -327680 / 100 = -3276; x 2 = -6552.
        NominalCase{"rise", 2530, 2000, 0, 0, false, -6552},
        // d = 1 x 100 / 2300 = 0: a drop below one percent injects nothing.
        NominalCase{"drop below one percent", 2299, 2000, 0, 0, false, 0}),
    [](const ::testing::TestParamInfo<NominalCase>& info) {
      return "case" + std::to_string(info.index);
    });

// A nominal voltage of 0 is never a divisor: no drop is measured.
TEST_F(Calculation, NominalBasedWithZeroNominalVoltageMeasuresNoDrop) {
  ActiveNominalBased mode{2};
  mode.gain.value = 2000;
  mode.nominalVoltage.value = 0;
  record(2300, 0, 1500);
  EXPECT_EQ(run(mode, 0).reactive, 1500);
}

// Reference inverter: P = 24173, nominal 2300, Uref 2300.
class UnbalancedInjection : public Calculation {
 protected:
  void SetUp() override {
    Calculation::SetUp();
    qorParameter.ratedPeakCurrentQ15 = 24173;
  }
  ActiveDynSupUnbalancedInjection mode{2};
};

// Symmetric dip to 50 %, k 2: d = 1150 x 1000 / 2300 = 500;
// (500 x 24173) / 1000 = 12086, x 2000 / 1000 = 24172 = q; b = 0; total 24172 <= P.
// w = 10000 x 95 / (100 - 50) = 19000; room = sqrt(24173^2 - 24172^2) = sqrt(48345) = 219.
TEST_F(UnbalancedInjection, KFactorTwoLeavesOnlyASliverOfRoom) {
  mode.gain.value = 2000;
  record(2300, 10000, 0);
  const Outputs out = run(mode, 1150);
  EXPECT_EQ(out.reactive, 24172);
  EXPECT_EQ(out.active, 219);
  EXPECT_EQ(out.negA, 0);
  EXPECT_EQ(out.negB, 0);
}

// k 1: q = 12086; room = sqrt(24173^2 - 12086^2) = sqrt(438262533) = 20934;
// w = 19000 is the smaller.
TEST_F(UnbalancedInjection, ActiveCurrentIsTheSmallerOfRaisedPreFaultCurrentAndRoom) {
  mode.gain.value = 1000;
  record(2300, 10000, 0);
  const Outputs out = run(mode, 1150);
  EXPECT_EQ(out.reactive, 12086);
  EXPECT_EQ(out.active, 19000);
}

// Pre-fault active 0: w = 0, so active = 0, raised to P >> 7 = 24173 >> 7 = 188.
TEST_F(UnbalancedInjection, ActiveCurrentNeverFallsBelowItsFloor) {
  mode.gain.value = 2000;
  record(2300, 0, 0);
  EXPECT_EQ(run(mode, 1150).active, 188);
}

// Qpre and R enter the request: d = 0 (u = Uref), q = 0 + 3000 - 500 = 2500,
// then compensate: 2500 - 2300 / 10 = 2270.
TEST_F(UnbalancedInjection, PreFaultReactiveEntersWithoutItsOffset) {
  mode.gain.value = 2000;
  controlState.reactiveOffset = 500;
  compensateByTenthOfVoltage();
  record(2300, 0, 3000);
  EXPECT_EQ(run(mode, 2300).reactive, 2270);
}

// P = 32768, q = 30000 (gain 0, Qpre 30000), negative sequence 6000 and 8000
// (nominal 2048: neg x 32768 / 2048 = neg x 16; neg2 = 375 -> A, neg1 = 500 -> B),
// b = 10000, total 40000 > P: f = (32768 << 8) / 40000 = 209;
// q = 209 x 30000 >> 8 = 24492, A = 209 x 6000 >> 8 = 4898, B = 209 x 8000 >> 8 = 6531;
// active stays 0 and is raised to 32768 >> 7 = 256.
TEST_F(UnbalancedInjection, TotalAbovePeakScalesAllThreeJointly) {
  qorParameter.ratedPeakCurrentQ15 = 32768;
  mode.nominalVoltage.value = 2048;
  mode.gainNegSeq.value = 1000;
  record(2048, 20000, 30000);
  const Outputs out = run(mode, 2048, 500, 375);
  EXPECT_EQ(out.reactive, 24492);
  EXPECT_EQ(out.negA, 4898);
  EXPECT_EQ(out.negB, 6531);
  EXPECT_EQ(out.active, 256);
}

// The same with every sign negative: the >> 8 rounds toward minus infinity:
// -6270000 >> 8 = -24493, -1254000 >> 8 = -4899, -1672000 >> 8 = -6532.
TEST_F(UnbalancedInjection, ScaleDownShiftsArithmetically) {
  qorParameter.ratedPeakCurrentQ15 = 32768;
  mode.nominalVoltage.value = 2048;
  mode.gainNegSeq.value = 1000;
  record(2048, 20000, -30000);
  const Outputs out = run(mode, 2048, -500, -375);
  EXPECT_EQ(out.reactive, -24493);
  EXPECT_EQ(out.negA, -4899);
  EXPECT_EQ(out.negB, -6532);
}

// Total exactly P is not scaled: q = Qpre = 24173, room = 0, w = 0 -> floor 188.
TEST_F(UnbalancedInjection, TotalEqualToPeakIsNotScaled) {
  record(2300, 1000, 24173);
  const Outputs out = run(mode, 2300);
  EXPECT_EQ(out.reactive, 24173);
  EXPECT_EQ(out.active, 188);
}

// Large negative-sequence components: with gain 1918, A = B = ((2300 x 24173) / 2300)
// x 1918 / 1000 = 46363. 46363^2 x 2 = 4299055538 exceeds 32 bits (a 32-bit sum
// would wrap to 4088242, b = 2021, and nothing would be scaled); saturated at
// 0xFFFFFFFF, b = 65535, total 65535 > P: f = (24173 << 8) / 65535 = 94,
// A = B = 94 x 46363 >> 8 = 17023, magnitude sqrt(2) x 17023 = 24074 <= P.
TEST_F(UnbalancedInjection, LargeNegativeSequenceIsScaledIntoThePeakCurrent) {
  mode.gainNegSeq.value = 1918;
  record(2300, 0, 0);
  const Outputs out = run(mode, 2300, 2300, 2300);
  EXPECT_EQ(out.negA, 17023);
  EXPECT_EQ(out.negB, 17023);
  EXPECT_EQ(out.reactive, 0);
  const double magnitude = std::hypot(out.reactive, std::hypot(out.negA, out.negB));
  EXPECT_LE(magnitude, 24173.0);
}

// neg2 = 100000: 100000 x 24173 = 2417300000 leaves 32 bits; in 64 bits
// / 2300 = 1051000, limited to 65535. b = 65535 > P: f = (24173 << 8) / 65535 = 94,
// A = 94 x 65535 >> 8 = 24063, within P.
TEST_F(UnbalancedInjection, NegativeSequenceProductsAreFormedWide) {
  mode.gainNegSeq.value = 1000;
  record(2300, 0, 0);
  const Outputs out = run(mode, 2300, 0, 100000);
  EXPECT_EQ(out.negA, 24063);  // b = 65535: f = 94
  EXPECT_EQ(out.negB, 0);
}

// k-factor 200: 12086 x 200000 = 2417200000 leaves 32 bits (it would wrap
// negative); in 64 bits /1000 = 2417200, limited to 65535, then scaled by
// f = 94: 94 x 65535 >> 8 = 24063, still an injection of the right sign.
TEST_F(UnbalancedInjection, LargeKFactorKeepsTheSignOfTheInjection) {
  mode.gain.value = 200000;
  record(2300, 0, 0);
  const Outputs out = run(mode, 1150);
  EXPECT_EQ(out.reactive, 24063);
  EXPECT_EQ(out.active, 188);
}

// Drop of exactly 100 %: d = 2300 x 1000 / 2300 = 1000, 100 - d / 10 = 0; the
// cap 1000000 is the quotient, so the room decides: gain 500 gives
// q = 24173 x 500 / 1000 = 12086, room sqrt(24173^2 - 12086^2) = 20934.
TEST_F(UnbalancedInjection, FullDropTakesTheRoom) {
  mode.gain.value = 500;
  record(2300, 5000, 0);
  const Outputs out = run(mode, 0);
  EXPECT_EQ(out.reactive, 12086);
  EXPECT_EQ(out.active, 20934);
}

// Drop beyond 101 %: u = -30, d = 2330000 / 2300 = 1013, divisor 100 - 101 = -1,
// w = 100 x 95 / -1 = -9500, the smaller; raised to the floor 188.
TEST_F(UnbalancedInjection, DropBeyondFullScaleEndsAtTheFloor) {
  record(2300, 100, 0);
  EXPECT_EQ(run(mode, -30).active, 188);
}

// The room is formed in 64 bits: with P = 100000 (below 2^23) and nothing
// injected, (P - b)^2 - q^2 = 10^10 saturates at 0xFFFFFFFF, room 65535;
// w = 100000 x 95 / 100 = 95000, so the active current is 65535.
TEST_F(UnbalancedInjection, RoomSquareSaturates) {
  qorParameter.ratedPeakCurrentQ15 = 100000;
  record(2300, 100000, 0);
  EXPECT_EQ(run(mode, 2300).active, 65535);
}

// A nominal voltage of 0 is never a divisor: no drop and no negative-sequence
// current; q = Qpre = 1000, room sqrt(24173^2 - 1000^2) = 24152, w = 0 -> 188.
TEST_F(UnbalancedInjection, ZeroNominalVoltageInjectsOnlyThePreFaultReactive) {
  mode.gain.value = 2000;
  mode.gainNegSeq.value = 1000;
  mode.nominalVoltage.value = 0;
  record(2300, 0, 1000);
  const Outputs out = run(mode, 0, 500, 500);
  EXPECT_EQ(out.reactive, 1000);
  EXPECT_EQ(out.negA, 0);
  EXPECT_EQ(out.negB, 0);
  EXPECT_EQ(out.active, 188);
}

TEST(ActiveValues, RegisterGainNegativeGainAndNominalVoltageButNotThemselves) {
  const uint32_t first = ObjectRegistry::objectCount;
  ActiveDynSupUnbalancedInjection mode{3};
  ASSERT_EQ(ObjectRegistry::objectCount, first + 3);
  EXPECT_EQ(ObjectRegistry::objects[first], &mode.gain);
  EXPECT_EQ(ObjectRegistry::objects[first + 1], &mode.gainNegSeq);
  EXPECT_EQ(ObjectRegistry::objects[first + 2], &mode.nominalVoltage);
  EXPECT_EQ(mode.gain.id, 0x8003191Cu);
  EXPECT_EQ(mode.gain.value, 0);
  EXPECT_EQ(mode.gain.exponent, -3);
  EXPECT_EQ(mode.gain.mode, ParameterMode::Optional);
  EXPECT_EQ(mode.gainNegSeq.id, 0x8503191Cu);
  EXPECT_EQ(mode.gainNegSeq.exponent, -3);
  EXPECT_EQ(mode.gainNegSeq.mode, ParameterMode::Optional);
  EXPECT_EQ(mode.nominalVoltage.id, 0x81001E01u);
  EXPECT_EQ(mode.nominalVoltage.value, 2300);
  EXPECT_EQ(mode.nominalVoltage.exponent, -1);
  EXPECT_EQ(mode.nominalVoltage.mode, ParameterMode::Mandatory);
}

}  // namespace
