// Current set-points: the tan phi table, the reactive current paths, the
// corrections and the current-circle limiting.
#include "control/current_setpoints.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "control/control_interface.h"
#include "control/model_objects.h"
#include "control/power_limits.h"
#include "control/tan_phi_table.h"
#include "model_driver.h"

namespace {

// The reference inverter after a reset: maxQ at 2300 is 1800 * 18536 / 2300 = 14506.
class CurrentSetpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelDriver model;
    model.reset();
  }
};

TEST(TanPhiTable, TellingRows) {
  struct Row {
    uint32_t index;
    int32_t value;
  };
  const Row rows[] = {{0, 15728639}, {1, 16383991}, {70, 233482}, {71, 230178},
                      {300, 52097},  {600, 21845},  {800, 12287}, {1000, 0}};
  for (const Row& r : rows) EXPECT_EQ(tanPhiTable[r.index], r.value) << r.index;
  // Indices beyond the table read its last entry.
  EXPECT_EQ(tanPhiAt(1001), 0);
  EXPECT_EQ(tanPhiAt(0xFFFFFFFFu), 0);
  EXPECT_EQ(tanPhiAt(71), 230178);
}

TEST(CircleLimiting, ProportionalActiveFirstAndReactiveFirst) {
  // Proportional: m = 30000, f = (20000 << 15) / 30000 = 21845,
  // d = (30000 * 21845) >> 15 = 19999.
  int32_t d = 30000;
  int32_t q = 0;
  limitCurrentVector(&d, &q, 0, 20000, false);
  EXPECT_EQ(d, 19999);
  EXPECT_EQ(q, 0);
  // Active first: d clamped to 20000, nothing of the circle remains for q.
  d = 30000;
  q = 10000;
  limitCurrentVector(&d, &q, 0, 20000, true);
  EXPECT_EQ(d, 20000);
  EXPECT_EQ(q, 0);
  // Reactive first: q clamped to 20000, d gets 0.
  int16_t dOut = 0;
  int16_t qOut = 0;
  limitCurrentVectorShort(&dOut, &qOut, 10000, 25000, 20000, 0, false);
  EXPECT_EQ(qOut, 20000);
  EXPECT_EQ(dOut, 0);
  // Inside the circle nothing changes.
  d = 3000;
  q = 4000;
  limitCurrentVector(&d, &q, 0, 5000, false);
  EXPECT_EQ(d, 3000);
  EXPECT_EQ(q, 4000);
}

TEST(CircleLimiting, HugeComponentsStayDefined) {
  // Squares beyond 32 bits (as at a very low voltage) are formed in 64 bits.
  EXPECT_EQ(circleRemainder(INT32_MAX, 20000), 0);
  EXPECT_EQ(circleRemainder(INT32_MIN, 20000), 0);
  EXPECT_EQ(limitToCircle(INT32_MAX, 0, 20000), 20000);
  int32_t d = INT32_MAX;
  int32_t q = INT32_MIN;
  limitCurrentVector(&d, &q, 0, 20000, false);
  EXPECT_LE(static_cast<int64_t>(d) * d + static_cast<int64_t>(q) * q, 20000LL * 20000);
}

TEST_F(CurrentSetpoints, SmallCosPhiTakesTheMaximumReactiveCurrent) {
  int32_t active = 100;
  EXPECT_EQ(reactiveCurrentForCosPhi(&active, 70, 2300, false), 14506);
  EXPECT_EQ(reactiveCurrentForCosPhi(&active, -70, 2300, false), -14506);
  EXPECT_EQ(reactiveCurrentForCosPhi(&active, 0, 2300, false), 14506);
}

TEST_F(CurrentSetpoints, CosPhiFromTheTable) {
  // Empty history: mean of 100 is 10; (230178 * 10) >> 14 = 140.
  int32_t active = 100;
  EXPECT_EQ(reactiveCurrentForCosPhi(&active, 71, 2300, false), 140);
  EXPECT_EQ(active, 100);
  // A cos phi beyond 1000 reads the last entry (0), never outside the table.
  EXPECT_EQ(reactiveCurrentForCosPhi(&active, 5000, 2300, false), 0);
  EXPECT_EQ(reactiveCurrentForCosPhi(&active, INT32_MIN, 2300, false), 0);
}

