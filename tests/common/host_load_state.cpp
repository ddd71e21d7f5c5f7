// The stand-in host's state and the module's binding to it. Nothing here is
// restored: a test frees and closes what it made, as a host ends a simulation
// with everything freed, and one that does not fails itself. Checked at every
// test's end:
//   - the host runtime bound for the forwarding functions of the block linked
//     into the program (bindHostRuntime); a runtime unbinds itself as it goes
//     (host_runtime.h), so one still bound belongs to a host the test never
//     destroyed, or was bound by the test itself;
//   - the host's live arrays and memory (host_runtime.h): arrays, or a block's
//     bus element table, made and never freed;
//   - the modules loaded (loaded_module.h): a module left open keeps its
//     block's claim and its model state for the next test that opens it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/load_state.h"
#include "platform/host/host_runtime.h"
#include "platform/host/loaded_module.h"
#include "platform/host_runtime.h"

namespace {

std::string counted(const char* what, int64_t now, int64_t atStart) {
  return std::string(what) + ": " + std::to_string(now - atStart) + " (" + std::to_string(now) +
         " now, " + std::to_string(atStart) + " at the test's start)";
}

class HostLeftovers final : public load_state::LeftoverCheck {
 public:
  void found() override {
    bound_ = kp::boundHostRuntime();
    arrays_ = kp::liveArrayCount();
    allocations_ = kp::liveAllocationCount();
    modules_ = kp::liveModuleCount();
  }

  std::string left() const override {
    std::string text;
    const kp::HostRuntime* bound = kp::boundHostRuntime();
    if (bound != nullptr && bound != bound_) {
      char address[32];
      std::snprintf(address, sizeof address, "%p", static_cast<const void*>(bound));
      text += std::string("\n  the host runtime at ") + address +
              " still bound for the block's calls (kp::bindHostRuntime)";
    }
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
  const kp::HostRuntime* bound_ = nullptr;
  int64_t arrays_ = 0;
  int64_t allocations_ = 0;
  int64_t modules_ = 0;
};

HostLeftovers hostLeftovers;

}  // namespace
