// The four reactive characteristic variants: their configurable values,
// registry entries, plain members after construction and their updates.
#include <gtest/gtest.h>

#include <cstdint>

#include "characteristics/qor_line_cos_phi_over_p.h"
#include "characteristics/qor_line_qrel_over_p.h"
#include "characteristics/qor_line_qrel_over_u.h"
#include "characteristics/qor_line_tan_phi_over_u.h"
#include "config/registry.h"
#include "control/model_objects.h"

namespace {

constexpr ParameterMode M = ParameterMode::Mandatory;
constexpr ParameterMode I = ParameterMode::Internal;

struct ValueRow {
  int defaultValue;
  uint32_t id;
  ParameterMode mode;
};

// Rows in registration order: x1, y1, x2, y2, x3, y3, x4, y4, timeConstant,
// lockIn, lockOut, minPower, delay.
constexpr ValueRow kCosPhiOverPValues[13] = {
    {5000, 0x90001921u, M},
    {850, 0x9100190fu, M},
    {10000, 0x92001921u, M},
    {1000, 0x9300190fu, M},
    {10000, 0x94001921u, M},
    {-1000, 0x9500190fu, M},
    {15000, 0x96001921u, M},
    {-850, 0x9700190fu, M},
    {5000, 0x8b00190du, M},
    {110000, 0x8500191eu, M},
    {90000, 0x8600191eu, M},
    {50000, 0x87001921u, M},
    {0, 0u, I},
};
constexpr ValueRow kQrelOverUValues[13] = {
    {92000, 0xa000191eu, M},  {100000, 0xa1001925u, M},  {96000, 0xa200191eu, M},
    {86600, 0xa3001925u, M},  {104000, 0xa400191eu, M},  {-86600, 0xa5001925u, M},
    {108000, 0xa600191eu, M}, {-100000, 0xa7001925u, M}, {5000, 0x8900190du, M},
    {100000, 0x85001921u, M}, {5000, 0x86001921u, M},    {0, 0u, M},
    {0, 0x8200190du, M},
};
constexpr ValueRow kQrelOverPValues[13] = {
    {0, 0x98001921u, M},
    {0, 0x99001925u, M},
    {0, 0x9a001921u, M},
    {0, 0x9b001925u, M},
    {0, 0x9c001921u, M},
    {0, 0x9d001925u, M},
    {0, 0x9e001921u, M},
    {0, 0x9f001925u, M},
    {5000, 0x8a00190du, M},
    {100000, 0x8800191eu, M},
    {5000, 0x8900191eu, M},
    {50000, 0x8a001921u, M},
    {0, 0u, I},
};
constexpr ValueRow kTanPhiOverUValues[13] = {
    {95000, 0u, I}, {400, 0u, I},    {10000, 0u, I}, {0, 0u, I},    {10000, 0u, I},
    {0, 0u, I},     {105000, 0u, I}, {-200, 0u, I},  {5000, 0u, I}, {110000, 0u, I},
    {90000, 0u, I}, {0, 0u, I},      {0, 0u, I},
};

struct PlainMembers {
  int32_t output;  // inactiveOutput and adoptedOutput
  bool lockEnable;
  bool minPowerLockEnable;
};

// Checks the object's own entry, its thirteen values (entries first + 1 to
// first + 13, with every field of the table) and the plain members.
void expectConstructed(QorLinePowerReactive& line, uint32_t first, const ValueRow (&rows)[13],
                       const PlainMembers& plain) {
  DataType<int>* const values[13] = {
      &line.x1,      &line.y1,       &line.x2,   &line.y2,           &line.x3,
      &line.y3,      &line.x4,       &line.y4,   &line.timeConstant, &line.lockIn,
      &line.lockOut, &line.minPower, &line.delay};
  EXPECT_EQ(ObjectRegistry::objects[first], &line);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(testing::Message() << "value " << i);
    EXPECT_EQ(ObjectRegistry::objects[first + 1 + i], values[i]);
    EXPECT_EQ(values[i]->value, rows[i].defaultValue);
    EXPECT_EQ(values[i]->defaultValue, rows[i].defaultValue);
    EXPECT_EQ(values[i]->id, rows[i].id);
    EXPECT_EQ(values[i]->exponent, -3);
    EXPECT_EQ(values[i]->loaded, 0);
    EXPECT_EQ(values[i]->mode, rows[i].mode);
  }
  EXPECT_EQ(line.inactiveOutput, plain.output);
  EXPECT_EQ(line.adoptedOutput, plain.output);
  EXPECT_FALSE(line.active);
  EXPECT_EQ(line.lockEnable, plain.lockEnable);
  EXPECT_EQ(line.minPowerLockEnable, plain.minPowerLockEnable);
  EXPECT_EQ(line.delayCountdown, 0);
  EXPECT_FALSE(line.outsideMiddle);
  EXPECT_EQ(line.getTimeConstant(), 5000);
}

