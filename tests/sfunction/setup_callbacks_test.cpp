// The set-up callbacks through the stand-in host: the declarations of a normal
// simulation, the silent early returns, the command-line sizes query, the
// DWork rule across simulation and code-generation modes and query answers,
// and the port data-type callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/mx.h"
#include "platform/simstruct.h"
#include "sfunction/block_callbacks.h"
#include "sfunction/direct_block.h"

namespace {

// The error status expected whenever the "rtwenvironmentmode" query fails: when it raises an
// error, when it gives no result, or when there is no runtime to call it. It is compared whole
// with EXPECT_STREQ, so the leading space is part of the expected text.
constexpr const char* kQueryFailed =
    " Unable to determine a valid code generation environment mode";

// Masks the flag word, then shifts the field down to bit 0. NormalSimulation expects 1 after
// mdlInitializeSizes; the sample-time test clears flagWord first and expects 0, so
// mdlInitializeSampleTimes does not write this field.
uint32_t stateSetting(const SimStruct* s) {
  return (s->flagWord & kp::kFlagStateSettingMask) >> kp::kFlagStateSettingShift;
}
// The same extraction for the sample-time field, which mdlInitializeSampleTimes sets to 1.
uint32_t sampleSetting(const SimStruct* s) {
  return (s->flagWord & kp::kFlagSampleSettingMask) >> kp::kFlagSampleSettingShift;
}

// Keeps every recorded call in call order, repeats included, so a test can compare the whole
// sequence of codes at once.
std::vector<int32_t> serviceCodes(const kp::BlockHost& host) {
  std::vector<int32_t> codes;
  for (const kp::ServiceCall& call : host.serviceCalls) codes.push_back(call.code);
  return codes;
}

TEST(SetupCallbacks, NormalSimulationDeclaresTheWholeInterface) {
  kp::BlockHost host;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);

  EXPECT_EQ(s->errorStatus, nullptr);
  EXPECT_EQ(s->numDialogParamsExpected, 0);
  EXPECT_EQ(stateSetting(s), 1u);
  EXPECT_EQ(s->numContStates, 0);
  EXPECT_EQ(s->numDiscStates, 0);

  // Both ids must be real registrations; otherwise an unregistered id on a port would match an
  // unregistered id here and the type checks below would prove nothing.
  const int32_t settingsType = host.registeredBusType("QOR_UserSettings");
  const int32_t specType = host.registeredBusType("InverterSpecification");
  ASSERT_NE(settingsType, kp::kTypeInvalid);
  ASSERT_NE(specType, kp::kTypeInvalid);
  ASSERT_EQ(s->numInputPorts, 8);
  // Ports 0 and 7 carry one bus element each. Ports 2, 4 and 5 are three wide and the rest one
  // wide, all with type 0.
  const int32_t widths[8] = {1, 1, 3, 1, 3, 3, 1, 1};
  const int32_t types[8] = {settingsType, 0, 0, 0, 0, 0, 0, specType};
  for (int32_t p = 0; p < 8; ++p) {
    SCOPED_TRACE("input port " + std::to_string(p));
    EXPECT_EQ(s->inputs[p].width, widths[p]);
    EXPECT_EQ(s->inputs[p].dataType, types[p]);
    EXPECT_EQ(s->inputs[p].complexity, kp::kComplexityReal);
    EXPECT_EQ(s->inputs[p].directFeedThrough, 1);
    EXPECT_EQ(s->inputs[p].requiredContiguous, 1);
  }
  // Both bus ports end in bus mode, yet only port 0 is marked as a bus input.
  EXPECT_EQ(s->inputs[0].busInput, 1);  // service 86 with true
  EXPECT_EQ(s->inputs[7].busInput, 0);  // service 86 with false
  EXPECT_EQ(s->inputs[0].busMode, 1);
  EXPECT_EQ(s->inputs[7].busMode, 1);
  EXPECT_EQ(s->inputs[3].busMode, 0);

  ASSERT_EQ(s->numOutputPorts, 5);
  for (int32_t p = 0; p < 5; ++p) {
    EXPECT_EQ(s->outputs[p].width, 1);
    EXPECT_EQ(s->outputs[p].dataType, kp::kTypeDouble);
    EXPECT_EQ(s->outputs[p].complexity, kp::kComplexityReal);
  }

