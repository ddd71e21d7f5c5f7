// Drives the step function with arbitrary command sequences and inputs: every
// double position may take NaN, infinities, huge or tiny values. The model must
// never crash or trip a sanitizer, and every output must stay an integer value
// within 32 bits (the FRT flag 0 or 1).
//
// Input layout, repeated until the bytes run out:
//   byte  command: 0 reset, 1 run, 2 configure, 3 an arbitrary double (below)
//   byte  number of input positions to change before this step (low 3 bits)
//   per change: byte position (modulo 35), then a value (below)
// A value is one byte: below 0xF0 an entry of a table of interesting values,
// else the next 8 bytes as a raw double.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "control/inverter_model.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr double kInteresting[] = {
    0.0,   -0.0,    1.0,     2.0,       3.0,         -1.0,        0.5,       10.0,  10.5,
    4.0,   5.0,     6.0,     7.0,       8.0,         1000.0,      800.0,     950.7, 9000.0,
    50000, 30000,   2300,    2530,      1150,        1840,        100000,    80000, 200000,
    1e9,   -1e9,    1e300,   -1e300,    2147483647., 2147483648., -2147483649., 4294967296.,
    kInf,  -kInf,   kNaN,    1e-300,    50200,       49800,       51500,     65535, 32767,
    -32768, 2000,   850,     -850,      3e6,         60000};
constexpr size_t kInterestingCount = sizeof(kInteresting) / sizeof(kInteresting[0]);

// The reference inverter in nominal operation, the starting point of every input.
struct Inputs {
  double settings[9] = {1, 0, 1000, 0, 0, 10, 2000, 200000, 100};
  double powerSetpoint[1] = {100000};
  double phaseVoltages[3] = {2300, 2300, 2300};
  double gridFrequency[1] = {50000};
  double positiveSequence[3] = {2300, 2300, 0};
  double negativeSequence[3] = {0, 0, 0};
  double activePower[1] = {9000};
  double specification[10] = {9000, 50000, 30000, 0, 1000, 800, 0, 2300, 50000, 0};

  double* position(size_t i) {
    double* all[] = {&settings[1],         &settings[2],         &settings[3],
                     &settings[4],         &settings[5],         &settings[6],
                     &settings[7],         &settings[8],         &powerSetpoint[0],
                     &phaseVoltages[0],    &phaseVoltages[1],    &phaseVoltages[2],
                     &gridFrequency[0],    &positiveSequence[0], &positiveSequence[1],
                     &positiveSequence[2], &negativeSequence[0], &negativeSequence[1],
                     &negativeSequence[2], &activePower[0],      &specification[0],
                     &specification[1],    &specification[2],    &specification[3],
                     &specification[4],    &specification[5],    &specification[6],
                     &specification[7],    &specification[8],    &specification[9],
                     &settings[0],         &phaseVoltages[0],    &positiveSequence[0],
                     &negativeSequence[0], &settings[5]};
    return all[i % (sizeof(all) / sizeof(all[0]))];
  }
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  double value() {
    const uint8_t selector = byte();
    if (selector < 0xF0) return kInteresting[selector % kInterestingCount];
    uint8_t raw[8] = {};
    for (uint8_t& b : raw) b = byte();
    double d;
    std::memcpy(&d, raw, sizeof d);
    return d;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

void check(double out, bool flag) {
  if (std::isnan(out) || out != std::trunc(out) || out < -2147483648.0 || out > 2147483647.0) {
    __builtin_trap();
  }
  if (flag && out != 0.0 && out != 1.0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Inputs in;
  Reader reader(data, size);
  // The host keeps its outputs between steps.
  static double out[5] = {};
  int steps = 0;
  while (!reader.empty() && steps < 4096) {
    const uint8_t command = reader.byte();
    switch (command & 3) {
      case 0: in.settings[0] = 0.0; break;
      case 1: in.settings[0] = 1.0; break;
      case 2: in.settings[0] = 2.0; break;
      default: in.settings[0] = reader.value(); break;
    }
    const int changes = reader.byte() & 7;
    for (int i = 0; i < changes; ++i) {
      double* target = in.position(reader.byte());
      *target = reader.value();
    }
    inverterModelStep(in.settings, in.powerSetpoint, in.phaseVoltages, in.gridFrequency,
                      in.positiveSequence, in.negativeSequence, in.activePower,
                      in.specification, &out[0], &out[1], &out[2], &out[3], &out[4]);
    for (int i = 0; i < 5; ++i) check(out[i], i == 4);
    ++steps;
  }
  return 0;
}