TEST_F(CurrentSetpoints, CosPhiBeyondTheLimitScalesTheActiveCurrent) {
  // History full of 20000: r = (52097 * 20000) >> 14 = 1041940000 >> 14 =
  // 63594 > maxQ 14506, active := 14506 * 20000 / 63594 = 4562, r := 14506.
  for (bool keep : {false, true}) {
    int32_t active = 20000;
    for (int i = 0; i < 10; ++i) {
      active = 20000;
      reactiveCurrentForCosPhi(&active, 300, 2300, true);
    }
    active = 20000;
    const int32_t r = reactiveCurrentForCosPhi(&active, -300, 2300, keep);
    EXPECT_EQ(r, keep ? -63594 : -14506);
    EXPECT_EQ(active, keep ? 20000 : 4562);
  }
}

TEST_F(CurrentSetpoints, TanPhiPath) {
  struct Case {
    int32_t active;
    int32_t tanPhi;
    bool keep;
    int32_t reactive;
    int32_t activeAfter;
  };
  const Case cases[] = {
      {10000, 400, false, 4000, 10000},      // 10000 * 400 / 1000, within maxQ
      {20000, 1000, false, 14506, 14506},    // 20000 > 14506: active 20000 * 14506 / 20000
      {20000, -1000, false, -14506, 14506},  // sign of tan phi
      {20000, 1000, true, 20000, 20000},     // keep: both stay
      {0, 1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t active = c.active;
    EXPECT_EQ(reactiveCurrentForTanPhi(&active, c.tanPhi, 2300, c.keep), c.reactive);
    EXPECT_EQ(active, c.activeAfter);
  }
}

TEST_F(CurrentSetpoints, ReactivePowerToCurrent) {
  EXPECT_EQ(reactivePowerToCurrent(900, 2300), 7253);    // 900 * 18536 / 2300
  EXPECT_EQ(reactivePowerToCurrent(5000, 2300), 14506);  // limited to 1800 var
  EXPECT_EQ(reactivePowerToCurrent(-5000, 2300), -14506);
  EXPECT_EQ(reactivePowerToCurrent(900, 0), 0);
  // 30 % of 3000 VA: (30000 / 100) * 3000 / 1000 = 900 var.
  EXPECT_EQ(reactiveCurrentForQrel(30000, 2300), 7253);
}

TEST_F(CurrentSetpoints, CosPhiMinCurrentLimitsTheReactiveCurrent) {
  qorParameter.cosPhiMinCurrent.value = 300;
  // (1000 * 52097) >> 14 = 3179.
  EXPECT_EQ(limitReactiveByCosPhiMin(1000, 50000, 100000), 3179);
  EXPECT_EQ(limitReactiveByCosPhiMin(-1000, -50000, 100000), -3179);
  EXPECT_EQ(limitReactiveByCosPhiMin(1000, 50000, 2000), 2000);
  qorParameter.cosPhiMinCurrent.value = 0;  // the current limit alone
  EXPECT_EQ(limitReactiveByCosPhiMin(1000, 50000, 20000), 20000);
  qorParameter.cosPhiMinCurrent.value = 5000;  // beyond the table: entry 1000 = 0
  EXPECT_EQ(limitReactiveByCosPhiMin(1000, 50000, 20000), 0);
}

TEST_F(CurrentSetpoints, Corrections) {
  QorParameter& p = qorParameter;
  p.reactiveBias.value = 5;
  EXPECT_EQ(addReactiveBias(0), -5);
  EXPECT_EQ(addReactiveBias(10), 15);
  EXPECT_EQ(addReactiveBias(-10), -15);
  p.activeOffset.value = 7;
  EXPECT_EQ(subtractActiveOffset(100), 93);

  // Coupling: (-16384 * 1000) >> 15 = -500; (-1 * 1) >> 15 = -1.
  p.couplingCoefficientD.value = 16384;
  EXPECT_EQ(correctReactiveCoupling(1000, 0), -500);
  p.couplingCoefficientD.value = 0;
  p.couplingCoefficientQ.value = 1;
  EXPECT_EQ(correctReactiveCoupling(0, 1), 0);
  EXPECT_EQ(correctReactiveCoupling(0, -1), -1);

  // Compensation: 2300 * 100 / 2300 + 2300 * 3 / 2 = 100 + 3450.
  p.compensationK1 = 100;
  p.compensationK2 = 3;
  p.compensationK3 = 2;
  int32_t out = 0;
  EXPECT_EQ(compensateReactiveCurrent(5000, 2300, &out), 1450);
  EXPECT_EQ(out, -3550);
  p.compensationK3 = 0;  // a zero divisor makes its term 0
  p.nominalVoltage.value = 0;
  EXPECT_EQ(compensateReactiveCurrent(5000, 2300, &out), 5000);
  EXPECT_EQ(out, 0);
}

TEST_F(CurrentSetpoints, ScaleToCosPhi) {
  EXPECT_EQ(scaleToCosPhi(300), 300);
  EXPECT_EQ(scaleToCosPhi(1000), 1000);
  EXPECT_EQ(scaleToCosPhi(1700), -300);
}

TEST_F(CurrentSetpoints, UpperLimitSourceHoldsForFiveUncutCalls) {
  // Start-up limit 10000 (source 1) binds; the other upper limits are higher.
  PowerLimitRegisters& r = powerLimitRegisters;
  r.startupUpperLimit = 10000;
  r.setpointLimit = 32767;
  r.frequencyUpperLimit = 32767;
  r.voltageUpperLimit = 32767;
  r.externalPowerLimit = 32767;
  r.irradiationUpperLimit = 32767;
  int16_t d = 32767;
  int16_t q = 0;
  computeCurrentSetpoints(&d, &q, 2300, 30000);
  EXPECT_EQ(d, 7377);  // (10000 * 24175) >> 15
  EXPECT_EQ(controlState.upperLimitSource, 1);
  for (int call = 1; call <= 6; ++call) {
    d = 0;  // below the bound: not cut
    computeCurrentSetpoints(&d, &q, 2300, 30000);
    EXPECT_EQ(controlState.upperLimitSource, call <= 5 ? 1 : 0) << call;
  }
  EXPECT_EQ(upperLimitHold(), 5u);
}

TEST_F(CurrentSetpoints, CurrentLimitIsClampedAndNoModeLeavesTheRequest) {
  powerLimitRegisters.startupUpperLimit = 32767;
  powerLimitRegisters.setpointLimit = 32767;
  powerLimitRegisters.frequencyUpperLimit = 32767;
  powerLimitRegisters.voltageUpperLimit = 32767;
  powerLimitRegisters.externalPowerLimit = 32767;
  powerLimitRegisters.irradiationUpperLimit = 32767;
  // Mode 0 at full request: 24174 inside the limit 24417; a negative
  // specification limit clamps to 0, a huge one to 32767 (then 24417 binds).
  // Limit 10000: f = (10000 << 15) / 24174 = 13555, d = (24174 * 13555) >> 15
  // = 9999, just inside the circle.
  struct Case {
    int32_t limit;
    int16_t d;
  };
  const Case cases[] = {{30000, 24174}, {INT32_MAX, 24174}, {-5, 0}, {10000, 9999}};
  for (const Case& c : cases) {
    int16_t d = 32767;
    int16_t q = 0;
    computeCurrentSetpoints(&d, &q, 2300, c.limit);
    EXPECT_EQ(d, c.d) << c.limit;
    EXPECT_EQ(q, 0);
  }
  controlState.activeReactiveMode = 9;
  int16_t d = 1234;
  int16_t q = -77;
  computeCurrentSetpoints(&d, &q, 2300, 30000);
  EXPECT_EQ(d, 1234);
  EXPECT_EQ(q, -77);
}

}  // namespace