  // Normal simulation: no code-generation query, both DWork vectors.
  EXPECT_EQ(host.matlab.calls, 0);
  // Their width is still dynamic here; mdlSetWorkWidths later gives them the widths of ports 0 and
  // 7.
  ASSERT_EQ(s->numDWork, 2);
  EXPECT_EQ(s->dwork[0].dataType, settingsType);
  EXPECT_EQ(s->dwork[1].dataType, specType);
  EXPECT_STREQ(s->dwork[0].name, "u0BUS");
  EXPECT_STREQ(s->dwork[1].name, "u10BUS");
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(s->dwork[i].usageType, 0);
    EXPECT_EQ(s->dwork[i].width, kp::kWidthDynamic);
    EXPECT_EQ(s->dwork[i].complexity, kp::kComplexityReal);
  }

  EXPECT_EQ(s->numPWork, 0);
  EXPECT_EQ(s->numSampleTimes, 1);
  EXPECT_EQ(s->numRWork, 0);
  EXPECT_EQ(s->numIWork, 0);
  EXPECT_EQ(s->numModes, 0);
  EXPECT_EQ(s->numNonsampledZCs, 0);
  EXPECT_EQ(host.versionTag, "8.8");
  EXPECT_EQ(s->options, 0x20000002u);  // 536870914: bits 1 and 29

  // Register, bus input, bus mode for port 0 and port 7; one registration per
  // DWork vector; the version tag last.
  EXPECT_EQ(serviceCodes(host), (std::vector<int32_t>{40, 86, 129, 40, 86, 129, 40, 40, 299}));
  // Calls 0 to 2 belong to port 0 and calls 3 to 5 to port 7, so the bus-input call at index 1
  // names port 0, and the bus-input and bus-mode calls at indices 4 and 5 name port 7.
  EXPECT_EQ(host.serviceCalls[1].index, 0);
  EXPECT_EQ(host.serviceCalls[4].index, 7);
  EXPECT_EQ(host.serviceCalls[5].index, 7);
}

TEST(SetupCallbacks, SampleTimeIsInheritedWithZeroOffset) {
  kp::BlockHost host;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);  // declares the one sample time
  // Clearing the flags and planting 5.0 in both times shows that the callback writes both values
  // itself, and that it sets only the sample-time field.
  s->flagWord = 0;
  s->sampleTime[0] = 5.0;
  s->offsetTime[0] = 5.0;
  mdlInitializeSampleTimes(s);
  EXPECT_EQ(s->sampleTime[0], -1.0);
  EXPECT_EQ(s->offsetTime[0], 0.0);
  EXPECT_EQ(sampleSetting(s), 1u);
  EXPECT_EQ(stateSetting(s), 0u);
}

// Where mdlInitializeSizes stops: every declaration after that point is missing.
struct EarlyReturn {
  // Used as the gtest instance name through PrintTo and the naming lambda, so it must be a valid
  // test-name identifier.
  const char* name;
  std::function<void(kp::HostScript&)> script;
  int32_t inputPorts;    // declared input ports
  int32_t port7Width;    // width of input port 7 (0: not declared)
  int32_t outputPorts;   // declared output ports
  int32_t dworkVectors;  // declared DWork count
  bool finished;         // sample-time count, version tag and options declared
};
// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const EarlyReturn& c, std::ostream* os) {
  *os << c.name;
}

class SizesEarlyReturn : public ::testing::TestWithParam<EarlyReturn> {};

TEST_P(SizesEarlyReturn, StopsSilentlyAfterTheLastDeclaration) {
  const EarlyReturn& c = GetParam();
  kp::BlockHost host;
  // The script is applied before prepare, so the host's answers are fixed before any callback
  // runs.
  c.script(host.script);
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);

  // No early return sets an error status; only the missing declarations show where the function
  // stopped.
  EXPECT_EQ(s->errorStatus, nullptr);
  EXPECT_EQ(s->numDialogParamsExpected, 0);
  EXPECT_EQ(s->numInputPorts, c.inputPorts);
  EXPECT_EQ(s->inputs[7].width, c.port7Width);
  EXPECT_EQ(s->numOutputPorts, c.outputPorts);
  // Output port 0 has width 1 only if the output ports were declared, and 0 otherwise.
  EXPECT_EQ(s->outputs[0].width, c.outputPorts > 0 ? 1 : 0);
  EXPECT_EQ(s->numDWork, c.dworkVectors);
  EXPECT_EQ(s->numSampleTimes, c.finished ? 1 : 0);
  EXPECT_EQ(host.versionTag, c.finished ? "8.8" : "");
  EXPECT_EQ(s->options, c.finished ? 0x20000002u : 0u);
}

