// The stand-in MATLAB interface: the host's arrays, a module's arrays and
// memory reaching the bound host runtime, and "rtwenvironmentmode" answering
// as the session's script says.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "platform/host/host_runtime.h"
#include "platform/host_runtime.h"
#include "platform/matlab_session.h"
#include "platform/mx.h"

namespace {

TEST(MxArrays, HoldTextNumbersAndHandlesAndAreCounted) {
  const int64_t before = kp::liveArrayCount();
  mxArray* text = kp::createText("grid");
  mxArray* empty = kp::createText(nullptr);
  mxArray* number = kp::createScalar(-2.5);
  int target = 0;
  mxArray* handle = kp::createHandle(&target);
  EXPECT_EQ(kp::liveArrayCount(), before + 4);

  EXPECT_STREQ(kp::textOf(text), "grid");
  // A text array read as a number gives the code of its first character, so "grid" reads as the
  // value of 'g'.
  EXPECT_EQ(mxGetScalar(text), static_cast<double>('g'));
  // Text made from a null pointer holds an empty string and reads as the number 0.
  EXPECT_STREQ(kp::textOf(empty), "");
  EXPECT_EQ(mxGetScalar(empty), 0.0);
  EXPECT_EQ(mxGetScalar(number), -2.5);
  EXPECT_TRUE(kp::isNumber(number));
  EXPECT_FALSE(kp::isNumber(text));
  EXPECT_FALSE(kp::isNumber(nullptr));
  EXPECT_EQ(kp::textOf(number), nullptr);
  EXPECT_EQ(kp::handleOf(handle), &target);
  EXPECT_EQ(kp::handleOf(number), nullptr);
  EXPECT_EQ(mxGetScalar(handle), 0.0);
  EXPECT_EQ(mxGetScalar(nullptr), 0.0);
  // Arrays made without naming a runtime belong to the default runtime; a null array has no
  // runtime at all.
  EXPECT_EQ(kp::runtimeOf(number), kp::defaultRuntime());
  EXPECT_EQ(kp::runtimeOf(nullptr), nullptr);

  for (mxArray* array : {text, empty, number, handle}) kp::destroyArray(array);
  // Destroying a null array is accepted and leaves the live count unchanged.
  kp::destroyArray(nullptr);
  EXPECT_EQ(kp::liveArrayCount(), before);
}

// What a module makes and frees goes to the bound runtime, so the host counts
// it; with no runtime bound, nothing is made and a MATLAB call fails, as in a
// host without MATLAB: an error object, no output assigned.
TEST(ModuleRuntime, ArraysAndMemoryOfAModuleAreTheHosts) {
  // Both counts are compared with the values taken here, so arrays or memory already live before
  // this test do not matter.
  const int64_t arrays = kp::liveArrayCount();
  const int64_t memory = kp::liveAllocationCount();
  kp::bindHostRuntime(nullptr);
  EXPECT_EQ(mxCreateString("m"), nullptr);
  EXPECT_EQ(kp::hostAllocate(16), nullptr);
  mxArray* input = nullptr;
  mxArray* output[1] = {nullptr};
  // With no runtime bound, the call returns an error object and leaves the output slot null.
  mxArray* failure = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode");
  EXPECT_TRUE(kp::isErrorObject(failure));
  EXPECT_EQ(output[0], nullptr);
  // This error object belongs to the interface, not to any runtime, so destroying it frees
  // nothing; the same pointer is destroyed again below and still reads as an error object.
  mxDestroyArray(failure);
  mxDestroyArray(nullptr);
  kp::hostFree(nullptr);
  // The count is unchanged because nothing could be made while no runtime was bound.
  EXPECT_EQ(kp::liveArrayCount(), arrays);

  kp::BlockRuntime runtime;
  // From here on, mxCreateString and hostAllocate go through this runtime's table, which is why
  // the counts rise by one each.
  kp::bindHostRuntime(runtime.table());
  mxArray* text = mxCreateString("model");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(kp::runtimeOf(text), runtime.table());
  EXPECT_EQ(kp::liveArrayCount(), arrays + 1);
  void* block = kp::hostAllocate(456);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(kp::liveAllocationCount(), memory + 1);

  // While failAllocation is set, hostAllocate answers null and the allocation count stays at
  // memory + 1.
  runtime.failAllocation = true;  // the host scripts its memory to run out
  EXPECT_EQ(kp::hostAllocate(8), nullptr);
  EXPECT_EQ(kp::liveAllocationCount(), memory + 1);

  kp::hostFree(block);
  mxDestroyArray(text);
  EXPECT_EQ(kp::liveAllocationCount(), memory);
  EXPECT_EQ(kp::liveArrayCount(), arrays);

  // The failure of a call without a runtime is no array of the host's: freeing
  // it later, with a runtime bound, leaves the host's arrays alone.
  mxDestroyArray(failure);
  EXPECT_EQ(kp::liveArrayCount(), arrays);
  EXPECT_TRUE(kp::isErrorObject(failure));
  // Unbinds the runtime so the next test starts as this one did, with none bound.
  kp::bindHostRuntime(nullptr);
}

// Every array the host makes is freed through a runtime table, whatever
// runtime it was made for (none included); only the interface's own error
// object is never freed.
TEST(ModuleRuntime, FreesEveryHostArrayButTheInterfacesOwnErrorObject) {
  kp::bindHostRuntime(nullptr);
  mxArray* input = nullptr;
  // No outputs are asked for, so a null output array is accepted here.
  mxArray* interfaceError = mexCallMATLABWithTrapWithObject(0, nullptr, 1, &input, "f");
  ASSERT_TRUE(kp::isErrorObject(interfaceError));

  kp::BlockRuntime runtime;
  kp::bindHostRuntime(runtime.table());
  const int64_t before = kp::liveArrayCount();
  int target = 0;
  // Arrays are made for the bound runtime, the default runtime and no runtime; each is destroyed
  // through the bound one, and the count returns to its start after every round.
  for (const kp::HostRuntime* madeFor :
       {runtime.table(), kp::defaultRuntime(), static_cast<const kp::HostRuntime*>(nullptr)}) {
    mxArray* arrays[] = {kp::createScalar(1.5, madeFor), kp::createText("t", madeFor),
                         kp::createHandle(&target, madeFor), kp::createErrorObject("e", madeFor)};
    for (mxArray* array : arrays) {
      ASSERT_NE(array, nullptr);
      mxDestroyArray(array);
    }
    EXPECT_EQ(kp::liveArrayCount(), before) << "arrays made for runtime " << madeFor;
  }
  mxDestroyArray(interfaceError);
  EXPECT_EQ(kp::liveArrayCount(), before);
  EXPECT_TRUE(kp::isErrorObject(interfaceError));
  kp::bindHostRuntime(nullptr);
}

// One scripted answer of the session, with the result the call must give for it.
struct Answer {
  const char* name;
  EnvironmentAnswer answer;
  double value;
  bool error;      // an error object comes back
  bool hasOutput;  // the output slot was assigned
};
// Lets the test framework print a case by its name instead of by its bytes.
void PrintTo(const Answer& c, std::ostream* os) {
  *os << c.name;
}

class EnvironmentMode : public ::testing::TestWithParam<Answer> {};

TEST_P(EnvironmentMode, AnswersAsScripted) {
  const Answer& c = GetParam();
  MatlabSession session;
  session.answer = c.answer;
  session.value = c.value;
  kp::BlockRuntime runtime(&session);
  kp::bindHostRuntime(runtime.table());
  const int64_t before = kp::liveArrayCount();
  mxArray* input = mxCreateString("model_a");
  mxArray* output[1] = {nullptr};

  mxArray* error = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode");

  EXPECT_EQ(session.calls, 1);
  EXPECT_STREQ(session.lastArgument, "model_a");
  // At the call only the input array is live; the output is made after the session answers.
  EXPECT_EQ(session.liveArraysAtCall, before + 1);  // the input array
  EXPECT_EQ(error != nullptr, c.error);
  EXPECT_EQ(kp::isErrorObject(error), c.error);
  // ASSERT stops the case here, so mxGetScalar is never called on a missing output.
  ASSERT_EQ(output[0] != nullptr, c.hasOutput);
  if (c.hasOutput) {
    const double value = mxGetScalar(output[0]);
    // NaN never compares equal to itself, so a NaN answer is matched by checking that both values
    // are NaN.
    EXPECT_TRUE(value == c.value || (std::isnan(value) && std::isnan(c.value)));
  }
  // The error or the output may be null, depending on the case; destroying null is accepted.
  mxDestroyArray(error);
  mxDestroyArray(output[0]);
  mxDestroyArray(input);
  EXPECT_EQ(kp::liveArrayCount(), before);
  kp::bindHostRuntime(nullptr);
}

// Each case's name becomes its test name, so names hold only letters and digits, for example
// "ErrorWithOutput".
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentMode,
    ::testing::Values(Answer{"Zero", EnvironmentAnswer::Value, 0.0, false, true},
                      Answer{"One", EnvironmentAnswer::Value, 1.0, false, true},
                      Answer{"NaN", EnvironmentAnswer::Value, std::nan(""), false, true},
                      Answer{"Error", EnvironmentAnswer::Error, 1.0, true, false},
                      Answer{"NoResult", EnvironmentAnswer::NoResult, 1.0, false, false},
                      Answer{"ErrorWithOutput", EnvironmentAnswer::ErrorWithOutput, 1.0, true,
                             true}),
    [](const ::testing::TestParamInfo<Answer>& info) { return info.param.name; });

