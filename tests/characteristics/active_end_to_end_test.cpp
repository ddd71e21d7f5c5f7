// P(f) through the model's entry point: the reference inverter (9000 W,
// current range 50000, current limit 30000, cos phi min 800, 230.0 V, 50 Hz)
// at full power (9000 W measured) after its start-up ramp, then a frequency
// step to 50.700 Hz and back to 50.000 Hz.
//
// Derivation (every division truncating):
// - Output 0 is the active current (Q15 of half the current range):
//   (upper limit x 24175) >> 15, 24175 being the rated active current at
//   230.0 V; at full scale the external limit 32767 binds: 24174.
// - The averages take every 11th run step into a 10-entry mean. From module
//   load the pushes fall on run steps 11, 22, ..., 9999; after the 10000
//   start-up steps the next pushes come on steps t = 10, 21, 32, ... after
//   the frequency step. Each push of 50700 moves the mean by 70 mHz:
//   50070, 50140, 50210 (beyond 50200 on t = 32).
// - P(f) after the reset command: operating mode 2, activation delay 0,
//   entry lag 0, band (0, 50200), hold 4000 steps, return rate 160. The
//   activation power is the averaged 9000 W of 9000: 100000.
//   t = 32 engages (ActivationDelay, limit 100 %), t = 33 Active, t = 34 the
//   entry sample keeps the stored 100000, t = 35 applies
//   100000 - 100000 x 10 x 40000 / 10^8 = 99600 -> Q15 32636 -> 24077.
//   Each further push lowers it by 2800: on t = 109 the mean is 50700 and the
//   limit 80000 -> 26214 -> 19339.
// - Back to 50000 from t = 200: the pushes from t = 208 raise the mean by
//   -70 per push and the limit follows (mode 2 applies every target): 82800
//   (20016) on t = 208 ... 99600 (24077) on t = 274; t = 285 (mean 50140)
//   is in the band: ReleaseDelay.
// - t = 286 Return: from Q30(99600) = 1069446856 to 2^30 at 1717 Q30 per
//   step, stopping on call 2501 (call j on step 285 + j); step 286 + j shows
//   the output after call j: j = 1000 gives 99759 -> 32686 -> 24114, j = 2500
//   gives 99999 -> 32764 -> 24172. t = 2787 Hold at 99999 for 4000 steps,
//   t = 6787 RampUp: the limit is back at 100000 and output 0 at 24174.
#include <gtest/gtest.h>

#include <cstdint>

#include "config/registry.h"
#include "control/model_driver.h"
#include "control/model_objects.h"

namespace {

struct Checkpoint {
  int step;  // run steps after the frequency step
  LimiterState state;
  double activeCurrent;
};

using enum LimiterState;

TEST(ActiveEndToEnd, OverFrequencyLowersTheActiveCurrentAndTheReturnRestoresIt) {
  ModelDriver model;                                          // the reference inverter
  model.in.activePower[0] = reference_inverter::kRatedPower;  // full power measured
  model.reset();
  model.configure();
  for (int i = 0; i < 10000; ++i) model.run();
  ASSERT_EQ(model.out[0], 24174.0);
  ASSERT_EQ(lineOverFrequency.state, Idle);

  const Checkpoint checkpoints[] = {
      {31, Idle, 24174},     {32, ActivationDelay, 24174}, {33, Active, 24174},
      {34, Active, 24174},   {35, Active, 24077},          {43, Active, 23401},
      {109, Active, 19339},  {207, Active, 19339},         {208, Active, 20016},
      {274, Active, 24077},  {285, ReleaseDelay, 24077},   {286, Return, 24077},
      {1286, Return, 24114}, {2786, Return, 24172},        {2787, Hold, 24172},
      {6786, Hold, 24172},   {6787, RampUp, 24174},        {7000, RampUp, 24174},
  };
  int step = 0;
  for (const Checkpoint& cp : checkpoints) {
    while (step < cp.step) {
      ++step;
      model.in.gridFrequency[0] = step < 200 ? 50700 : 50000;
      model.run();
    }
    EXPECT_EQ(lineOverFrequency.state, cp.state) << "step " << step;
    EXPECT_EQ(model.out[0], cp.activeCurrent) << "step " << step;
    EXPECT_EQ(model.out[4], 0.0);
  }
}

// The global characteristics fill 37 registry entries each, P(f) before P(U)
// and both directly before the parameter set; the irradiation ramp's 7 are
// the last of the model.
TEST(ActiveEndToEnd, GlobalObjectsTakeTheirRegistrySlots) {
  uint32_t frequency = ObjectRegistry::capacity;
  for (uint32_t i = 0; i < ObjectRegistry::objectCount; ++i) {
    if (ObjectRegistry::objects[i] == &lineOverFrequency) frequency = i;
  }
  ASSERT_LT(frequency, ObjectRegistry::objectCount);
  EXPECT_EQ(ObjectRegistry::objects[frequency + 1], &lineOverFrequency.ratedPower);
  EXPECT_EQ(ObjectRegistry::objects[frequency + 14], &lineOverFrequency.reduction);
  EXPECT_EQ(ObjectRegistry::objects[frequency + 27], &lineOverFrequency.increasing);
  EXPECT_EQ(ObjectRegistry::objects[frequency + 36], &lineOverFrequency.voltageType);
  EXPECT_EQ(ObjectRegistry::objects[frequency + 37], &lineOverVoltage);
  EXPECT_EQ(ObjectRegistry::objects[frequency + 73], &lineOverVoltage.voltageType);
  EXPECT_EQ(ObjectRegistry::objects[frequency + 74], &qorParameter);
  const uint32_t last = ObjectRegistry::objectCount;
  EXPECT_EQ(ObjectRegistry::objects[last - 7], &controlState.irradiationRamp);
  EXPECT_EQ(ObjectRegistry::objects[last - 1], &controlState.irradiationRamp.fallingGradient);
}

}  // namespace
