/*
 * Smoke check that divQ15Scaled survives a dividend whose full 15-bit shift overflows 32 bits.
 */
#include <gtest/gtest.h>

#include "fixedpoint/fixed_point.h"
#include "fixedpoint/ramp_filter.h"

TEST(ToolboxSmoke, DivQ15ScaledPrescalesLargeDividends) {
  // (70000 << 14) / 2 << 1
  EXPECT_EQ(divQ15Scaled(70000, 2), 1146880000);
}