// Cases are ordered by how far the function gets. A dialog-parameter count of 1 or refused input
// ports stop before any port is declared. Either unregistered bus leaves 8 ports with port 7 still
// undeclared. Refused outputs leave port 7 at width 1 and no outputs. Missing or refused DWork
// leaves 5 outputs and no vectors. Only NothingRefused reaches the sample time, the version tag
// and the options.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizesEarlyReturn,
    ::testing::Values(
        EarlyReturn{"OneDialogParameter", [](kp::HostScript& h) { h.dialogParamCount = 1; }, 0, 0,
                    0, 0, false},
        EarlyReturn{"InputPortsRefused", [](kp::HostScript& h) { h.refuseInputPorts = true; }, 0, 0,
                    0, 0, false},
        EarlyReturn{"SettingsBusNotRegistered",
                    [](kp::HostScript& h) { h.refusedBuses = {"QOR_UserSettings"}; }, 8, 0, 0, 0,
                    false},
        EarlyReturn{"SpecificationBusNotRegistered",
                    [](kp::HostScript& h) { h.refusedBuses = {"InverterSpecification"}; }, 8, 0, 0,
                    0, false},
        // Without a generic service entry no type is registered: the id stays -10.
        EarlyReturn{"NoGenericServiceEntry",
                    [](kp::HostScript& h) { h.genericServicePresent = false; }, 8, 0, 0, 0, false},
        EarlyReturn{"OutputPortsRefused", [](kp::HostScript& h) { h.refuseOutputPorts = true; }, 8,
                    1, 0, 0, false},
        EarlyReturn{"NoDWorkRegistration",
                    [](kp::HostScript& h) { h.dworkRegistrationPresent = false; }, 8, 1, 5, 0,
                    false},
        EarlyReturn{"DWorkCountRefused", [](kp::HostScript& h) { h.refuseDWork = true; }, 8, 1, 5,
                    0, false},
        EarlyReturn{"NothingRefused", [](kp::HostScript&) {}, 8, 1, 5, 2, true}),
    [](const ::testing::TestParamInfo<EarlyReturn>& info) { return info.param.name; });

TEST(SetupCallbacks, OneDialogParameterDeclaresOnlyTheParameterCount) {
  kp::BlockHost host;
  host.script.dialogParamCount = 1;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);
  // The block still expects 0 parameters while the host reports 1; that mismatch ends the callback
  // before any state setting, any state count or any service call is made.
  EXPECT_EQ(s->numDialogParamsExpected, 0);
  EXPECT_EQ(stateSetting(s), 0u);
  EXPECT_EQ(s->numContStates, -1);
  EXPECT_TRUE(host.serviceCalls.empty());
}

TEST(SetupCallbacks, SpecificationBusRefusedLeavesPorts0To6Declared) {
  kp::BlockHost host;
  host.script.refusedBuses = {"InverterSpecification"};
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);
  EXPECT_EQ(s->inputs[0].width, 1);
  EXPECT_EQ(s->inputs[6].width, 1);
  EXPECT_EQ(s->inputs[5].width, 3);
  // Port 7 keeps the host's defaults: a dynamic type, no feed-through and no bus mode. The last
  // service call is the refused registration attempt for its bus.
  EXPECT_EQ(s->inputs[7].dataType, kp::kTypeDynamic);
  EXPECT_EQ(s->inputs[7].directFeedThrough, 0);
  EXPECT_EQ(s->inputs[7].busMode, 0);
  EXPECT_EQ(serviceCodes(host), (std::vector<int32_t>{40, 86, 129, 40}));
}

TEST(SetupCallbacks, SizesQueryRegistersNoBusTypeAndKeepsTheDWorkVectors) {
  kp::BlockHost host;
  // Mode 1 without a model context: no bus type is registered, yet the ports and both DWork
  // vectors are declared and the options match a normal simulation.
  host.script.simulationMode = 1;
  host.script.modelContextPresent = false;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);

  EXPECT_EQ(s->errorStatus, nullptr);
  EXPECT_EQ(host.registeredBusType("QOR_UserSettings"), kp::kTypeInvalid);
  EXPECT_EQ(s->inputs[0].dataType, kp::kTypeDynamic);  // the host's default stays
  EXPECT_EQ(s->inputs[7].dataType, kp::kTypeDynamic);
  EXPECT_EQ(s->inputs[0].width, 1);
  ASSERT_EQ(s->numDWork, 2);
  EXPECT_EQ(s->dwork[0].dataType, kp::kTypeDynamic);
  EXPECT_STREQ(s->dwork[1].name, "u10BUS");
  EXPECT_EQ(host.matlab.calls, 0);
  // Bus input settings only: the bus mode needs the model context.
  EXPECT_EQ(serviceCodes(host), (std::vector<int32_t>{86, 86, 299}));
  EXPECT_EQ(s->options, 0x20000002u);
}

