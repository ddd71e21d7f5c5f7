// The stand-in MATLAB interface: arrays, and "rtwenvironmentmode" answering as
// the session's script says.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "platform/matlab_session.h"
#include "platform/mx.h"

namespace {

TEST(MxArrays, HoldTextNumbersAndHandlesAndAreCounted) {
  const int64_t before = kp::liveArrayCount();
  mxArray* text = mxCreateString("grid");
  mxArray* empty = mxCreateString(nullptr);
  mxArray* number = kp::createScalar(-2.5);
  int target = 0;
  mxArray* handle = kp::createHandle(&target);
  EXPECT_EQ(kp::liveArrayCount(), before + 4);

  EXPECT_STREQ(kp::textOf(text), "grid");
  EXPECT_EQ(mxGetScalar(text), static_cast<double>('g'));
  EXPECT_STREQ(kp::textOf(empty), "");
  EXPECT_EQ(mxGetScalar(empty), 0.0);
  EXPECT_EQ(mxGetScalar(number), -2.5);
  EXPECT_EQ(kp::textOf(number), nullptr);
  EXPECT_EQ(kp::handleOf(handle), &target);
  EXPECT_EQ(kp::handleOf(number), nullptr);
  EXPECT_EQ(mxGetScalar(handle), 0.0);
  EXPECT_EQ(mxGetScalar(nullptr), 0.0);

  for (mxArray* array : {text, empty, number, handle}) mxDestroyArray(array);
  mxDestroyArray(nullptr);
  EXPECT_EQ(kp::liveArrayCount(), before);
}

struct Answer {
  const char* name;
  EnvironmentAnswer answer;
  double value;
  bool error;      // an error object comes back
  bool hasOutput;  // the output slot was assigned
};
void PrintTo(const Answer& c, std::ostream* os) {
  *os << c.name;
}

class EnvironmentMode : public ::testing::TestWithParam<Answer> {};

TEST_P(EnvironmentMode, AnswersAsScripted) {
  const Answer& c = GetParam();
  MatlabSession session;
  session.answer = c.answer;
  session.value = c.value;
  kp::bindMatlabSession(&session);
  mxArray* input = mxCreateString("model_a");
  mxArray* output[1] = {nullptr};

  mxArray* error = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode");

  EXPECT_EQ(session.calls, 1);
  EXPECT_STREQ(session.lastArgument, "model_a");
  EXPECT_EQ(error != nullptr, c.error);
  EXPECT_EQ(kp::isErrorObject(error), c.error);
  ASSERT_EQ(output[0] != nullptr, c.hasOutput);
  if (c.hasOutput) {
    const double value = mxGetScalar(output[0]);
    EXPECT_TRUE(value == c.value || (std::isnan(value) && std::isnan(c.value)));
  }
  mxDestroyArray(error);
  mxDestroyArray(output[0]);
  mxDestroyArray(input);
  kp::bindMatlabSession(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentMode,
    ::testing::Values(Answer{"Zero", EnvironmentAnswer::Value, 0.0, false, true},
                      Answer{"One", EnvironmentAnswer::Value, 1.0, false, true},
                      Answer{"NaN", EnvironmentAnswer::Value, std::nan(""), false, true},
                      Answer{"Error", EnvironmentAnswer::Error, 1.0, true, false},
                      Answer{"NoResult", EnvironmentAnswer::NoResult, 1.0, false, false}),
    [](const ::testing::TestParamInfo<Answer>& info) { return info.param.name; });

TEST(MatlabCall, UnknownFunctionsAndAMissingSessionRaiseErrors) {
  mxArray* input = mxCreateString("m");
  mxArray* output[1] = {nullptr};
  kp::bindMatlabSession(nullptr);
  mxArray* error = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode");
  EXPECT_TRUE(kp::isErrorObject(error));
  mxDestroyArray(error);

  MatlabSession session;
  kp::bindMatlabSession(&session);
  error = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "version");
  EXPECT_TRUE(kp::isErrorObject(error));
  EXPECT_EQ(session.calls, 0);
  EXPECT_EQ(output[0], nullptr);
  mxDestroyArray(error);
  mxDestroyArray(input);
  kp::bindMatlabSession(nullptr);
}

TEST(MatlabCall, KeepsALongArgumentTruncated) {
  MatlabSession session;
  kp::bindMatlabSession(&session);
  const std::string name(400, 'x');
  mxArray* input = mxCreateString(name.c_str());
  mxArray* output[1] = {nullptr};
  mxDestroyArray(mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode"));
  EXPECT_EQ(std::string(session.lastArgument), name.substr(0, sizeof(session.lastArgument) - 1));
  mxDestroyArray(output[0]);
  mxDestroyArray(input);
  kp::bindMatlabSession(nullptr);
}

}  // namespace
