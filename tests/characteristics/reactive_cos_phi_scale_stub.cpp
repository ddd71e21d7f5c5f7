// Stand-in for the control core's cosPhiToScale while the characteristic
// tests run without the control core: the same mapping with cos phi unity
// 1000 and cos phi min 300 fixed.
#include <algorithm>
#include <cstdint>

int32_t cosPhiToScale(int32_t signedCosPhi) {
  constexpr int32_t kUnity = 1000;
  constexpr int32_t kCosPhiMin = 300;
  int32_t c = std::clamp(signedCosPhi, -kUnity, kUnity);
  if (c < 0) {
    c += 2 * kUnity;
  }
  if (c < kCosPhiMin) {
    return kCosPhiMin;
  }
  return std::min(c, 2 * kUnity - kCosPhiMin);
}