// The DWork rule over simulation mode, code-generation mode, the answer of
// "rtwenvironmentmode" and the top-level flag.
struct DWorkCase {
  const char* name;
  int32_t simulationMode;
  int32_t codeGenerationMode;
  EnvironmentAnswer answer;
  double value;
  // Sets topLevelKeepsDWork, which keeps both vectors even where the answer would drop them.
  bool topLevel;
  int32_t queries;     // calls of "rtwenvironmentmode"
  int32_t targetFlag;  // simTargetFlag afterwards
  int32_t dworkVectors;
  bool failed;  // error status set, declarations stop
};
void PrintTo(const DWorkCase& c, std::ostream* os) {
  *os << c.name;
}

class DWorkRule : public ::testing::TestWithParam<DWorkCase> {};

TEST_P(DWorkRule, DeclaresTheVectorsUnlessStandaloneCode) {
  const DWorkCase& c = GetParam();
  kp::BlockHost host;
  host.script.simulationMode = c.simulationMode;
  host.script.codeGenerationMode = c.codeGenerationMode;
  host.script.topLevelKeepsDWork = c.topLevel;
  host.script.modelName = "gridModel";
  host.matlab.answer = c.answer;
  host.matlab.value = c.value;
  SimStruct* s = prepare(host);
  // Comparing live arrays before and after shows that every array created for the query is freed,
  // on success and on every failure path.
  const int64_t arraysBefore = kp::liveArrayCount();

  mdlInitializeSizes(s);

  EXPECT_EQ(host.matlab.calls, c.queries);
  if (c.queries > 0) {
    // The query is passed the model name from the script.
    EXPECT_STREQ(host.matlab.lastArgument, "gridModel");
  }
  EXPECT_EQ(kp::liveArrayCount(), arraysBefore);  // input, output and error object freed
  // Module-global state left by the query: -1 after a failure, and 0 or 1 after an answer.
  EXPECT_EQ(simTargetFlag, c.targetFlag);
  EXPECT_EQ(s->numDWork, c.dworkVectors);
  if (c.failed) {
    EXPECT_STREQ(s->errorStatus, kQueryFailed);
    EXPECT_EQ(s->numSampleTimes, 0);
    EXPECT_EQ(host.versionTag, "");
    EXPECT_EQ(s->options, 0u);
    return;
  }
  EXPECT_EQ(s->errorStatus, nullptr);
  EXPECT_EQ(s->options, 0x20000002u);

  // The work widths follow the same rule with the kept flag.
  mdlSetWorkWidths(s);
  // Declared vectors take the widths of input ports 0 and 7 (1); others stay 0.
  const int32_t expectedWidth = c.dworkVectors == 2 ? 1 : 0;
  EXPECT_EQ(s->dwork[0].width, expectedWidth);
  EXPECT_EQ(s->dwork[1].width, expectedWidth);
  // Both branches record the work-widths setting as 1, since the model context is present here.
  EXPECT_EQ(host.workWidthsSetting, 1);
}

// A NaN answer is treated like a nonzero one: the flag becomes 1 and both vectors are kept.
const double kNaN = std::nan("");
using A = EnvironmentAnswer;

