// The run-time callbacks through the stand-in host: the bus element table, the
// copies from the reported offsets, allocation failure, unsupported layouts,
// ports that are no longer what the block declared, signals the host does not
// hand, the table's life from start to terminate, and one block per module.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/load_state.h"
#include "harness/example_inverter.h"
#include "platform/host/simulation.h"
#include "platform/simstruct.h"
#include "sfunction/block_callbacks.h"
#include "sfunction/block_layout.h"
#include "sfunction/direct_block.h"

namespace {

constexpr double kUntouched = 123.25;  // sentinel of an output nothing wrote

// Runs the set-up callbacks and gives every port its signal.
void setUp(kp::BlockHost& host) {
  SimStruct* s = prepare(host);
  mdlInitializeSizes(s);
  mdlInitializeSampleTimes(s);
  mdlSetWorkWidths(s);
  std::string error;
  ASSERT_TRUE(host.allocateSignals(error)) << error;
  ASSERT_EQ(s->errorStatus, nullptr);
}

// A reset command with a usable specification (the bundled example's
// inverter) on its nominal grid: every model writes outputs 0 to 3 as 0.0 on
// it, so a call of the step shows on the outputs.
kp::StepInputs resetInputs() {
  kp::StepInputs in;
  in.settings[0] = 0.0;  // reset
  kp::copyInput(in.specification, example_inverter::kSpecification);
  for (double& u : in.phaseVoltages) u = example_inverter::kNominalVoltage;
  in.gridFrequency[0] = example_inverter::kNominalFrequency;
  return in;
}

void fillOutputs(kp::BlockHost& host, double value) {
  for (int32_t p = 0; p < 5; ++p) host.block()->outputs[p].signal[0] = value;
}

const int32_t* tableOf(const SimStruct* s) {
  return static_cast<const int32_t*>(s->userData);
}

// The host's identifier function, except that it finds no type for InverterSpecification.
int32_t answerNoSpecificationType(void* context, const char* name) {
  if (std::string(name) == "InverterSpecification") return kp::kTypeInvalid;
  return static_cast<kp::BlockHost*>(context)->answerTypeId(name);
}
// The same, finding no type for "double".
int32_t answerNoDoubleType(void* context, const char* name) {
  if (std::string(name) == "double") return kp::kTypeInvalid;
  return static_cast<kp::BlockHost*>(context)->answerTypeId(name);
}

TEST(BusElementTable, GapFreeBusesYieldConsecutiveTriples) {
  kp::BlockHost host;
  setUp(host);
  SimStruct* s = host.block();
  mdlStart(s);

  ASSERT_EQ(s->errorStatus, nullptr);
  const int32_t* table = tableOf(s);
  ASSERT_NE(table, nullptr);
  // Settings: (0, 8, 1), (8, 8, 1), ..., (64, 8, 1) in entries 0..26.
  for (int32_t e = 0; e < 9; ++e) {
    EXPECT_EQ(table[3 * e], 8 * e) << "settings element " << e;
    EXPECT_EQ(table[3 * e + 1], 8);
    EXPECT_EQ(table[3 * e + 2], 1);
  }
  // Specification: (0, 8, 1) ... (72, 8, 1) in entries 27..56.
  for (int32_t e = 0; e < 10; ++e) {
    EXPECT_EQ(table[27 + 3 * e], 8 * e) << "specification element " << e;
    EXPECT_EQ(table[28 + 3 * e], 8);
    EXPECT_EQ(table[29 + 3 * e], 1);
  }
  mdlTerminate(s);
}

TEST(BusElementTable, AsksTheHostElementByElementWithTheBlockPath) {
  kp::BlockHost host;
  setUp(host);
  host.dataTypeQueries.clear();
  mdlStart(host.block());

  using Kind = kp::DataTypeQuery::Kind;
  const std::vector<kp::DataTypeQuery>& q = host.dataTypeQueries;
  ASSERT_GE(q.size(), 2u + 19u * 3u);
  EXPECT_EQ(q[0].text, "QOR_UserSettings");
  EXPECT_EQ(q[1].text, "InverterSpecification");
  const int32_t settingsType = host.registeredBusType("QOR_UserSettings");
  // Per element: its offset, then the identifier of "double" asked anew, then its size.
  for (int32_t e = 0; e < 19; ++e) {
    const kp::DataTypeQuery& offset = q[2 + 3 * e];
    const kp::DataTypeQuery& id = q[3 + 3 * e];
    const kp::DataTypeQuery& size = q[4 + 3 * e];
    EXPECT_EQ(offset.kind, Kind::ElementOffset);
    EXPECT_EQ(offset.text, host.blockPath());
    EXPECT_EQ(offset.element, e < 9 ? e : e - 9);
    if (e < 9) {
      EXPECT_EQ(offset.typeId, settingsType);
    }
    EXPECT_EQ(id.kind, Kind::Identifier);
    EXPECT_EQ(id.text, "double");
    EXPECT_EQ(size.kind, Kind::TypeSize);
    EXPECT_EQ(size.typeId, kp::kTypeDouble);
  }
  mdlTerminate(host.block());
}

TEST(BusElementTable, PaddedBusesAreCopiedFromTheirReportedOffsets) {
  kp::BlockHost host;
  // Settings with gaps; the specification in reverse element order.
  host.defineBus({"QOR_UserSettings", {0, 16, 24, 40, 48, 64, 72, 88, 96}, 112});
  kp::BusLayout spec{"InverterSpecification", {}, 80};
  for (int32_t e = 0; e < 10; ++e) spec.offsets.push_back(72 - 8 * e);
  host.defineBus(spec);
  setUp(host);
  SimStruct* s = host.block();
  mdlStart(s);
  ASSERT_EQ(s->errorStatus, nullptr);
  EXPECT_EQ(tableOf(s)[3], 16);
  EXPECT_EQ(tableOf(s)[27], 72);

  kp::StepInputs in;
  for (int32_t e = 0; e < 9; ++e) in.settings[e] = 7.0 + 0.5 * e;  // command 7: no command
  for (int32_t e = 0; e < 10; ++e) in.specification[e] = -100.0 - e;
  host.loadInputs(in);
  mdlOutputs(s, 0);
  for (int32_t e = 0; e < 9; ++e) EXPECT_EQ(userSettingsBuffer[e], in.settings[e]) << e;
  for (int32_t e = 0; e < 10; ++e) EXPECT_EQ(inverterSpecBuffer[e], in.specification[e]) << e;

  // A change of one element between two steps shows in the next step's record.
  host.setBusElement(0, 4, 99.5);
  host.setBusElement(7, 9, 0.125);
  mdlOutputs(s, 0);
  EXPECT_EQ(userSettingsBuffer[4], 99.5);
  EXPECT_EQ(userSettingsBuffer[3], in.settings[3]);
  EXPECT_EQ(inverterSpecBuffer[9], 0.125);
  mdlTerminate(s);
}

TEST(BusElementTable, EveryStepCallsTheModelWithTheHostsSignals) {
  kp::BlockHost host;
  setUp(host);
  SimStruct* s = host.block();
  mdlStart(s);
  host.loadInputs(resetInputs());
  fillOutputs(host, kUntouched);
  mdlOutputs(s, 0);
  for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(host.output(p), 0.0) << "output " << p;
  mdlTerminate(s);
}

TEST(BusElementTable, AllocationFailureStoresNoTable) {
  kp::BlockHost host;
  host.script.failAllocation = true;
  setUp(host);
  SimStruct* s = host.block();
  mdlStart(s);
  EXPECT_STREQ(s->errorStatus, "Memory allocation failure");
  EXPECT_EQ(s->userData, nullptr);

  // No table: mdlOutputs copies nothing and runs no model step.
  userSettingsBuffer[0] = kUntouched;
  host.loadInputs(resetInputs());
  fillOutputs(host, kUntouched);
  mdlOutputs(s, 0);
  EXPECT_EQ(userSettingsBuffer[0], kUntouched);
  for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(host.output(p), kUntouched);
  mdlTerminate(s);  // nothing to free
  EXPECT_EQ(s->userData, nullptr);
}

// Layouts and ports the block cannot copy: mdlStart reports the bus or the
// port and keeps no table, and mdlOutputs then neither copies nor calls the
// model.
struct Unsupported {
  const char* name;
  std::function<void(kp::BlockHost&)> arrange;
  const char* bus;  // the bus or port named in the error status
};
void PrintTo(const Unsupported& c, std::ostream* os) {
  *os << c.name;
}

class UnsupportedLayout : public ::testing::TestWithParam<Unsupported> {};

TEST_P(UnsupportedLayout, IsReportedAndNothingIsCopied) {
  const Unsupported& c = GetParam();
  kp::BlockHost host;
  setUp(host);
  c.arrange(host);
  SimStruct* s = host.block();
  mdlStart(s);

  ASSERT_NE(s->errorStatus, nullptr);
  EXPECT_NE(std::string(s->errorStatus).find(c.bus), std::string::npos) << s->errorStatus;
  EXPECT_EQ(s->userData, nullptr);

  userSettingsBuffer[2] = kUntouched;
  inverterSpecBuffer[2] = kUntouched;
  host.loadInputs(resetInputs());
  fillOutputs(host, kUntouched);
  mdlOutputs(s, 0);
  EXPECT_EQ(userSettingsBuffer[2], kUntouched);
  EXPECT_EQ(inverterSpecBuffer[2], kUntouched);
  for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(host.output(p), kUntouched) << "output " << p;
  mdlTerminate(s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsupportedLayout,
    ::testing::Values(
        // Offsets and sizes -1 in every triple.
        Unsupported{"NoDataTypeAccess",
                    [](kp::BlockHost& h) { h.block()->dataTypeAccess = nullptr; },
                    "QOR_UserSettings"},
        // Both bus ids -10: the host answers their offsets with -1.
        Unsupported{"NoIdentifierFunction",
                    [](kp::BlockHost& h) { h.block()->dataTypeId = nullptr; }, "QOR_UserSettings"},
        // The last element's 8 bytes end past the 72-byte bus signal.
        Unsupported{"ElementPastTheBusEnd",
                    [](kp::BlockHost& h) {
                      h.defineBus({"QOR_UserSettings", {0, 8, 16, 24, 32, 40, 48, 56, 68}, 72});
                    },
                    "QOR_UserSettings"},
        Unsupported{"NegativeOffset",
                    [](kp::BlockHost& h) {
                      kp::BusLayout spec = kp::BusLayout::packed("InverterSpecification", 10);
                      spec.offsets[5] = -8;
                      h.defineBus(spec);
                    },
                    "InverterSpecification"},
        // A host whose "double" is not 8 bytes.
        Unsupported{"ElementSizeNot8", [](kp::BlockHost& h) { h.script.doubleSize = 4; },
                    "QOR_UserSettings"},
        // The identifier query finds no type for one bus: the block asks
        // nothing with -10.
        Unsupported{"SpecificationWithoutType",
                    [](kp::BlockHost& h) { h.block()->dataTypeId = answerNoSpecificationType; },
                    "Bus InverterSpecification has no data type"},
        // Nor is the size of a "double" without a type asked for.
        Unsupported{"DoubleWithoutType",
                    [](kp::BlockHost& h) { h.block()->dataTypeId = answerNoDoubleType; },
                    "Bus QOR_UserSettings: every element must be one double"},
        // Ports the host retyped or resized after the block declared them: an
        // 8-byte double in place of a bus would be read as a bus of 80 bytes.
        Unsupported{
            "SpecificationPortRetypedToDouble",
            [](kp::BlockHost& h) { mdlSetInputPortDataType(h.block(), 7, kp::kTypeDouble); },
            "Input port 7 must carry the bus InverterSpecification"},
        Unsupported{"SettingsPortRetypedToTheOtherBus",
                    [](kp::BlockHost& h) {
                      mdlSetInputPortDataType(h.block(), 0,
                                              h.registeredBusType("InverterSpecification"));
                    },
                    "Input port 0 must carry the bus QOR_UserSettings"},
        Unsupported{"SettingsPortWidth2", [](kp::BlockHost& h) { h.block()->inputs[0].width = 2; },
                    "Input port 0"},
        Unsupported{"VoltagePortWidth1", [](kp::BlockHost& h) { h.block()->inputs[2].width = 1; },
                    "Input port 2 must be a double signal of width 3"},
        Unsupported{"DoublePortRetypedToABus",
                    [](kp::BlockHost& h) {
                      mdlSetInputPortDataType(h.block(), 5,
                                              h.registeredBusType("QOR_UserSettings"));
                    },
                    "Input port 5"},
        Unsupported{"OutputPortRetyped",
                    [](kp::BlockHost& h) { mdlSetOutputPortDataType(h.block(), 3, 7); },
                    "Output port 3 must be a double signal of width 1"},
        Unsupported{"InputPortCountChanged", [](kp::BlockHost& h) { h.block()->numInputPorts = 7; },
                    "8 input ports and 5 output ports"}),
    [](const ::testing::TestParamInfo<Unsupported>& info) { return info.param.name; });

TEST(BusElementTable, TerminateFreesTheTableOnce) {
  kp::BlockHost host;
  setUp(host);
  SimStruct* s = host.block();
  mdlTerminate(s);  // without a table: nothing happens
  EXPECT_EQ(s->userData, nullptr);

  const int64_t memory = kp::liveAllocationCount();
  mdlStart(s);
  ASSERT_NE(s->userData, nullptr);
  EXPECT_EQ(kp::liveAllocationCount(), memory + 1);  // the table, from the host's allocator
  mdlTerminate(s);
  EXPECT_EQ(s->userData, nullptr);
  EXPECT_EQ(kp::liveAllocationCount(), memory);
  mdlTerminate(s);  // a second terminate frees nothing
  EXPECT_EQ(s->userData, nullptr);
}

TEST(BusElementTable, ASecondStartReplacesTheTable) {
  kp::BlockHost host;
  setUp(host);
  SimStruct* s = host.block();
  const int64_t memory = kp::liveAllocationCount();
  mdlStart(s);
  mdlStart(s);  // the first table is freed, not leaked
  ASSERT_NE(s->userData, nullptr);
  EXPECT_EQ(kp::liveAllocationCount(), memory + 1);
  EXPECT_EQ(tableOf(s)[3], 8);
  mdlTerminate(s);
  EXPECT_EQ(kp::liveAllocationCount(), memory);
  mdlStart(s);
  EXPECT_NE(s->userData, nullptr);
  EXPECT_EQ(kp::liveAllocationCount(), memory + 1);
  mdlTerminate(s);
  EXPECT_EQ(kp::liveAllocationCount(), memory);
}

// A bus whose type the host cannot name is refused before any element query:
// an identifier of -10 never reaches the data-type access.
TEST(BusElementTable, NoElementQueryForABusWithoutType) {
  for (const bool withoutAnyType : {true, false}) {
    SCOPED_TRACE(withoutAnyType ? "no identifier function" : "no type for InverterSpecification");
    kp::BlockHost host;
    setUp(host);
    SimStruct* s = host.block();
    if (withoutAnyType) {
      s->dataTypeId = nullptr;
    } else {
      s->dataTypeId = answerNoSpecificationType;
    }
    host.dataTypeQueries.clear();
    mdlStart(s);
    ASSERT_NE(s->errorStatus, nullptr);
    EXPECT_NE(std::string(s->errorStatus).find("has no data type"), std::string::npos);
    EXPECT_EQ(s->userData, nullptr);
    for (const kp::DataTypeQuery& query : host.dataTypeQueries) {
      EXPECT_EQ(query.kind, kp::DataTypeQuery::Kind::Identifier) << query.text;
    }
    mdlTerminate(s);
  }
}

// A port the host hands no signal: mdlOutputs reports it, copies nothing and
// runs no model step; the table stays for terminate.
TEST(BusElementTable, APortWithoutSignalStopsTheStep) {
  struct Case {
    bool input;
    int32_t port;
    const char* status;
  };
  const Case cases[] = {{true, 0, "Input port 0 has no signal"},
                        {true, 3, "Input port 3 has no signal"},
                        {true, 7, "Input port 7 has no signal"},
                        {false, 0, "Output port 0 has no signal"},
                        {false, 4, "Output port 4 has no signal"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    kp::BlockHost host;
    setUp(host);
    SimStruct* s = host.block();
    mdlStart(s);
    ASSERT_NE(s->userData, nullptr);
    host.loadInputs(resetInputs());
    fillOutputs(host, kUntouched);
    userSettingsBuffer[0] = kUntouched;
    inverterSpecBuffer[0] = kUntouched;
    if (c.input) {
      s->inputs[c.port].signal = nullptr;
    } else {
      s->outputs[c.port].signal = nullptr;
    }

    mdlOutputs(s, 0);
    EXPECT_STREQ(s->errorStatus, c.status);
    EXPECT_EQ(userSettingsBuffer[0], kUntouched);
    EXPECT_EQ(inverterSpecBuffer[0], kUntouched);
    for (int32_t p = 0; p < 5; ++p) {
      if (host.block()->outputs[p].signal != nullptr) {
        EXPECT_EQ(host.output(p), kUntouched) << p;
      }
    }
    mdlTerminate(s);
    EXPECT_EQ(s->userData, nullptr);
  }
}

// All model state is module-global: while one block is started, the module
// refuses a second one, and serves it once the first has terminated.
TEST(OneBlockPerModule, ASecondBlockIsRefusedWhileTheFirstRuns) {
  kp::BlockHost first;
  kp::BlockHost second;
  setUp(second);
  setUp(first);  // binds the first block's runtime
  SimStruct* a = first.block();
  SimStruct* b = second.block();
  mdlStart(a);
  ASSERT_NE(a->userData, nullptr);

  kp::bindHostRuntime(second.runtime());
  mdlStart(b);
  EXPECT_STREQ(b->errorStatus,
               "KelvaraInverter_SFunction1 already serves another block: use a module with "
               "another instance number N");
  EXPECT_EQ(b->userData, nullptr);
  mdlTerminate(b);  // frees neither the module nor the first block's table
  b->errorStatus = nullptr;
  mdlStart(b);
  EXPECT_NE(b->errorStatus, nullptr);

  // The first block still runs its steps.
  kp::bindHostRuntime(first.runtime());
  first.loadInputs(resetInputs());
  fillOutputs(first, kUntouched);
  mdlOutputs(a, 0);
  EXPECT_EQ(a->errorStatus, nullptr);
  EXPECT_EQ(first.output(0), 0.0);
  mdlTerminate(a);
  EXPECT_EQ(a->userData, nullptr);

  // Now the second block may start.
  kp::bindHostRuntime(second.runtime());
  b->errorStatus = nullptr;
  mdlStart(b);
  EXPECT_EQ(b->errorStatus, nullptr);
  EXPECT_NE(b->userData, nullptr);
  mdlTerminate(b);
}

// A failed start of the served block frees it and the module: another block
// may start then.
TEST(OneBlockPerModule, AFailedRestartFreesTheModule) {
  kp::BlockHost first;
  kp::BlockHost second;
  setUp(second);
  setUp(first);
  mdlStart(first.block());
  ASSERT_NE(first.block()->userData, nullptr);
  mdlSetInputPortDataType(first.block(), 7, kp::kTypeDouble);
  mdlStart(first.block());
  EXPECT_NE(first.block()->errorStatus, nullptr);
  EXPECT_EQ(first.block()->userData, nullptr);

  kp::bindHostRuntime(second.runtime());
  mdlStart(second.block());
  EXPECT_EQ(second.block()->errorStatus, nullptr);
  mdlTerminate(second.block());
}

// The check at every test's end (common/load_state.h) sees the claim only
// through mdlStart's refusal of another block: a started block is named as
// left behind, with its table, until it terminates.
TEST(OneBlockPerModule, AStartedBlockIsLeftBehindUntilItTerminates) {
  const auto names = [](const std::vector<std::string>& left, const char* what) {
    for (const std::string& text : left) {
      if (text.find(what) != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_FALSE(names(load_state::leftovers(), "claim"));
  kp::BlockHost host;
  setUp(host);
  mdlStart(host.block());
  ASSERT_EQ(host.block()->errorStatus, nullptr);
  const std::vector<std::string> started = load_state::leftovers();
  mdlTerminate(host.block());
  EXPECT_TRUE(names(started, "the module's one-block claim"));
  EXPECT_TRUE(names(started, "host memory allocated and not freed (hostAllocate): 1 "));
  const std::vector<std::string> terminated = load_state::leftovers();
  EXPECT_FALSE(names(terminated, "claim"));
  EXPECT_FALSE(names(terminated, "host memory"));
}

TEST(BusElementTable, OutputsWithoutStartRunNothing) {
  kp::BlockHost host;
  setUp(host);
  host.loadInputs(resetInputs());
  fillOutputs(host, kUntouched);
  mdlOutputs(host.block(), 0);
  for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(host.output(p), kUntouched);
}

}  // namespace

// A block that fails during the steps stops the simulation: no later step
// reaches it, and the host can say why (kelvara-sim then fails the run).
TEST(Simulation, AnErrorDuringTheStepsStopsTheBlockWithItsReason) {
  kp::BlockHost host;
  prepare(host);
  DirectCallbacks callbacks;
  kp::Simulation simulation(callbacks, host);
  std::string error;
  ASSERT_TRUE(simulation.setUp(error)) << error;
  simulation.step(resetInputs());
  ASSERT_TRUE(simulation.running());

  host.block()->inputs[3].signal = nullptr;  // the host loses a signal
  fillOutputs(host, kUntouched);
  simulation.step(resetInputs());
  EXPECT_FALSE(simulation.running());
  EXPECT_EQ(simulation.stopReason(), "mdlOutputs: Input port 3 has no signal");
  simulation.terminate();
}
