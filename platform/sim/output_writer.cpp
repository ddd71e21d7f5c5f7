#include "platform/sim/output_writer.h"

#include <cinttypes>

namespace kp {

void writeOutputHeader(std::FILE* file) {
  std::fprintf(file, "%s\n", kOutputHeader);
}

void writeOutputRow(std::FILE* file, uint64_t step, const StepOutputs& outputs) {
  static_assert(kOutputPortCount == 5, "one column per output (kOutputHeader)");
  // %.17g prints every double so that strtod reads back the same value.
  std::fprintf(file, "%" PRIu64 ",%.17g,%.17g,%.17g,%.17g,%.17g\n", step, outputs.values[0],
               outputs.values[1], outputs.values[2], outputs.values[3], outputs.values[4]);
}

}  // namespace kp
