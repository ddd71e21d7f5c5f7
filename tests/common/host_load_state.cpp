// The stand-in host's state. Nothing here is restored: a test frees and
// closes what it made, as a host ends a simulation with everything freed, and
// one that does not fails itself. Checked at every test's end (the host
// runtime bound for the block's calls: platform_load_state.cpp):
//   - the host's live arrays and memory (host_runtime.h): arrays, or a block's
//     bus element table, made and never freed;
//   - the modules loaded (loaded_module.h): a module left open keeps its
//     block's claim and its model state for the next test that opens it.
#include <cstdint>
#include <string>

#include "common/load_state.h"
#include "platform/host/host_runtime.h"
#include "platform/host/loaded_module.h"

namespace {

std::string counted(const char* what, int64_t now, int64_t atStart) {
  return std::string(what) + ": " + std::to_string(now - atStart) + " (" + std::to_string(now) +
         " now, " + std::to_string(atStart) + " at the test's start)";
}

class HostLeftovers final : public load_state::LeftoverCheck {
 public:
  void found() override {
    arrays_ = kp::liveArrayCount();
    allocations_ = kp::liveAllocationCount();
    modules_ = kp::liveModuleCount();
  }

  std::string left() const override {
    std::string text;
    const int64_t arrays = kp::liveArrayCount();
    if (arrays > arrays_) {
      text += "\n  " + counted("arrays made and not destroyed", arrays, arrays_);
    }
    const int64_t allocations = kp::liveAllocationCount();
    if (allocations > allocations_) {
      text += "\n  " + counted("host memory allocated and not freed (hostAllocate)", allocations,
                               allocations_);
    }
    const int64_t modules = kp::liveModuleCount();
    if (modules > modules_) {
      text += "\n  " + counted("modules opened and not closed (LoadedModule)", modules, modules_);
    }
    if (text.empty()) return "";
    return "in the stand-in host:" + text;
  }

 private:
  int64_t arrays_ = 0;
  int64_t allocations_ = 0;
  int64_t modules_ = 0;
};

HostLeftovers hostLeftovers;

}  // namespace
