// A program of model steps read from fuzz bytes, run against a model copy,
// with every output checked after every step. Shared by the step and the
// parameter-loading targets.
//
// Program layout, repeated until the bytes or the step budget run out:
//   byte  op: bits 0-2 what to do, bits 3-5 how many inputs change first
//         0 reset, 1 to 3 and 6 run, 4 configure, 5 a command given as a value,
//         7 repeat the last step's command (run before any step) with the
//         inputs as changed by this op, as often as the next byte says: below
//         0x80 kRepeatCounts[byte % 16] times, else (next two bytes,
//         little-endian) % 10001 times
//   per change: byte position (% kPositionCount, see StepInputs::set), then a value
// A value is a selector byte and what it needs:
//   below 0xC0  an entry of a table of interesting values
//   0xC0..0xEF  the present value plus a signed byte times 10^((selector - 0xC0) % 6)
//   0xF0..0xFF  the next 8 bytes as a raw double
// Bytes past the end read as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fresh_model_api.h"

class FuzzReader {
 public:
  FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }
  uint32_t u32() {
    const uint32_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
  }
  double rawDouble();

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// What the model may write on a run step, beyond the fixed rules (reset
// writes 0 to outputs 0 to 3, configure and unknown commands write nothing,
// outside fault ride-through outputs 0 and 1 are int16 and 2 and 3 are 0,
// output 4 is 0.0 or 1.0, every output an integer within int32).
struct StepBounds {
  // Largest magnitude of the negative-sequence set-points (outputs 2 and 3)
  // during fault ride-through.
  int32_t negSeqLimit;
};

// What runs before the program: nothing, or the reference inverter's reset
// command (9000 W, current range 50000, 230.0 V, 50 Hz), or that and its
// configure command (fault ride-through preset, reactive mode 0).
enum class StepSetUp { None, Reset, ResetAndConfigure };

// Runs the set-up, then the program from the reader against the model; at
// most kMaxSteps steps in all. Traps with a message on an output outside the
// bounds.
void runStepProgram(const FreshModelApi& model, FuzzReader& reader, const StepBounds& bounds,
                    StepSetUp setUp);

// Enough for a frequency excursion, the return, the hold time and the ramp-up
// of P(f), or three changes of the tan phi (U) filter (time constant 5000).
constexpr int32_t kMaxSteps = 25000;
