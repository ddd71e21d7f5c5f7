// The stand-in host is as strict as a real one where a loaded module meets it:
// callbacks only in the order of a simulation, none after an error status but
// terminate, DWork widths resolved by mdlSetWorkWidths; and the gateway does
// nothing on malformed arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "block/hosted_module.h"
#include "platform/gateway.h"
#include "platform/host/host_runtime.h"
#include "platform/mx.h"

namespace {

using Callbacks = kp::ModuleCallbacks;

// Thin wrappers, so that the order sequences below read as the names of the callbacks they
// deliver.
void sizes(Callbacks& c, SimStruct* s) {
  c.initializeSizes(s);
}
void sampleTimes(Callbacks& c, SimStruct* s) {
  c.initializeSampleTimes(s);
}
void workWidths(Callbacks& c, SimStruct* s) {
  c.setWorkWidths(s);
}
void start(Callbacks& c, SimStruct* s) {
  c.start(s);
}
void terminate(Callbacks& c, SimStruct* s) {
  c.terminate(s);
}
// Set-up up to and including mdlSetWorkWidths.
void setUpTo(Callbacks& c, SimStruct* s) {
  // These three, in this order, bring the block to the phase after mdlSetWorkWidths, from which
  // several cases below break the order.
  sizes(c, s);
  sampleTimes(c, s);
  workWidths(c, s);
}

// A sequence of callbacks, of which the last breaks the order.
struct Order {
  const char* name;
  std::function<void(kp::BlockHost&, Callbacks&, SimStruct*)> run;
  // Matched as a substring of the first recorded host error, not as its whole text.
  const char* hostError;   // text of the first host error
  // The exact number of host errors the run must record; every case but DWorkWidthLeftDynamic
  // keeps the default of one.
  std::size_t errors = 1;  // host errors in all
};
// Lets gtest print a case by its name in failure messages instead of its raw bytes.
void PrintTo(const Order& c, std::ostream* os) {
  *os << c.name;
}

class CallbackOrder : public ::testing::TestWithParam<Order> {};

TEST_P(CallbackOrder, IsAHostErrorAndTheCallbackIsNotDelivered) {
  const Order& c = GetParam();
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule block(*module, KELVARA_MODULE_A_NAME);
  // With abortOnHostError cleared, the test reads the recorded host errors after the run instead
  // of ending at the first one.
  block.host.abortOnHostError = false;
  SimStruct* s = block.host.block();
  c.run(block.host, *block.callbacks, s);

  // Asserting the count first keeps the read of hostErrors[0] below from running on an empty list;
  // no case expects zero errors.
  ASSERT_EQ(block.host.hostErrors.size(), c.errors);
  EXPECT_NE(block.host.hostErrors[0].find(c.hostError), std::string::npos)
      << block.host.hostErrors[0];
  // A case that has not yet ended the simulation gets a terminate, so the block releases what it
  // holds; a second terminate would itself be a host error, as TerminateTwice shows.
  if (s->phase != kp::SimulationPhase::Terminated) terminate(*block.callbacks, s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackOrder,
    ::testing::Values(
        Order{"OutputsBeforeStart",
              [](kp::BlockHost&, Callbacks& c, SimStruct* s) {
                setUpTo(c, s);
                // mdlOutputs is refused before mdlStart, so userData, which mdlStart would set to
                // the bus element table, stays null.
                c.outputs(s, 0);
                EXPECT_EQ(s->userData, nullptr);
              },
              "mdlOutputs out of order: the host calls it after mdlStart, the block stands "
              "after mdlSetWorkWidths"},
        Order{"StartTwice",
              [](kp::BlockHost& h, Callbacks& c, SimStruct* s) {
                setUpTo(c, s);
                std::string error;
                // Signals are allocated so that the first mdlStart is in order and only the second
                // breaks it.
                ASSERT_TRUE(h.allocateSignals(error)) << error;
                start(c, s);
                start(c, s);
              },
              "mdlStart out of order"},
        Order{"SizesTwice",
              [](kp::BlockHost&, Callbacks& c, SimStruct* s) {
                sizes(c, s);
                sizes(c, s);
              },
              "mdlInitializeSizes out of order"},
        Order{"WorkWidthsBeforeSampleTimes",
              [](kp::BlockHost&, Callbacks& c, SimStruct* s) {
                sizes(c, s);
                workWidths(c, s);
                // mdlSetWorkWidths before mdlInitializeSampleTimes is not delivered, so the width
                // of DWork vector 0 stays dynamic.
                EXPECT_EQ(s->dwork[0].width, kp::kWidthDynamic);  // not delivered
              },
              "mdlSetWorkWidths out of order"},
        Order{"PortDataTypeAfterWorkWidths",
              [](kp::BlockHost&, Callbacks& c, SimStruct* s) {
                setUpTo(c, s);
                c.setInputPortDataType(s, 7, kp::kTypeDouble);
                // The retyping is refused after mdlSetWorkWidths, so port 7 keeps the type it
                // already had.
                EXPECT_NE(s->inputs[7].dataType, kp::kTypeDouble);
              },
              "mdlSetInputPortDataType out of order"},
        Order{"CallbackAfterAnErrorStatus",
              [](kp::BlockHost& h, Callbacks& c, SimStruct* s) {
                // The host now expects another name, so the gateway's name check sets the error
                // status; mdlInitializeSampleTimes after it is the out-of-order call, and
                // sampleTime[0] stays 0.0 because it is not delivered.
                h.script.sfunctionName = "KelvaraInverter_SFunction99";
                h.apply();
                sizes(c, s);  // the gateway sets the error status
                sampleTimes(c, s);
                EXPECT_EQ(s->sampleTime[0], 0.0);
                terminate(c, s);  // still delivered
              },
              "the block has set the error status \"S-function name mismatch"},
        Order{"TerminateTwice",
              [](kp::BlockHost&, Callbacks& c, SimStruct* s) {
                setUpTo(c, s);
                terminate(c, s);
                terminate(c, s);
              },
              "mdlTerminate out of order: the simulation has ended"},
        Order{"TerminateBeforeAnything",
              [](kp::BlockHost&, Callbacks& c, SimStruct* s) { terminate(c, s); },
              "mdlTerminate out of order: no callback came before it"},
        // Three DWork vectors, dynamically sized: the block's mdlSetWorkWidths
        // sizes only its own two, so it sizes none.
        Order{"DWorkWidthLeftDynamic",
              [](kp::BlockHost&, Callbacks& c, SimStruct* s) {
                sizes(c, s);
                sampleTimes(c, s);
                // The three expected errors match one for each of the three vectors the block
                // leaves dynamic, and the first one names vector 0.
                s->numDWork = 3;
                s->dwork[2].width = kp::kWidthDynamic;
                workWidths(c, s);
              },
              "mdlSetWorkWidths left the width of DWork vector 0 dynamically sized (-1)", 3}),
    [](const ::testing::TestParamInfo<Order>& info) { return info.param.name; });

// Malformed gateway calls: the gateway does nothing (no callback, no error
// status, no array left behind).
struct Malformed {
  const char* name;
  std::function<void(kp::MexGatewayFn, const kp::HostRuntime*, SimStruct*)> call;
};
void PrintTo(const Malformed& c, std::ostream* os) {
  *os << c.name;
}

class MalformedGatewayCall : public ::testing::TestWithParam<Malformed> {};

// prhs[0] the given method array, prhs[1] the block's handle, then `extra`.
void callWith(kp::MexGatewayFn gateway, mxArray* method, const kp::HostRuntime* runtime,
              SimStruct* s, const std::vector<double>& extra) {
  // The method array and every extra array are destroyed after the call, so callers hand over
  // ownership of the method array they pass in.
  std::vector<mxArray*> arrays{method, kp::createHandle(s, runtime)};
  for (double value : extra) arrays.push_back(kp::createScalar(value, runtime));
  std::vector<const mxArray*> prhs(arrays.begin(), arrays.end());
  // nlhs is 0 with no output list, since none of these methods answers through an output.
  gateway(0, nullptr, static_cast<int>(prhs.size()), prhs.data());
  for (mxArray* array : arrays) kp::destroyArray(array);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Methods are sent as scalar number arrays, so the enumerators are passed as their double values.
constexpr double kSizes = static_cast<double>(kp::GatewayMethod::InitializeSizes);
constexpr double kSetInputType = static_cast<double>(kp::GatewayMethod::SetInputPortDataType);

// Also for a host that expects another S-function name: a malformed call
// does not get as far as the name check.
TEST_P(MalformedGatewayCall, DoesNothing) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  // The mismatched name must produce no error status either, which shows the malformed call is
  // rejected before the name check would set one.
  for (const char* name : {KELVARA_MODULE_A_NAME, "KelvaraInverter_SFunction99"}) {
    SCOPED_TRACE(name);
    // A fresh host for each name, so nothing left by one pass can hide an effect of the next.
    kp::BlockHost host;
    host.script.sfunctionName = name;
    host.apply();
    SimStruct* s = host.block();
    // Baseline of live arrays, to prove that the gateway leaves no array behind.
    const int64_t arrays = kp::liveArrayCount();

    GetParam().call(module->gateway(), host.runtime(), s);

    EXPECT_EQ(s->errorStatus, nullptr);
    EXPECT_EQ(s->numDialogParamsExpected, -1);  // mdlInitializeSizes did not run
    // Port 0's data type still dynamic is further evidence that no sizing callback ran.
    EXPECT_EQ(s->inputs[0].dataType, kp::kTypeDynamic);
    EXPECT_EQ(kp::liveArrayCount(), arrays);
    EXPECT_TRUE(host.hostErrors.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedGatewayCall,
    ::testing::Values(Malformed{"NoArguments",
                                [](kp::MexGatewayFn g, const kp::HostRuntime* r, SimStruct*) {
                                  mxArray* method = kp::createScalar(kSizes, r);
                                  const mxArray* prhs[1] = {method};
                                  // A count of 0 and a negative count with a one-entry list: the
                                  // gateway must reject by the count without reading the list.
                                  g(0, nullptr, 0, prhs);
                                  g(0, nullptr, -3, prhs);
                                  kp::destroyArray(method);
                                }},
                      Malformed{"NullArgumentList", [](kp::MexGatewayFn g, const kp::HostRuntime*,
                                                       SimStruct*) { g(0, nullptr, 2, nullptr); }},
                      Malformed{"NullMethodEntry",
                                [](kp::MexGatewayFn g, const kp::HostRuntime* r, SimStruct* s) {
                                  mxArray* handle = kp::createHandle(s, r);
                                  // A valid handle in the second entry, so only the null method
                                  // entry is wrong.
                                  const mxArray* prhs[2] = {nullptr, handle};
                                  g(0, nullptr, 2, prhs);
                                  kp::destroyArray(handle);
                                }},
                      Malformed{"MethodNotAnInteger",
                                [](kp::MexGatewayFn g, const kp::HostRuntime* r, SimStruct* s) {
                                  // 1.5 is fractional, NaN is no number, ±1e300 fit no integer
                                  // type, and 4294967297 is 2^32 + 1, which would wrap to 1 if cut
                                  // to 32 bits.
                                  for (double method : {1.5, kNaN, 1e300, -1e300, 4294967297.0}) {
                                    callWith(g, kp::createScalar(method, r), r, s, {});
                                  }
                                }},
                      // A text whose first character code is 1, and a handle: no number arrays.
                      Malformed{"MethodNotANumberArray",
                                [](kp::MexGatewayFn g, const kp::HostRuntime* r, SimStruct* s) {
                                  // A text array and a handle array in the method's place;
                                  // callWith destroys each after its call.
                                  callWith(g, kp::createText("\x01", r), r, s, {});
                                  callWith(g, kp::createHandle(s, r), r, s, {});
                                }},
                      Malformed{"UnknownMethod",
                                [](kp::MexGatewayFn g, const kp::HostRuntime* r, SimStruct* s) {
                                  // Integral values that name no method: -1 below any method and
                                  // 10 and 2147483647 above them.
                                  for (double method : {-1.0, 10.0, 2147483647.0}) {
                                    callWith(g, kp::createScalar(method, r), r, s, {});
                                  }
                                }},
                      Malformed{"NoHandle",
                                [](kp::MexGatewayFn g, const kp::HostRuntime* r, SimStruct*) {
                                  // One method array is reused for three calls: only one argument,
                                  // a null second entry, and a number where the handle belongs; it
                                  // is freed once at the end.
                                  mxArray* method = kp::createScalar(kSizes, r);
                                  mxArray* number = kp::createScalar(0.0, r);
                                  const mxArray* missing[1] = {method};
                                  g(0, nullptr, 1, missing);
                                  const mxArray* null[2] = {method, nullptr};
                                  g(0, nullptr, 2, null);
                                  const mxArray* notAHandle[2] = {method, number};
                                  g(0, nullptr, 2, notAHandle);
                                  kp::destroyArray(method);
                                  kp::destroyArray(number);
                                }},
                      Malformed{
                          "PortDataTypeWithoutIntegerArguments",
                          [](kp::MexGatewayFn g, const kp::HostRuntime* r, SimStruct* s) {
                            // mdlSetInputPortDataType needs two integral arguments: none, one, a
                            // NaN port, a fractional type 0.5, and 1e10, which exceeds the 32-bit
                            // range of about 4.29e9.
                            callWith(g, kp::createScalar(kSetInputType, r), r, s, {});
                            callWith(g, kp::createScalar(kSetInputType, r), r, s, {0.0});
                            callWith(g, kp::createScalar(kSetInputType, r), r, s, {kNaN, 0.0});
                            callWith(g, kp::createScalar(kSetInputType, r), r, s, {0.0, 0.5});
                            callWith(g, kp::createScalar(kSetInputType, r), r, s, {0.0, 1e10});
                          }},
                      // The name query without a place for its answer makes no array.
                      Malformed{"NameQueryWithoutAnOutput",
                                [](kp::MexGatewayFn g, const kp::HostRuntime* r, SimStruct*) {
                                  // Method 0 is the name query; nlhs 0 with an output list, and
                                  // nlhs 1 with no list, both leave it without a place to answer,
                                  // so plhs[0] stays null.
                                  mxArray* method = kp::createScalar(0.0, r);
                                  const mxArray* prhs[1] = {method};
                                  mxArray* plhs[1] = {nullptr};
                                  g(0, plhs, 1, prhs);
                                  g(1, nullptr, 1, prhs);
                                  EXPECT_EQ(plhs[0], nullptr);
                                  kp::destroyArray(method);
                                }}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return info.param.name; });

}  // namespace
