// The fault current calculations of qor::frt::calculation: Passiv and
// ZeroCurrent, then the configurable values of Active and the two
// calculations with gains, ActiveNominalBased and
// ActiveDynSupUnbalancedInjection (ActiveBaundaryBased writes nothing and is
// defined in the header). Currents in Q15 of half the current range, voltages
// in 0.1 V, gains in 0.001.
#include "frt/calculation.h"

#include "control/control_interface.h"
#include "fixedpoint/fixed_point.h"
#include "fixedpoint/saturation.h"
#include "fixedpoint/wrapping.h"
#include "frt/region_id.h"

namespace qor::frt::calculation {

// ---- Passiv and ZeroCurrent ------------------------------------------------

void Passiv::calculate(int32_t u, int32_t /*neg1*/, int32_t /*neg2*/, int32_t* active,
                       int32_t* reactive, int32_t* negA, int32_t* negB) {
  const detection::FaultCapture& before = detection->capture;
  int32_t scratch = 0;
  *active = before.activeBefore;
  // The pre-fault reactive set-point without the offset of its own compensation,
  // compensated again for the present voltage.
  *reactive = compensateReactiveCurrent(wrappingSub32(before.reactiveBefore, reactiveOffset()), u,
                                        &scratch);
  *negA = 0;
  *negB = 0;
}

void ZeroCurrent::calculate(int32_t u, int32_t /*neg1*/, int32_t /*neg2*/, int32_t* active,
                            int32_t* reactive, int32_t* negA, int32_t* negB) {
  int32_t scratch = 0;
  *active = 0;
  *reactive = compensateReactiveCurrent(0, u, &scratch);
  *negA = 0;
  *negB = 0;
}

// ---- Active and the calculations with gains --------------------------------

Active::Active(int index)
    : gain{0, regionId(0x8000191Cu, index), -3, ParameterMode::Optional},
      gainNegSeq{0, regionId(0x8500191Cu, index), -3, ParameterMode::Optional},
      nominalVoltage{2300, 0x81001E01u, -1, ParameterMode::Mandatory} {}

void ActiveNominalBased::calculate(int32_t u, int32_t /*neg1*/, int32_t /*neg2*/, int32_t* active,
                                   int32_t* reactive, int32_t* negA, int32_t* negB) {
  const detection::FaultCapture& before = detection->capture;
  const int32_t peak = ratedPeakCurrentQ15();  // Q15 of half the current range

  // Voltage drop in whole percent of the nominal voltage, negative for a rise.
  // Without a nominal voltage no drop is measured.
  int32_t drop = 0;
  if (nominalVoltage.value != 0) {
    drop = truncatingDiv32(wrappingMul32(wrappingSub32(before.voltageReference, u), 100),
                           nominalVoltage.value);
  }

  // k-factor injection on top of the pre-fault reactive set-point without its
  // compensation offset; 32-bit steps, divisions in this order.
  int32_t q = wrappingMul32(wrappingMul32(drop, peak) / 100, gain.value) / 1000;
  q = wrappingSub32(wrappingAdd32(q, before.reactiveBefore), reactiveOffset());
  int32_t scratch = 0;
  q = compensateReactiveCurrent(q, u, &scratch);

  if (q > peak) {
    q = peak;
  } else if (q < wrappingSub32(0, peak)) {
    q = wrappingSub32(0, peak);
  }
  *reactive = q;
  *active = 0;
  *negA = 0;
  *negB = 0;
}

// Helpers of the unbalanced injection.
namespace {

// Largest active current that the room rule may give, Q15 of half the current range.
constexpr int32_t activeCap = 1000000;

// ((voltage x peak) / nominal) x gain / 1000, formed in 64 bits and saturated
// to int32. voltage and nominal in 0.1 V, gain in 0.001; nominal is not 0.
int32_t negSeqCurrent(int32_t voltage, int32_t peak, int32_t nominal, int32_t gain) {
  const int64_t perNominal = static_cast<int64_t>(voltage) * peak / nominal;
  return saturateToInt32(saturatingMul64(perNominal, gain) / 1000);
}

int64_t square(int64_t v) {
  return v * v;
}

// A non-negative 64-bit value saturated into the unsigned 32-bit argument of sqrtU32.
uint32_t clampToU32(int64_t v) {
  if (v < 0) return 0;
  if (v > 0xFFFFFFFF) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

}  // namespace

void ActiveDynSupUnbalancedInjection::calculate(int32_t u, int32_t neg1, int32_t neg2,
                                                int32_t* active, int32_t* reactive, int32_t* negA,
                                                int32_t* negB) {
  const detection::FaultCapture& before = detection->capture;
  const int32_t peak = ratedPeakCurrentQ15();    // Q15 of half the current range
  const int32_t nominal = nominalVoltage.value;  // 0.1 V

  int32_t activeCurrent = 0;

  // Voltage drop in per mille of the nominal voltage, 32 bits; without a
  // nominal voltage no drop is measured.
  int32_t drop = 0;
  if (nominal != 0) {
    drop = truncatingDiv32(wrappingMul32(wrappingSub32(before.voltageReference, u), 1000), nominal);
  }

  // Reactive request in 64 bits: the k-factor injection on top of the pre-fault
  // reactive set-point without its compensation offset, saturated to int32.
  int64_t request = saturatingMul64(static_cast<int64_t>(drop) * peak / 1000, gain.value) / 1000;
  request = request + before.reactiveBefore - reactiveOffset();
  int32_t scratch = 0;
  int32_t q = compensateReactiveCurrent(saturateToInt32(request), u, &scratch);
  q = limitSigned(q, 16);

  // Negative-sequence currents; the components cross: neg2 drives A, neg1 drives B.
  int32_t currentA = 0;
  int32_t currentB = 0;
  if (nominal != 0) {
    currentA = limitSigned(negSeqCurrent(neg2, peak, nominal, gainNegSeq.value), 16);
    currentB = limitSigned(negSeqCurrent(neg1, peak, nominal, gainNegSeq.value), 16);
  }

  // Magnitudes. |q| <= 65535, so the root of q x q (a perfect square below
  // 2^32, exact as a double) is exactly |q|. The negative-sequence sum of
  // squares is formed in 64 bits and saturated; a balanced fault has none.
  const int32_t a = q < 0 ? -q : q;
  const int32_t b =
      currentA == 0 && currentB == 0 ? 0 : sqrtU32(clampToU32(square(currentA) + square(currentB)));
  const int32_t total = a + b;

  if (total > peak) {
    // Joint scale-down onto the rated peak current; f in 1/256.
    const int32_t f = total != 0 ? truncatingDiv32(wrappingShl32(peak, 8), total) : 0;
    q = wrappingMul32(f, q) >> 8;
    currentA = wrappingMul32(f, currentA) >> 8;
    currentB = wrappingMul32(f, currentB) >> 8;
  } else {
    // Active current in the room left on the current circle, at most the
    // pre-fault active current raised by 95 / (100 - drop in percent).
    const int32_t divisor = 100 - drop / 10;
    int32_t w = activeCap;
    if (divisor != 0) {
      w = truncatingDiv32(wrappingMul32(before.activeBefore, 95), divisor);
      if (w > activeCap) w = activeCap;
    }
    const int32_t room = sqrtU32(clampToU32(square(static_cast<int64_t>(peak) - b) - square(q)));
    activeCurrent = w < room ? w : room;
  }

  // Minimum active current, also after a scale-down.
  if (activeCurrent < (peak >> 7)) activeCurrent = peak >> 7;
  *active = activeCurrent;
  *reactive = q;
  *negA = currentA;
  *negB = currentB;
}

}  // namespace qor::frt::calculation
