// The block's globals (src/sfunction): the code-generation answer that the
// work widths follow, and the bus buffers of the step.
#include "common/load_state.h"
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
        // test that starts a block terminates it.
        {"(anonymous namespace)::servedBlock", "the block's own claim, freed by mdlTerminate"},
        {"(anonymous namespace)::moduleBusyMessage", "rewritten before every use"},
    },
});

}  // namespace