TEST(ReactiveVariants, CosPhiOverPTakes18EntriesWithItsFlagsLast) {
  const uint32_t first = ObjectRegistry::objectCount;
  QorLineCosPhiOverP line;
  EXPECT_EQ(ObjectRegistry::objectCount - first, 18u);
  expectConstructed(line, first, kCosPhiOverPValues, {1000, true, true});
  const uint32_t flagIds[4] = {0x8900191du, 0x8a00191du, 0x8b00191du, 0x8c00191du};
  DataType<unsigned char>* const flags[4] = {&line.negateY1, &line.negateY2, &line.negateY3,
                                             &line.negateY4};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "flag " << i);
    EXPECT_EQ(ObjectRegistry::objects[first + 14 + i], flags[i]);
    EXPECT_EQ(flags[i]->value, 0);
    EXPECT_EQ(flags[i]->defaultValue, 0);
    EXPECT_EQ(flags[i]->id, flagIds[i]);
    EXPECT_EQ(flags[i]->exponent, 0);
    EXPECT_EQ(flags[i]->loaded, 0);
    EXPECT_EQ(flags[i]->mode, M);
  }
}

TEST(ReactiveVariants, QrelOverUTakes14Entries) {
  const uint32_t first = ObjectRegistry::objectCount;
  QorLineQrelOverU line;
  EXPECT_EQ(ObjectRegistry::objectCount - first, 14u);
  expectConstructed(line, first, kQrelOverUValues, {0, false, false});
}

TEST(ReactiveVariants, QrelOverPTakes14Entries) {
  const uint32_t first = ObjectRegistry::objectCount;
  QorLineQrelOverP line;
  EXPECT_EQ(ObjectRegistry::objectCount - first, 14u);
  expectConstructed(line, first, kQrelOverPValues, {0, true, true});
}

TEST(ReactiveVariants, TanPhiOverUTakes14InternalEntries) {
  const uint32_t first = ObjectRegistry::objectCount;
  QorLineTanPhiOverU line;
  EXPECT_EQ(ObjectRegistry::objectCount - first, 14u);
  expectConstructed(line, first, kTanPhiOverUValues, {0, false, false});
}

// Counts the registry entries from index first on that report a missing
// mandatory parameter (every entry there belongs to the calling test).
uint32_t countMissing(uint32_t first) {
  uint32_t count = 0;
  for (uint32_t i = first; i < ObjectRegistry::objectCount; ++i) {
    if (ObjectRegistry::objects[i]->getMissingId() != 0) {
      ++count;
    }
  }
  return count;
}

// Constructs a Line, then expects the given number of missing-parameter
// reporters among its entries, one fewer once y1 counts as loaded.
template <class Line>
void expectReporters(uint32_t reporters) {
  const uint32_t first = ObjectRegistry::objectCount;
  Line line;
  EXPECT_EQ(countMissing(first), reporters);
  line.y1.loaded = 1;
  EXPECT_EQ(countMissing(first), reporters == 0 ? 0 : reporters - 1);
}

// Only the Mandatory values with a non-zero id report while not loaded:
// cos phi(P) its 12 points and limits and 4 flags, Q(U) 12 (minPower has
// id 0), Q(P) 12, tan phi(U) none.
TEST(ReactiveVariants, MissingParameterReport) {
  expectReporters<QorLineCosPhiOverP>(16);
  expectReporters<QorLineQrelOverU>(12);
  expectReporters<QorLineQrelOverP>(12);
  expectReporters<QorLineTanPhiOverU>(0);
}

// Q(P) with all points 0: x <= 0 gives y1, everything else y4; all 0.
TEST(ReactiveVariants, QrelOverPDefaultsGiveZero) {
  QorLineQrelOverP line;
  const int inputs[] = {-5, 0, 1, 50000, 100000};
  for (int x : inputs) {
    EXPECT_EQ(line.evaluate(x, 100000, 60000), 0) << "x = " << x;
    EXPECT_TRUE(line.outsideMiddle);
  }
}

struct CosPhiUpdateCase {
  const char* what;
  int points[4];
  unsigned char flags[4];
  int mapped[4];
};

// The mapping with cos phi unity 1000 and cos phi min 300 (the parameter
// set's defaults): clamp to +/-1000, a negative value + 2000, then limit to
// [300, 1700].
const CosPhiUpdateCase kCosPhiUpdates[] = {
    {"defaults", {850, 1000, -1000, -850}, {0, 0, 0, 0}, {850, 1000, 1000, 1150}},
    // 0 counts as 1: with flag 0 it maps to 300, with flag 1 -1 -> 1999 -> 1700.
    {"zero points", {0, 0, 850, -850}, {0, 1, 1, 1}, {300, 1700, 1150, 850}},
    // Flag 2 multiplies by -3: 850 -> -2550 -> -1000 -> 1000.
    {"flag above one", {850, 200, 1000, 1000}, {2, 0, 0, 0}, {1000, 300, 1000, 1000}},
    // 1431655766 x -3 = -4294967298: a 32-bit wrap would give -2 (scale
    // 1998 -> 1700); the value lies far below -unity, so it maps to 1000.
    // INT32_MAX x -509 (flag 255) likewise lies below -unity.
    {"products beyond 32 bits",
     {1431655766, INT32_MAX, INT32_MIN, -5},
     {2, 255, 1, 0},
     {1000, 1000, 1000, 1700}},  // -5 -> 1995 -> 1700
};

