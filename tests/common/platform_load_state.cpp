// The module side of the host runtime (kelvara_platform: the readers of
// mx_read.cpp, and module_runtime.cpp's bound runtime with the functions that
// forward to it), which every delivered module links, as does every program
// of the block or of the stand-in host.
//
// Its one writable global, the bound runtime, is no restore's: a test that
// binds a runtime unbinds it, or lets the runtime unbind itself as it goes
// (host_runtime.h), and one that leaves a runtime bound fails itself (below).
// The error object of a MATLAB call without a runtime, and its message, are
// read-only.
#include <cstdio>
#include <string>

#include "common/load_state.h"
#include "platform/host_runtime.h"

namespace {

[[maybe_unused]] const bool listed = load_state::addLibrary({
    "kelvara_platform",
    {},
    {},
    {
        // Bringing it back would hide a test that left it bound, and the
        // block's next call would reach a host runtime that may be gone.
        {"(anonymous namespace)::boundRuntime",
         "bound and unbound by the tests themselves (checked at every test's end)"},
    },
});

// The runtime bound for the block's calls (kp::bindHostRuntime): a runtime
// unbinds itself as it goes, so one still bound belongs to a host the test
// never destroyed, or was bound by the test itself.
class BoundRuntimeLeftover final : public load_state::LeftoverCheck {
 public:
  void found() override { bound_ = kp::boundHostRuntime(); }

  std::string left() const override {
    const kp::HostRuntime* bound = kp::boundHostRuntime();
    if (bound == nullptr || bound == bound_) return "";
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(bound));
    return std::string("the host runtime at ") + address +
           " still bound for the block's calls (kp::bindHostRuntime, boundRuntime in "
           "module_runtime.cpp)";
  }

 private:
  const kp::HostRuntime* bound_ = nullptr;
};

BoundRuntimeLeftover boundRuntimeLeftover;

}  // namespace
