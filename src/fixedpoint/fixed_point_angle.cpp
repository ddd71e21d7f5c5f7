// Q15 sine and cosine of a binary angle and the four arctangent
// approximations. Binary angle: n * pi / 2^31, sums wrap modulo 2^32 (done in
// uint32_t). Q15: 32768 = 1.0.
#include <cmath>
#include <cstdint>

#include "fixedpoint/fixed_point.h"
#include "fixedpoint/wrapping.h"

namespace {

constexpr uint32_t kHalfTurn = 0x80000000U;     // pi as a binary angle
constexpr uint32_t kQuarterTurn = 0x40000000U;  // pi/2 as a binary angle

// Radians of a binary angle with pi taken as 3.141592: angle * 2^-31, then
// times 3.141592, in this order.
double angleToRadians(int32_t angle) {
  return static_cast<double>(angle) * 0x1p-31 * 3.141592;
}

// Double in [-1, 1] to Q15, truncated toward zero; 1.0 gives 32768.
int32_t unitToQ15(double unit) {
  return static_cast<int32_t>(unit * 32768.0);
}

// 5th-order kernel on a Q15 ratio z: P in units of pi/65536 rad (2P is the
// binary angle). 32-bit products and sums, arithmetic shifts.
int32_t kernelPoly5(int32_t z) {
  const int32_t z2 = wrappingMul32(z, z) >> 15;
  const int32_t z3 = wrappingMul32(z, z2) >> 15;
  const int32_t z5 = wrappingMul32(z3, z2) >> 15;
  return wrappingAdd32(wrappingSub32(wrappingMul32(10377, z), wrappingMul32(2995, z3)),
                       wrappingMul32(813, z5));
}

// 7th-order kernel on a Q15 ratio z, same units as kernelPoly5.
int32_t kernelPoly7(int32_t z) {
  const int32_t z2 = wrappingMul32(z, z) >> 15;
  const int32_t z3 = wrappingMul32(z, z2) >> 15;
  const int32_t z5 = wrappingMul32(z2, z3) >> 15;
  const int32_t z7 = wrappingMul32(z5, z2) >> 15;
  int32_t p = wrappingMul32(10421, z);
  p = wrappingSub32(p, wrappingMul32(3344, z3));
  p = wrappingAdd32(p, wrappingMul32(1512, z5));
  return wrappingSub32(p, wrappingMul32(400, z7));
}

// Skeleton shared by the Q15-ratio arctangents. The octant test uses unsigned
// magnitudes (equal to the 32-bit absolute values for |v| <= 65535, defined
// for INT32_MIN as well). Where |y| >= |x| the ratio is x / y, its numerator
// moved one toward zero so that |z| stays below 32768 when |x| = |y|.
int32_t atan2Q15Ratio(int32_t y, int32_t x, int32_t (*kernel)(int32_t)) {
  if (unsignedMagnitude32(y) < unsignedMagnitude32(x)) {
    const int32_t z = truncatingDiv32(wrappingShl32(y, 15U), x);  // Q15 of y / x
    uint32_t angle = 2U * static_cast<uint32_t>(kernel(z));
    if (x < 0) {
      angle += kHalfTurn;
    }
    return static_cast<int32_t>(angle);
  }
  int32_t n = 0;
  if (x > 0) {
    n = wrappingSub32(wrappingShl32(x, 15U), 1);
  } else if (y == 0) {
    return 0;  // zero vector
  } else {
    n = wrappingAdd32(wrappingShl32(x, 15U), 1);
  }
  const int32_t z = truncatingDiv32(n, y);  // Q15 of x / y
  const uint32_t twoP = 2U * static_cast<uint32_t>(kernel(z));
  const uint32_t axis = y >= 0 ? kQuarterTurn : 0U - kQuarterTurn;
  return static_cast<int32_t>(axis - twoP);
}

}  // namespace

