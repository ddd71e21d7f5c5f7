// The order in which a real host calls a block's callbacks in one simulation:
// mdlInitializeSizes, mdlInitializeSampleTimes, the port data-type callbacks,
// mdlSetWorkWidths, mdlStart, mdlOutputs once per step, mdlTerminate. Once the
// block has set an error status the host stops the simulation: the only
// callback left is mdlTerminate. The host's drivers (ModuleCallbacks, and any
// other BlockCallbacks) ask admitCallback before each callback; a callback out
// of order is a host error (recorded through the per-block structure) and is
// not delivered. A new simulation needs a fresh per-block structure.
#pragma once

#include "platform/gateway.h"
#include "platform/simstruct.h"

namespace kp {

const char* callbackName(GatewayMethod method);

// True when the host delivers the callback now; moves the block's phase on.
// Otherwise records a host error and answers false.
bool admitCallbackOutOfLine(SimStruct* s, GatewayMethod method);
inline bool admitCallback(SimStruct* s, GatewayMethod method) {
  // The step's callback, checked inline.
  if (method == GatewayMethod::Outputs && s->phase == SimulationPhase::Started &&
      s->errorStatus == nullptr) {
    return true;
  }
  return admitCallbackOutOfLine(s, method);
}

// The host's checks of what a delivered callback declared: after
// mdlSetWorkWidths without an error status, no declared DWork vector may still
// be dynamically sized (width -1).
void checkAfterCallback(SimStruct* s, GatewayMethod method);

}  // namespace kp