// Queries happen only in simulation mode 2 with a code-generation mode other than 2. Answer 0
// drops the vectors in modes 1 and 4, but mode 3 keeps them. Any failure drops them, sets the flag
// to -1 and stops the declarations. External mode 3 never queries; with code-generation mode 1 it
// drops the vectors unless the top-level flag keeps them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DWorkRule,
    ::testing::Values(
        DWorkCase{"NormalSimulation", 0, 0, A::Value, 0, false, 0, 0, 2, false},
        DWorkCase{"CodeGenerationMode2NoQuery", 2, 2, A::Value, 0, false, 0, 0, 2, false},
        DWorkCase{"StandaloneAnswer0", 2, 1, A::Value, 0, false, 1, 0, 0, false},
        DWorkCase{"StandaloneKeptByTopLevelFlag", 2, 1, A::Value, 0, true, 1, 0, 2, false},
        DWorkCase{"SimulationTargetAnswer1", 2, 1, A::Value, 1, false, 1, 1, 2, false},
        DWorkCase{"Mode4Answer0", 2, 4, A::Value, 0, false, 1, 0, 0, false},
        DWorkCase{"Mode4AnswerMinus2", 2, 4, A::Value, -2, false, 1, 1, 2, false},
        DWorkCase{"ModelReferenceTargetAnswer0", 2, 3, A::Value, 0, false, 1, 1, 2, false},
        DWorkCase{"AnswerNaNCountsAs1", 2, 1, A::Value, kNaN, false, 1, 1, 2, false},
        DWorkCase{"QueryRaisesError", 2, 1, A::Error, 0, false, 1, -1, 0, true},
        DWorkCase{"QueryGivesNoResult", 2, 1, A::NoResult, 0, false, 1, -1, 0, true},
        // The function assigned its output, then raised an error: both are freed.
        DWorkCase{"QueryRaisesErrorAfterAnOutput", 2, 1, A::ErrorWithOutput, 1, false, 1, -1, 0,
                  true},
        DWorkCase{"ExternalModeStandalone", 3, 1, A::Value, 1, false, 0, 0, 0, false},
        DWorkCase{"ExternalModeKeptByTopLevelFlag", 3, 1, A::Value, 1, true, 0, 0, 2, false},
        DWorkCase{"ExternalModeMode3", 3, 3, A::Value, 1, false, 0, 0, 2, false}),
    [](const ::testing::TestParamInfo<DWorkCase>& info) { return info.param.name; });

// Without a host runtime there is no MATLAB: the query fails as when the
// function raises an error, and nothing is left behind.
TEST(SetupCallbacks, WithoutARuntimeTheQueryFails) {
  kp::BlockHost host;
  host.script.simulationMode = 2;
  host.script.codeGenerationMode = 1;
  SimStruct* s = prepare(host);
  kp::bindHostRuntime(nullptr);
  const int64_t arraysBefore = kp::liveArrayCount();
  mdlInitializeSizes(s);
  EXPECT_STREQ(s->errorStatus, kQueryFailed);
  EXPECT_EQ(simTargetFlag, -1);
  EXPECT_EQ(s->numDWork, 0);
  EXPECT_EQ(host.matlab.calls, 0);
  EXPECT_EQ(kp::liveArrayCount(), arraysBefore);
}

TEST(SetupCallbacks, SimTargetFlagIsKeptUntilTheNextQuery) {
  kp::BlockHost host;
  host.script.simulationMode = 2;
  host.script.codeGenerationMode = 1;
  host.matlab.value = 1.0;
  mdlInitializeSizes(prepare(host));
  // The first query, answering 1, sets the flag that the later calls must keep.
  ASSERT_EQ(simTargetFlag, 1);

  // Normal simulation and external mode 3/1 neither query nor change the flag.
  host.script.simulationMode = 0;
  host.script.codeGenerationMode = 0;
  mdlInitializeSizes(prepare(host));
  EXPECT_EQ(simTargetFlag, 1);
  host.script.simulationMode = 3;
  host.script.codeGenerationMode = 1;
  mdlInitializeSizes(prepare(host));
  EXPECT_EQ(simTargetFlag, 1);
  EXPECT_EQ(host.matlab.calls, 1);

  // In code generation the work widths use the kept flag: 1 keeps the vectors.
  host.script.simulationMode = 2;
  host.script.codeGenerationMode = 1;
  host.matlab.value = 0.0;
  SimStruct* s = prepare(host);
  // The ports and vectors are declared by hand, without mdlInitializeSizes, so the new answer 0 is
  // never queried and mdlSetWorkWidths decides from the kept flag 1.
  s->numInputPorts = 8;
  s->numDWork = 2;
  s->inputs[0].width = 1;
  s->inputs[7].width = 1;
  mdlSetWorkWidths(s);
  EXPECT_EQ(s->dwork[0].width, 1);
  EXPECT_EQ(s->dwork[1].width, 1);
}

