// The block's globals (src/sfunction): the code-generation answer that the
// work widths follow, and the bus buffers of the step.
//
// The block's one-block claim is no restore's: a test that starts a block
// terminates it, and one that does not fails itself (below).
#include <cstring>
#include <string>

#include "common/load_state.h"
#include "platform/simstruct.h"
#include "sfunction/block_callbacks.h"
#include "sfunction/block_layout.h"

namespace {

using load_state::global;

[[maybe_unused]] const bool listed = load_state::addLibrary({
    "kelvara_sfunction",
    {
        global("simTargetFlag", simTargetFlag),
        global("userSettingsBuffer", userSettingsBuffer),
        global("inverterSpecBuffer", inverterSpecBuffer),
    },
    {},
    {
        // The one-block claim: only mdlStart and mdlTerminate reach it, and a
        // test that starts a block terminates it (checked at every test's end).
        {"(anonymous namespace)::servedBlock", "the block's own claim, freed by mdlTerminate"},
        {"(anonymous namespace)::moduleBusyMessage", "rewritten before every use"},
    },
});

// Whether a block holds the module's claim, asked of mdlStart itself: it
// refuses any other block while one is served, before it asks the host
// anything but the two bus types. A structure without host services has
// neither, so when no block is served mdlStart refuses it for the missing bus
// type: no table, no claim, nothing bound.
bool claimHeld() {
  SimStruct probe{};
  mdlStart(&probe);
  if (probe.errorStatus == nullptr) mdlTerminate(&probe);  // never, as long as the above holds
  return probe.errorStatus != nullptr &&
         std::strstr(probe.errorStatus, "already serves another block") != nullptr;
}

class ClaimLeftover final : public load_state::LeftoverCheck {
 public:
  void found() override { heldAtStart_ = claimHeld(); }
  std::string left() const override {
    if (heldAtStart_ || !claimHeld()) return "";
    return std::string(
               "the module's one-block claim (servedBlock, runtime_callbacks.cpp): a block ") +
           "started (mdlStart) and not terminated (mdlTerminate); every later mdlStart of "
           "another block in this program is refused: \"" +
           blockSFunctionName + " already serves another block\"";
  }

 private:
  bool heldAtStart_ = false;
};

ClaimLeftover claimLeftover;

}  // namespace
