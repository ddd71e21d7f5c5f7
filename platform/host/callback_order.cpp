/*
 * Enforces the callback order of one simulation on a block structure. The phase stored in the
 * SimStruct is compared with the phase each callback needs and is moved on when the callback is
 * admitted. A refused callback is reported through reportHostError with its name and the reason,
 * and the phase stays as it was. mdlTerminate is admitted from any phase after Fresh, even with an
 * error status set, and ends the simulation for good. checkAfterCallback adds the DWork width
 * check after mdlSetWorkWidths.
 */
#include "platform/host/callback_order.h"

#include <string>

#include "platform/simstruct_access.h"

namespace kp {

namespace {

// Builds refusal messages. A second mdlSetWorkWidths, for example, reads "the host calls it after
// mdlInitializeSampleTimes, the block stands after mdlSetWorkWidths".
const char* phaseText(SimulationPhase phase) {
  switch (phase) {
    case SimulationPhase::Fresh:
      return "before mdlInitializeSizes";
    case SimulationPhase::Sized:
      return "after mdlInitializeSizes";
    case SimulationPhase::SampleTimesSet:
      return "after mdlInitializeSampleTimes";
    case SimulationPhase::WorkWidthsSet:
      return "after mdlSetWorkWidths";
    case SimulationPhase::Started:
      return "after mdlStart";
    case SimulationPhase::Terminated:
      return "after mdlTerminate";
  }
  return "in an unknown phase";
}

// The phase a callback needs, and the phase it leaves; Terminate is handled apart.
bool transition(GatewayMethod method, SimulationPhase& needed, SimulationPhase& next) {
  switch (method) {
    case GatewayMethod::InitializeSizes:
      needed = SimulationPhase::Fresh;
      next = SimulationPhase::Sized;
      return true;
    case GatewayMethod::InitializeSampleTimes:
      needed = SimulationPhase::Sized;
      next = SimulationPhase::SampleTimesSet;
      return true;
    // The three port data-type callbacks leave the phase unchanged, so any number of them, in any
    // order, may come between mdlInitializeSampleTimes and mdlSetWorkWidths.
    case GatewayMethod::SetInputPortDataType:
    case GatewayMethod::SetOutputPortDataType:
    case GatewayMethod::SetDefaultPortDataTypes:
      needed = SimulationPhase::SampleTimesSet;
      next = SimulationPhase::SampleTimesSet;
      return true;
    case GatewayMethod::SetWorkWidths:
      needed = SimulationPhase::SampleTimesSet;
      next = SimulationPhase::WorkWidthsSet;
      return true;
    case GatewayMethod::Start:
      needed = SimulationPhase::WorkWidthsSet;
      next = SimulationPhase::Started;
      return true;
    case GatewayMethod::Outputs:
      needed = SimulationPhase::Started;
      next = SimulationPhase::Started;
      return true;
    // QueryName falls here, so the name query is refused as not a block callback; Terminate never
    // reaches this point.
    default:
      return false;
  }
}

// Always answers false, so callers can return its result directly.
bool refuse(SimStruct* s, GatewayMethod method, const std::string& why) {
  const std::string message = std::string(callbackName(method)) + " out of order: " + why;
  reportHostError(s, message.c_str());
  return false;
}

}  // namespace

const char* callbackName(GatewayMethod method) {
  switch (method) {
    case GatewayMethod::QueryName:
      return "the S-function name query";
    case GatewayMethod::InitializeSizes:
      return "mdlInitializeSizes";
    case GatewayMethod::InitializeSampleTimes:
      return "mdlInitializeSampleTimes";
    case GatewayMethod::SetInputPortDataType:
      return "mdlSetInputPortDataType";
    case GatewayMethod::SetOutputPortDataType:
      return "mdlSetOutputPortDataType";
    case GatewayMethod::SetDefaultPortDataTypes:
      return "mdlSetDefaultPortDataTypes";
    case GatewayMethod::SetWorkWidths:
      return "mdlSetWorkWidths";
    case GatewayMethod::Start:
      return "mdlStart";
    case GatewayMethod::Outputs:
      return "mdlOutputs";
    case GatewayMethod::Terminate:
      return "mdlTerminate";
  }
  return "an unknown callback";
}

bool admitCallbackOutOfLine(SimStruct* s, GatewayMethod method) {
  const SimulationPhase phase = s->phase;
  // Terminated is checked first, so a second mdlTerminate is refused as well.
  if (phase == SimulationPhase::Terminated) {
    return refuse(s, method, "the simulation has ended (mdlTerminate)");
  }
  // Terminate is handled before the error status is checked, so a block that has set one still
  // gets its mdlTerminate.
  if (method == GatewayMethod::Terminate) {
    if (phase == SimulationPhase::Fresh) return refuse(s, method, "no callback came before it");
    s->phase = SimulationPhase::Terminated;
    return true;
  }
  if (s->errorStatus != nullptr) {
    return refuse(s, method,
                  std::string("the block has set the error status \"") + s->errorStatus +
                      "\"; the host stops the simulation");
  }
  SimulationPhase needed = SimulationPhase::Fresh;
  SimulationPhase next = SimulationPhase::Fresh;
  if (!transition(method, needed, next)) return refuse(s, method, "not a block callback");
  if (phase != needed) {
    return refuse(s, method,
                  std::string("the host calls it ") + phaseText(needed) + ", the block stands " +
                      phaseText(phase));
  }
  s->phase = next;
  return true;
}

void checkAfterCallback(SimStruct* s, GatewayMethod method) {
  // The check runs only after a mdlSetWorkWidths that set no error status. The loop is also
  // bounded by kMaxDWork, so a numDWork above the array size never reads past dwork.
  if (method != GatewayMethod::SetWorkWidths || s->errorStatus != nullptr) return;
  for (int32_t i = 0; i < s->numDWork && i < kMaxDWork; ++i) {
    if (s->dwork[i].width == kWidthDynamic) {
      const std::string message = "mdlSetWorkWidths left the width of DWork vector " +
                                  std::to_string(i) + " dynamically sized (-1)";
      reportHostError(s, message.c_str());
    }
  }
}

}  // namespace kp