void useDefaultCosPhiBand() {
  qorParameter.cosPhiUnity.value = 1000;
  qorParameter.cosPhiMin.value = 300;
}

TEST(ReactiveVariants, CosPhiOverPUpdateMapsPointsOntoTheScale) {
  useDefaultCosPhiBand();
  for (const CosPhiUpdateCase& c : kCosPhiUpdates) {
    SCOPED_TRACE(c.what);
    QorLineCosPhiOverP line;
    DataType<int>* const points[4] = {&line.y1, &line.y2, &line.y3, &line.y4};
    DataType<unsigned char>* const flags[4] = {&line.negateY1, &line.negateY2, &line.negateY3,
                                               &line.negateY4};
    for (int i = 0; i < 4; ++i) {
      points[i]->value = c.points[i];
      flags[i]->value = c.flags[i];
    }
    EXPECT_EQ(line.update(), static_cast<int>(UpdateStatus::Ok));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(points[i]->value, c.mapped[i]) << "y" << i + 1;
    }
    // Only the values change.
    EXPECT_EQ(line.y3.defaultValue, -1000);
    EXPECT_EQ(line.y3.id, 0x9500190fu);
    EXPECT_EQ(line.y3.loaded, 0);
  }
}

// After the update the default curve runs on the scale: segment 3 from
// (10000, 1000) to (15000, 1150) gives (150 x 2500 + 1000 x 5000) / 5000 =
// 1075 at 12500. A second update maps again: 1150 clamps to 1000.
TEST(ReactiveVariants, CosPhiOverPUpdatedCurveAndSecondUpdate) {
  useDefaultCosPhiBand();
  QorLineCosPhiOverP line;
  line.update();
  EXPECT_EQ(line.interpolate(12500), 1075);
  line.update();
  EXPECT_EQ(line.y4.value, 1000);
}

struct MiddleCase {
  const char* what;
  int x1, y1, x2, y2, x3, y3, x4, y4;
  int inactiveOutput;
  bool outsideMiddle;
};

const MiddleCase kQrelOverUUpdates[] = {
    // Defaults: m = 200000 >> 1 = 100000, the middle of the curve: 0.
    {"defaults", 92000, 100000, 96000, 86600, 104000, -86600, 108000, -100000, 0, false},
    // m = 200001 >> 1 = 100000 on the middle segment from (96000, 86600) to
    // (104001, -86600): (-173200 x 4000 + 86600 x 8001) / 8001 = 10.8.
    {"odd sum", 92000, 100000, 96000, 86600, 104001, -86600, 108000, -100000, 10, false},
    // Identity curve, x2 = -3, x3 = 0: m = -3 >> 1 = -2 (floor, not -1).
    {"negative half-sum floors", -10, -10, -3, -3, 0, 0, 10, 10, -2, false},
    // x2 + x3 = 2^32 - 2 does not fit 32 bits; the half-sum INT32_MAX does
    // and reaches x4: y4.
    {"sum beyond 32 bits", 0, 5, INT32_MAX, 6, INT32_MAX, 6, INT32_MAX, 7, 7, true},
};

TEST(ReactiveVariants, QrelOverUUpdateTakesTheMiddleOfTheCurve) {
  for (const MiddleCase& c : kQrelOverUUpdates) {
    SCOPED_TRACE(c.what);
    QorLineQrelOverU line;
    line.x1.value = c.x1;
    line.y1.value = c.y1;
    line.x2.value = c.x2;
    line.y2.value = c.y2;
    line.x3.value = c.x3;
    line.y3.value = c.y3;
    line.x4.value = c.x4;
    line.y4.value = c.y4;
    line.outsideMiddle = !c.outsideMiddle;
    EXPECT_EQ(line.update(), static_cast<int>(UpdateStatus::Ok));
    EXPECT_EQ(line.inactiveOutput, c.inactiveOutput);
    EXPECT_EQ(line.outsideMiddle, c.outsideMiddle);
    EXPECT_EQ(line.adoptedOutput, 0);  // update touches only the inactive output
  }
}

// Q(P) and tan phi(U) keep the base update: status 0, nothing changes.
TEST(ReactiveVariants, BaseUpdateChangesNothing) {
  QorLineQrelOverP qrelP;
  QorLineTanPhiOverU tanPhi;
  EXPECT_EQ(qrelP.update(), 0);
  EXPECT_EQ(tanPhi.update(), 0);
  EXPECT_EQ(tanPhi.y1.value, 400);
  EXPECT_EQ(tanPhi.inactiveOutput, 0);
}

}  // namespace
