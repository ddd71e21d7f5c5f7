#include "malformed_calls.h"

#include <cmath>
#include <limits>
#include <string>

#include "callbacks_input.h"
#include "module_rules.h"
#include "platform/host/host_runtime.h"
#include "platform/mx.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What any callback would change: its phase, declarations, table and error status.
bool unchanged(const SimStruct& before, const SimStruct& after) {
  bool same = before.phase == after.phase && before.errorStatus == after.errorStatus &&
              before.userData == after.userData &&
              before.numDialogParamsExpected == after.numDialogParamsExpected &&
              before.numInputPorts == after.numInputPorts && before.numDWork == after.numDWork &&
              before.flagWord == after.flagWord && before.options == after.options &&
              before.sampleTime[0] == after.sampleTime[0];
  for (int32_t p = 0; p < kp::kMaxPorts; ++p) {
    same = same && before.inputs[p].dataType == after.inputs[p].dataType &&
           before.outputs[p].dataType == after.outputs[p].dataType;
  }
  for (int32_t i = 0; i < kp::kMaxDWork; ++i)
    same = same && before.dwork[i].width == after.dwork[i].width;
  return same;
}

}  // namespace

// Selector kinds: 0 no arguments or a negative count, 1 no argument list,
// 2 a null method entry, 3 a method code that is no integer or out of range,
// 4 a method that is no number array, 5 a callback without a handle, 6 port
// data types without two integer arguments, 7 the name query with or without
// a place for its answer.
void malformedCalls(FuzzReader& in, kp::MexGatewayFn gateway, const std::string& moduleName,
                    SimStruct* s) {
  const kp::HostRuntime* runtime = s->runtime;
  const int32_t calls = in.byte() & 3;
  for (int32_t i = 0; i < calls; ++i) {
    const SimStruct before = *s;
    const int64_t arrays = kp::liveArrayCount();
    const uint8_t selector = in.byte();
    // A block callback's method code.
    const double callback =
        static_cast<double>(in.byte() % kp::kCallbackMethodCount + kp::kFirstCallbackMethod);
    mxArray* method = kp::createScalar(callback, runtime);
    mxArray* handle = kp::createHandle(s, runtime);
    mxArray* other = nullptr;
    switch (selector & 7) {
      case 0: {  // no arguments, or a negative count
        const mxArray* prhs[1] = {method};
        gateway(0, nullptr, (selector & 8) ? -1 : 0, prhs);
        break;
      }
      case 1:  // no argument list
        gateway(0, nullptr, 2, nullptr);
        break;
      case 2: {  // a null method entry
        const mxArray* prhs[2] = {nullptr, handle};
        gateway(0, nullptr, 2, prhs);
        break;
      }
      case 3: {  // a method code that is no integer, or out of range
        other =
            kp::createScalar((selector & 8) ? interestingDouble(in) : interestingInt(in), runtime);
        const double code = mxGetScalar(other);
        if (code >= 0.0 && code < kp::kGatewayMethodCount && code == std::trunc(code)) {
          break;  // a valid method
        }
        const mxArray* prhs[2] = {other, handle};
        gateway(0, nullptr, 2, prhs);
        break;
      }
      case 4: {  // a method that is no number array
        other = (selector & 8) ? kp::createText("\x01", runtime) : kp::createHandle(s, runtime);
        const mxArray* prhs[2] = {other, handle};
        gateway(0, nullptr, 2, prhs);
        break;
      }
      case 5: {  // a callback without a handle: missing, null, or a number
        other = kp::createScalar(0.0, runtime);
        const mxArray* prhs[2] = {method, (selector & 8) ? nullptr : other};
        gateway(0, nullptr, (selector & 16) ? 1 : 2, prhs);
        break;
      }
      case 6: {  // port data types without two integer arguments
        mxArray* port = kp::createScalar((selector & 8) ? kNaN : 7.0, runtime);
        other = kp::createScalar((selector & 8) ? 0.0 : 2147483648.0, runtime);
        mxArray* type =
            kp::createScalar(static_cast<double>(kp::GatewayMethod::SetInputPortDataType), runtime);
        const mxArray* prhs[4] = {type, handle, port, other};
        gateway(0, nullptr, (selector & 16) ? 3 : 4, prhs);
        kp::destroyArray(port);
        kp::destroyArray(type);
        break;
      }
      default: {  // the name query with or without a place for its answer
        other = kp::createScalar(0.0, runtime);
        const mxArray* prhs[1] = {other};
        mxArray* plhs[1] = {nullptr};
        const int nlhs = selector & 8 ? 1 : 0;
        gateway(nlhs, (selector & 16) ? plhs : nullptr, 1, prhs);
        if (plhs[0] != nullptr) {
          const char* name = kp::textOf(plhs[0]);
          if (name == nullptr || moduleName != name) {
            trapOnModuleRule(ModuleRule::NameQueryAnswersModule,
                             std::string("answered ") + (name != nullptr ? name : "no text") +
                                 ", expected " + moduleName);
          }
          kp::destroyArray(plhs[0]);
        }
        break;
      }
    }
    kp::destroyArray(method);
    kp::destroyArray(handle);
    kp::destroyArray(other);
    if (!unchanged(before, *s)) {
      trapOnModuleRule(ModuleRule::MalformedCallChangesNothing,
                       "call kind " + std::to_string(selector & 7));
    }
    if (kp::liveArrayCount() != arrays) {
      trapOnModuleRule(ModuleRule::MalformedCallLeavesNoArray,
                       "call kind " + std::to_string(selector & 7) + ": " +
                           std::to_string(kp::liveArrayCount()) + " arrays live, " +
                           std::to_string(arrays) + " before the call");
    }
  }
}

void outputsWithMalformedTask(kp::MexGatewayFn gateway, SimStruct* s, uint8_t kind) {
  const kp::HostRuntime* runtime = s->runtime;
  mxArray* method = kp::createScalar(static_cast<double>(kp::GatewayMethod::Outputs), runtime);
  mxArray* handle = kp::createHandle(s, runtime);
  mxArray* task = kind % 5 == 0   ? nullptr
                  : kind % 5 == 1 ? kp::createScalar(kNaN, runtime)
                  : kind % 5 == 2 ? kp::createScalar(0.5, runtime)
                  : kind % 5 == 3 ? kp::createScalar(1e12, runtime)
                                  : kp::createText("1", runtime);
  const mxArray* prhs[3] = {method, handle, task};
  gateway(0, nullptr, task != nullptr ? 3 : 2, prhs);
  for (mxArray* array : {method, handle, task}) kp::destroyArray(array);
}