TEST(MatlabCall, UnknownFunctionsAndAMissingSessionRaiseErrors) {
  // A runtime with no session cannot answer, so even a known function returns an error object.
  kp::BlockRuntime withoutSession;
  kp::bindHostRuntime(withoutSession.table());
  mxArray* input = mxCreateString("m");
  mxArray* output[1] = {nullptr};
  mxArray* error = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode");
  EXPECT_TRUE(kp::isErrorObject(error));
  mxDestroyArray(error);

  MatlabSession session;
  kp::BlockRuntime runtime(&session);
  kp::bindHostRuntime(runtime.table());
  // A function other than "rtwenvironmentmode" fails without the session being called, and the
  // output slot stays null.
  error = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "version");
  EXPECT_TRUE(kp::isErrorObject(error));
  EXPECT_EQ(session.calls, 0);
  EXPECT_EQ(output[0], nullptr);
  mxDestroyArray(error);
  mxDestroyArray(input);
  kp::bindHostRuntime(nullptr);
}

TEST(MatlabCall, KeepsALongArgumentTruncated) {
  MatlabSession session;
  kp::BlockRuntime runtime(&session);
  kp::bindHostRuntime(runtime.table());
  // The name is longer than the session's lastArgument buffer, so only its first
  // sizeof(lastArgument) - 1 characters are kept, leaving room for the terminator.
  const std::string name(400, 'x');
  mxArray* input = mxCreateString(name.c_str());
  mxArray* output[1] = {nullptr};
  // Whatever comes back is destroyed at once; only the kept argument is checked.
  mxDestroyArray(mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode"));
  EXPECT_EQ(std::string(session.lastArgument), name.substr(0, sizeof(session.lastArgument) - 1));
  mxDestroyArray(output[0]);
  mxDestroyArray(input);
  kp::bindHostRuntime(nullptr);
}

}  // namespace