int32_t sinAngle(int32_t angle) {
  return unitToQ15(std::sin(angleToRadians(angle)));
}

int32_t sinQ15(int32_t angle) {
  return unitToQ15(std::sin(angleToRadians(angle)));
}

int32_t cosQ15(int32_t angle) {
  return unitToQ15(std::cos(angleToRadians(angle)));
}

void sinCosQ15(int32_t angle, int32_t* sinOut, int32_t* cosOut) {
  *sinOut = sinQ15(angle);
  *cosOut = cosQ15(angle);
}

int32_t atan2Rational(int32_t y, int32_t x) {
  // Only the low 16 bits of each input count, sign-extended.
  const int32_t y16 = static_cast<int16_t>(y);
  const int32_t x16 = static_cast<int16_t>(x);
  // 683565276 = 2^31 / pi rounded; the 16-bit product and squares fit in 32 bits.
  const int64_t g = static_cast<int64_t>(y16 * x16) * 683565276;
  const int32_t yy = y16 * y16;
  const int32_t xx = x16 * x16;
  const bool belowDiagonal = unsignedMagnitude32(y16) < unsignedMagnitude32(x16);
  // Half of (larger^2 + 0.28125 * smaller^2), with truncating shifts.
  const int32_t d =
      belowDiagonal ? (yy >> 3) + (yy >> 6) + (xx >> 1) : (xx >> 3) + (xx >> 6) + (yy >> 1);
  if (d == 0) {
    return 0;
  }
  const uint32_t q = static_cast<uint32_t>((g / d) >> 1);
  uint32_t angle = 0U;
  if (belowDiagonal) {
    angle = q;
    if (x16 < 0) {
      angle -= kHalfTurn;
    }
  } else {
    angle = kQuarterTurn - q;
    if (y16 < 0) {
      angle -= kHalfTurn;
    }
  }
  return static_cast<int32_t>(angle);
}

int32_t atan2Cubic(int32_t y, int32_t x) {
  // Q31 ratio in 64 bits; unsigned magnitudes keep INT32_MIN in the right
  // octant (its 32-bit absolute value would wrap negative).
  constexpr int64_t kQ31One = int64_t{1} << 31;
  const bool belowDiagonal = unsignedMagnitude32(y) < unsignedMagnitude32(x);
  int64_t ratio = 0;
  if (belowDiagonal) {
    ratio = (int64_t{y} * kQ31One) / x;
  } else {
    int64_t n = 0;
    if (x > 0) {
      n = int64_t{x} * kQ31One - 1;
    } else if (y == 0) {
      return 0;  // zero vector
    } else {
      n = int64_t{x} * kQ31One + 1;
    }
    ratio = n / y;
  }
  const int32_t z = static_cast<int32_t>(ratio);  // Q31, |z| < 2^31
  const int32_t c2 = static_cast<int32_t>((int64_t{z} * z) >> 31);
  const int32_t c3 = static_cast<int32_t>((int64_t{c2} * z) >> 31);
  // atan z ~ 0.970563 z - 0.189514 z^3, in units of pi/2^31.
  const int32_t t = wrappingAdd32(static_cast<int32_t>((int64_t{c3} * -129545298) >> 31),
                                  static_cast<int32_t>((int64_t{z} * 663442973) >> 31));
  uint32_t angle = 0U;
  if (belowDiagonal) {
    angle = static_cast<uint32_t>(t);
    if (x < 0) {
      angle -= kHalfTurn;
    }
  } else {
    angle = (y >= 0 ? kQuarterTurn : 0xC0000000U) - static_cast<uint32_t>(t);
  }
  return static_cast<int32_t>(angle);
}

int32_t atan2Poly5(int32_t y, int32_t x) {
  return atan2Q15Ratio(y, x, kernelPoly5);
}

int32_t atan2Poly7(int32_t y, int32_t x) {
  return atan2Q15Ratio(y, x, kernelPoly7);
}