TEST(SetupCallbacks, WorkWidthsTouchNoDWorkThatWasNotDeclared) {
  kp::BlockHost host;
  host.script.dworkRegistrationPresent = false;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);
  // Without a DWork registration entry, numDWork stays 0. mdlSetWorkWidths then leaves both widths
  // at 0 but still records the setting.
  ASSERT_EQ(s->numDWork, 0);
  mdlSetWorkWidths(s);
  EXPECT_EQ(s->dwork[0].width, 0);
  EXPECT_EQ(s->dwork[1].width, 0);
  EXPECT_EQ(host.workWidthsSetting, 1);
}

TEST(SetupCallbacks, WorkWidthsSettingNeedsTheModelContext) {
  kp::BlockHost host;
  host.script.modelContextPresent = false;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);
  mdlSetWorkWidths(s);
  // Without the model context the setting stays -1, yet the declared vector still gets its width
  // of 1.
  EXPECT_EQ(host.workWidthsSetting, -1);
  EXPECT_EQ(s->dwork[0].width, 1);
}

struct PortTypeCall {
  const char* name;
  bool input;
  int port;
  int changedPort;  // -1: nothing changes
};
void PrintTo(const PortTypeCall& c, std::ostream* os) {
  *os << c.name;
}

class PortDataType : public ::testing::TestWithParam<PortTypeCall> {};

TEST_P(PortDataType, ChangesOnlyTheNamedDeclaredPort) {
  const PortTypeCall& c = GetParam();
  kp::BlockHost host;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);
  // A copy of the whole block after the set-up, so every port of both kinds can be compared with
  // its earlier type.
  const SimStruct before = *s;
  constexpr int kProposed = 7;  // stored unchanged, without a check

  if (c.input)
    mdlSetInputPortDataType(s, c.port, kProposed);
  else
    mdlSetOutputPortDataType(s, c.port, kProposed);

  // All kMaxPorts slots are checked, so an index past the declared ports (input 8 or 1000, output
  // 5) or a negative index must change nothing anywhere.
  for (int p = 0; p < kp::kMaxPorts; ++p) {
    const int expectedIn = c.input && p == c.changedPort ? kProposed : before.inputs[p].dataType;
    const int expectedOut = !c.input && p == c.changedPort ? kProposed : before.outputs[p].dataType;
    EXPECT_EQ(s->inputs[p].dataType, expectedIn) << "input " << p;
    EXPECT_EQ(s->outputs[p].dataType, expectedOut) << "output " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PortDataType,
                         ::testing::Values(PortTypeCall{"Input5", true, 5, 5},
                                           PortTypeCall{"Input0", true, 0, 0},
                                           PortTypeCall{"Output3", false, 3, 3},
                                           PortTypeCall{"InputMinus1Ignored", true, -1, -1},
                                           PortTypeCall{"Input8Ignored", true, 8, -1},
                                           PortTypeCall{"Input1000Ignored", true, 1000, -1},
                                           PortTypeCall{"Output5Ignored", false, 5, -1},
                                           PortTypeCall{"OutputMinus7Ignored", false, -7, -1}),
                         [](const ::testing::TestParamInfo<PortTypeCall>& info) {
                           return info.param.name;
                         });

TEST(SetupCallbacks, DefaultPortDataTypesSetInputAndOutputPort0Only) {
  kp::BlockHost host;
  host.script.simulationMode = 1;  // the bus ports keep the dynamic type
  host.script.modelContextPresent = false;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);
  // Outputs 0 and 1 are reset to dynamic so the test can see which ports the callback fills: only
  // input 0 and output 0 become double, and input 7 and output 1 stay dynamic.
  s->outputs[0].dataType = kp::kTypeDynamic;
  s->outputs[1].dataType = kp::kTypeDynamic;

  mdlSetDefaultPortDataTypes(s);
  EXPECT_EQ(s->inputs[0].dataType, kp::kTypeDouble);
  EXPECT_EQ(s->inputs[7].dataType, kp::kTypeDynamic);
  EXPECT_EQ(s->outputs[0].dataType, kp::kTypeDouble);
  EXPECT_EQ(s->outputs[1].dataType, kp::kTypeDynamic);
}

TEST(SetupCallbacks, DefaultPortDataTypesIgnoreUndeclaredPorts) {
  kp::BlockHost host;
  // With the input ports refused, neither inputs nor outputs are declared, so the default types
  // leave port 0 of both kinds dynamic.
  host.script.refuseInputPorts = true;
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);
  mdlSetDefaultPortDataTypes(s);
  EXPECT_EQ(s->inputs[0].dataType, kp::kTypeDynamic);
  EXPECT_EQ(s->outputs[0].dataType, kp::kTypeDynamic);
}

}  // namespace
