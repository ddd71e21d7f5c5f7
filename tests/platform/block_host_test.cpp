// The stand-in host's services as a block sees them, its signals, module
// names and the output writer.
#include "platform/host/block_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/host/callback_order.h"
#include "platform/host/loaded_module.h"
#include "platform/sim/output_writer.h"
#include "platform/simstruct_access.h"
#include "src/sfunction/block_ports.h"

namespace {

TEST(BlockHost, RegistrationsAcceptWhatFitsAndRefuseAsScripted) {
  kp::BlockHost host;
  SimStruct* s = host.block();
  EXPECT_NE(kp::registerInputPortCount(s, 8), 0);
  EXPECT_EQ(s->numInputPorts, 8);
  EXPECT_EQ(kp::registerInputPortCount(s, kp::kMaxPorts + 1), 0);
  EXPECT_EQ(kp::registerOutputPortCount(s, -1), 0);
  EXPECT_NE(kp::registerDWorkCount(s, 0), 0);

  host.script.refuseOutputPorts = true;
  host.script.dworkRegistrationPresent = false;
  host.apply();
  EXPECT_EQ(kp::registerOutputPortCount(s, 5), 0);
  EXPECT_EQ(s->numOutputPorts, 0);
  EXPECT_FALSE(kp::hasDWorkRegistration(s));
  EXPECT_EQ(kp::registerDWorkCount(s, 2), 0);
}

TEST(BlockHost, RegistersBusTypesAndAnswersTheirLayout) {
  kp::BlockHost host;
  host.defineBus({"QOR_UserSettings", {0, 16, 24, 40, 48, 64, 72, 88, 96}, 104});
  host.script.refusedBuses = {"InverterSpecification"};
  host.apply();
  SimStruct* s = host.block();

  EXPECT_EQ(kp::dataTypeIdOf(s, "QOR_UserSettings"), kp::kTypeInvalid);  // not yet registered
  int32_t id = 0;
  kp::BusTypeRegistration registration{"QOR_UserSettings", &id};
  kp::callGenericService(s, kp::kServiceRegisterBusType, 0, &registration);
  EXPECT_GE(id, kp::BlockHost::kFirstBusTypeId);
  EXPECT_EQ(kp::dataTypeIdOf(s, "QOR_UserSettings"), id);
  EXPECT_EQ(kp::dataTypeIdOf(s, "double"), kp::kTypeDouble);

  int32_t refused = 0;
  kp::BusTypeRegistration specification{"InverterSpecification", &refused};
  kp::callGenericService(s, kp::kServiceRegisterBusType, 0, &specification);
  EXPECT_EQ(refused, kp::kTypeInvalid);
  int32_t unknown = 0;
  kp::BusTypeRegistration other{"NoSuchBus", &unknown};
  kp::callGenericService(s, kp::kServiceRegisterBusType, 0, &other);
  EXPECT_EQ(unknown, kp::kTypeInvalid);

  ASSERT_TRUE(kp::hasDataTypeAccess(s));
  EXPECT_EQ(kp::busElementOffset(s, id, 1), 16);
  EXPECT_EQ(kp::busElementOffset(s, id, 8), 96);
  EXPECT_EQ(kp::busElementOffset(s, id, 9), -1);  // no such element
  EXPECT_EQ(kp::dataTypeSize(s, kp::kTypeDouble), 8);
  EXPECT_EQ(kp::dataTypeSize(s, id), 104);
  EXPECT_EQ(host.dataTypeQueries.back().text, host.blockPath());
  EXPECT_TRUE(host.hostErrors.empty());

  // Queries for a type the host does not know (-10: none; the refused bus)
  // are host errors, answered -1.
  host.abortOnHostError = false;
  EXPECT_EQ(kp::busElementOffset(s, kp::kTypeInvalid, 0), -1);
  EXPECT_EQ(kp::dataTypeSize(s, kp::kTypeInvalid), -1);
  EXPECT_EQ(kp::busElementOffset(s, kp::BlockHost::kFirstBusTypeId + 1, 0), -1);
  EXPECT_EQ(kp::busElementOffset(s, kp::kTypeDouble, 0), -1);  // double has no elements
  ASSERT_EQ(host.hostErrors.size(), 4u);
  EXPECT_NE(host.hostErrors[0].find("element offset query for type -10"), std::string::npos)
      << host.hostErrors[0];
  EXPECT_NE(host.hostErrors[1].find("type size query for type -10"), std::string::npos)
      << host.hostErrors[1];
}

TEST(BlockHost, AbsentServicesReadAsAbsent) {
  kp::BlockHost host;
  host.script.genericServicePresent = false;
  host.script.dataTypeIdPresent = false;
  host.script.dataTypeAccessPresent = false;
  host.script.modelContextPresent = false;
  host.apply();
  const SimStruct* s = host.block();
  EXPECT_FALSE(kp::hasGenericService(s));
  EXPECT_FALSE(kp::hasDataTypeAccess(s));
  EXPECT_FALSE(kp::hasModelContext(s));
  EXPECT_EQ(kp::dataTypeIdOf(s, "double"), kp::kTypeInvalid);
  EXPECT_STREQ(kp::rootModelName(s), "kelvara_model");
}

TEST(BlockHost, SignalsFollowTheDeclaredPorts) {
  kp::BlockHost host;
  SimStruct* s = host.block();
  int32_t id = 0;
  kp::BusTypeRegistration registration{"QOR_UserSettings", &id};
  kp::callGenericService(s, kp::kServiceRegisterBusType, 0, &registration);
  kp::registerInputPortCount(s, 2);
  kp::registerOutputPortCount(s, 1);
  s->inputs[0].dataType = id;
  s->inputs[1].dataType = kp::kTypeDouble;
  s->inputs[1].width = 3;
  s->outputs[0].dataType = kp::kTypeDouble;
  s->outputs[0].width = 1;
  std::string error;
  ASSERT_TRUE(host.allocateSignals(error)) << error;

  host.setBusElement(0, 2, 4.5);
  double value = 0.0;
  std::memcpy(&value, static_cast<const unsigned char*>(s->inputs[0].signal) + 16, sizeof value);
  EXPECT_EQ(value, 4.5);
  host.setBusElement(0, 9, 1.0);  // no such element: ignored
  EXPECT_EQ(host.inputDoubles(1)[2], 0.0);
  EXPECT_EQ(host.output(0), 0.0);

  s->inputs[1].width = 0;  // a double port without width has no signal layout
  EXPECT_FALSE(host.allocateSignals(error));
  EXPECT_NE(error.find("input port 1"), std::string::npos);
}

// A bus the host defines with a size no signal can have is refused with a
// message, never allocated; element writes near the int32 limits stay bounded.
TEST(BlockHost, BusOfImpossibleSizeIsRefused) {
  for (const int32_t size : {-8, -1, INT32_MIN}) {
    kp::BlockHost host;
    kp::BusLayout bus = kp::BusLayout::packed("QOR_UserSettings", 9);
    bus.size = size;
    host.defineBus(bus);
    SimStruct* s = host.block();
    int32_t id = 0;
    kp::BusTypeRegistration registration{"QOR_UserSettings", &id};
    kp::callGenericService(s, kp::kServiceRegisterBusType, 0, &registration);
    kp::registerInputPortCount(s, 1);
    s->inputs[0].dataType = id;
    std::string error;
    EXPECT_FALSE(host.allocateSignals(error)) << size;
    EXPECT_NE(error.find("negative size"), std::string::npos) << error;
    host.setBusElement(0, 0, 1.0);  // no signal: ignored
  }
}

// A host whose block declared its eight inputs as the block does (the buses
// on ports 0 and 7, doubles of widths 1, 3, 1, 3, 3, 1 between: block_ports.h)
// and one output, with a third bus "Small" (one element, 8 bytes) to retype a
// port to.
struct EightInputs {
  EightInputs() {
    host.defineBus(kp::BusLayout::packed("Small", 1));
    SimStruct* s = host.block();
    kp::registerInputPortCount(s, kInputPortCount);
    kp::registerOutputPortCount(s, 1);
    s->inputs[kSettingsPort].dataType = busType(kSettingsBus);
    s->inputs[kSpecificationPort].dataType = busType(kSpecificationBus);
    for (int32_t i = 0; i < kDoubleInputPortCount; ++i) {
      s->inputs[kFirstDoubleInputPort + i].dataType = kp::kTypeDouble;
      s->inputs[kFirstDoubleInputPort + i].width = kDoubleInputWidths[i];
    }
    s->outputs[0].dataType = kp::kTypeDouble;
    s->outputs[0].width = 1;
  }
  int32_t busType(const char* name) {
    int32_t id = kp::kTypeInvalid;
    kp::BusTypeRegistration registration{name, &id};
    kp::callGenericService(host.block(), kp::kServiceRegisterBusType, 0, &registration);
    return id;
  }
  // Every input of a step with a value of its own, none 0.
  static kp::StepInputs inputs() {
    kp::StepInputs in;
    double value = 1.0;
    for (double& v : in.settings) v = value++;
    for (double& v : in.specification) v = value++;
    for (double* port : {in.powerSetpoint, in.gridFrequency, in.activePower}) port[0] = value++;
    for (double* port :
         {in.phaseVoltages, in.positiveSequenceVoltage, in.negativeSequenceVoltage}) {
      for (int i = 0; i < 3; ++i) port[i] = value++;
    }
    return in;
  }
  kp::BlockHost host;
};

double busElement(SimStruct* s, int32_t port, int32_t offset) {
  double value = 0.0;
  std::memcpy(&value, static_cast<const unsigned char*>(s->inputs[port].signal) + offset,
              sizeof value);
  return value;
}

// A signal the host laid out for one port type and then fed as another: the
// step's values and single bus elements go only where the port's signal holds
// them, inside its bus object, and nothing is written outside (the sanitizer
// build checks every byte). What a port cannot take keeps the signal's zeros.
TEST(BlockHost, InputsAreWrittenOnlyInsideThePortsSignal) {
  struct Case {
    const char* name;
    bool signals;                              // allocateSignals succeeds
    std::function<void(EightInputs&)> before;  // the signals are allocated
    std::function<void(EightInputs&)> after;
    // After loadInputs, and again after every element of ports 0, 2 and 7 is
    // set to -1.0.
    std::function<void(EightInputs&, bool elementsSet)> expect;
  };
  const auto nothing = [](EightInputs&) {};
  const Case cases[] = {
      // 24 bytes of phase voltages must not go into a one-element bus of 8.
      {"double port of width 3 retyped to an 8-byte bus", true,
       [](EightInputs& f) { f.host.block()->inputs[2].dataType = f.busType("Small"); }, nothing,
       [](EightInputs& f, bool elementsSet) {
         EXPECT_EQ(f.host.inputDoubles(2)[0], elementsSet ? -1.0 : 0.0);
         EXPECT_EQ(f.host.inputDoubles(1)[0], 20.0);  // the other ports as always
         EXPECT_EQ(f.host.inputDoubles(3)[0], 21.0);
         EXPECT_EQ(busElement(f.host.block(), 0, 64), elementsSet ? -1.0 : 9.0);
       }},
      // Port 4 got one double, then its width went back to 3.
      {"double port widened after its signal was allocated", true,
       [](EightInputs& f) { f.host.block()->inputs[4].width = 1; },
       [](EightInputs& f) { f.host.block()->inputs[4].width = 3; },
       [](EightInputs& f, bool) { EXPECT_EQ(f.host.inputDoubles(4)[0], 0.0); }},
      // The settings bus redefined to 800 bytes, its elements 100 bytes apart,
      // after its signal got the 72 bytes of the packed bus: only element 0
      // lies inside the signal.
      {"bus redefined larger than its signal", true, nothing,
       [](EightInputs& f) {
         kp::BusLayout wide{kSettingsBus, {}, 800};
         for (int32_t e = 0; e < kSettingsElementCount; ++e) wide.offsets.push_back(100 * e);
         f.host.defineBus(wide);
       },
       [](EightInputs& f, bool elementsSet) {
         EXPECT_EQ(busElement(f.host.block(), 0, 0), elementsSet ? -1.0 : 1.0);
         EXPECT_EQ(busElement(f.host.block(), 0, 64), 0.0);
       }},
      // A size near INT32_MIN: the host refuses the signals, and no bound may
      // wrap to let a write through.
      {"bus of size INT32_MIN", false,
       [](EightInputs& f) {
         kp::BusLayout broken = kp::BusLayout::packed(kSettingsBus, kSettingsElementCount);
         broken.size = INT32_MIN;
         f.host.defineBus(broken);
       },
       nothing, [](EightInputs&, bool) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EightInputs f;
    c.before(f);
    std::string error;
    EXPECT_EQ(f.host.allocateSignals(error), c.signals) << error;
    c.after(f);
    f.host.loadInputs(EightInputs::inputs());
    c.expect(f, false);
    for (const int32_t port : {kSettingsPort, 2, kSpecificationPort}) {
      for (int32_t e = 0; e < std::max(kSettingsElementCount, kSpecificationElementCount); ++e) {
        f.host.setBusElement(port, e, -1.0);
      }
    }
    c.expect(f, true);
  }
}

// A host with 8 input ports, 5 output ports, 2 DWork vectors and 1 sample
// time declared, which records host errors instead of aborting.
struct DeclaredHost {
  DeclaredHost() {
    host.abortOnHostError = false;
    SimStruct* s = host.block();
    kp::registerInputPortCount(s, 8);
    kp::registerOutputPortCount(s, 5);
    kp::registerDWorkCount(s, 2);
    kp::setSampleTimeCount(s, 1);
  }
  kp::BlockHost host;
};

// An index outside the declared counts: a host error naming the accessor, the
// index and the count; a setter changes nothing, a getter answers 0 or null.
TEST(StrictHost, IndexesOutsideTheDeclaredCountsAreHostErrors) {
  struct Case {
    const char* name;
    std::function<void(SimStruct*)> access;
    const char* hostError;
  };
  const Case cases[] = {
      {"input width of port 8", [](SimStruct* s) { kp::setInputWidth(s, 8, 3); },
       "setInputWidth: input port 8 outside the 8 declared"},
      {"input signal of port -1", [](SimStruct* s) { EXPECT_EQ(kp::inputSignal(s, -1), nullptr); },
       "inputSignal: input port -1 outside the 8 declared"},
      {"input width of port 15", [](SimStruct* s) { EXPECT_EQ(kp::inputWidth(s, 15), 0); },
       "inputWidth: input port 15"},
      {"output signal of port 5", [](SimStruct* s) { EXPECT_EQ(kp::outputSignal(s, 5), nullptr); },
       "outputSignal: output port 5 outside the 5 declared"},
      {"output type of port 9", [](SimStruct* s) { kp::setOutputDataType(s, 9, 0); },
       "setOutputDataType: output port 9"},
      {"DWork 2 of 2", [](SimStruct* s) { kp::setDWorkWidth(s, 2, 1); },
       "setDWorkWidth: DWork vector 2 outside the 2 declared"},
      {"DWork name of -1", [](SimStruct* s) { kp::setDWorkName(s, -1, "x"); },
       "setDWorkName: DWork vector -1"},
      {"sample time 1 of 1", [](SimStruct* s) { kp::setSampleTimeOf(s, 1, 0.5); },
       "setSampleTimeOf: sample time 1 outside the 1 declared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeclaredHost declared;
    SimStruct* s = declared.host.block();
    const SimStruct before = *s;
    c.access(s);
    ASSERT_EQ(declared.host.hostErrors.size(), 1u);
    EXPECT_NE(declared.host.hostErrors[0].find(c.hostError), std::string::npos)
        << declared.host.hostErrors[0];
    EXPECT_EQ(std::memcmp(s->inputs, before.inputs, sizeof s->inputs), 0);
    EXPECT_EQ(std::memcmp(s->outputs, before.outputs, sizeof s->outputs), 0);
    EXPECT_EQ(std::memcmp(s->dwork, before.dwork, sizeof s->dwork), 0);
    EXPECT_EQ(std::memcmp(s->sampleTime, before.sampleTime, sizeof s->sampleTime), 0);
  }

  // Before the block declares its ports, no port index is valid.
  kp::BlockHost host;
  host.abortOnHostError = false;
  kp::setInputWidth(host.block(), 0, 1);
  ASSERT_EQ(host.hostErrors.size(), 1u);
  EXPECT_EQ(host.hostErrors[0], "setInputWidth: input port 0 outside the 0 declared");
  EXPECT_EQ(host.block()->inputs[0].width, 0);
}

// Generic service calls the host refuses: a host error, answered 0, nothing set.
TEST(StrictHost, MalformedServiceCallsAreHostErrors) {
  struct Case {
    const char* name;
    int32_t code;
    int32_t index;
    bool nullArgument;
    bool modelContext;
    const char* hostError;
  };
  const Case cases[] = {
      {"unknown code", 41, 0, false, true, "generic service 41: unknown service code"},
      {"bus input of port 8", kp::kServiceBusInput, 8, false, true,
       "generic service 86: index 8 is no declared input port (8 declared)"},
      {"bus mode of port -1", kp::kServiceBusMode, -1, false, true,
       "generic service 129: index -1 is no declared input port"},
      {"registration with index 1", kp::kServiceRegisterBusType, 1, false, true,
       "generic service 40: index 1, expected 0"},
      {"version tag with index 7", kp::kServiceVersionTag, 7, false, true,
       "generic service 299: index 7, expected 0"},
      {"version tag without argument", kp::kServiceVersionTag, 0, true, true,
       "generic service 299: null argument"},
      {"bus input without argument", kp::kServiceBusInput, 0, true, true,
       "generic service 86: null argument"},
      {"bus mode without model context", kp::kServiceBusMode, 0, false, false,
       "generic service 129: needs the model context"},
      {"work widths setting without model context", kp::kServiceWorkWidthsSetting, 0, false, false,
       "generic service 197: needs the model context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeclaredHost declared;
    declared.host.script.modelContextPresent = c.modelContext;
    declared.host.script.genericServicePresent = true;
    SimStruct* s = declared.host.block();
    s->modelContext = c.modelContext ? declared.host.root() : nullptr;
    int32_t typeId = 0;
    kp::BusTypeRegistration registration{"QOR_UserSettings", &typeId};
    int32_t value = 1;
    char tag[] = "8.8";
    void* argument = c.code == kp::kServiceRegisterBusType ? static_cast<void*>(&registration)
                     : c.code == kp::kServiceVersionTag    ? static_cast<void*>(tag)
                                                           : static_cast<void*>(&value);
    EXPECT_EQ(kp::callGenericService(s, c.code, c.index, c.nullArgument ? nullptr : argument), 0);
    ASSERT_EQ(declared.host.hostErrors.size(), 1u);
    EXPECT_NE(declared.host.hostErrors[0].find(c.hostError), std::string::npos)
        << declared.host.hostErrors[0];
    EXPECT_EQ(s->inputs[0].busMode, 0);
    EXPECT_EQ(declared.host.workWidthsSetting, -1);
    EXPECT_EQ(declared.host.versionTag, "");
    EXPECT_EQ(typeId, 0);
  }

  // A registration must name its bus and give a place for the identifier.
  DeclaredHost declared;
  kp::BusTypeRegistration noName{nullptr, nullptr};
  EXPECT_EQ(kp::callGenericService(declared.host.block(), kp::kServiceRegisterBusType, 0, &noName),
            0);
  ASSERT_EQ(declared.host.hostErrors.size(), 1u);
  EXPECT_NE(declared.host.hostErrors[0].find("without a bus name"), std::string::npos);
}

TEST(StrictHost, AHostErrorAbortsUnlessTheHostOnlyRecordsIt) {
  kp::BlockHost host;
  EXPECT_DEATH(kp::setInputWidth(host.block(), 0, 1),
               "stand-in host error: setInputWidth: input port 0 outside the 0 declared");

  // Recording only: the error is kept and the caller goes on.
  host.abortOnHostError = false;
  kp::setInputWidth(host.block(), 0, 1);
  kp::setInputWidth(host.block(), 1, 1);
  ASSERT_EQ(host.hostErrors.size(), 2u);
  EXPECT_EQ(host.hostErrors[1], "setInputWidth: input port 1 outside the 0 declared");
}

// Callbacks that only move the block through the callback order; their
// mdlTerminate counts its calls and breaks a host rule.
class TerminateCounter : public kp::BlockCallbacks {
 public:
  explicit TerminateCounter(int* terminations) : terminations_(terminations) {}
  void initializeSizes(SimStruct* s) override {
    kp::admitCallback(s, kp::GatewayMethod::InitializeSizes);
  }
  void initializeSampleTimes(SimStruct*) override {}
  void setInputPortDataType(SimStruct*, int, int) override {}
  void setOutputPortDataType(SimStruct*, int, int) override {}
  void setDefaultPortDataTypes(SimStruct*) override {}
  void setWorkWidths(SimStruct*) override {}
  void start(SimStruct*) override {}
  void outputs(SimStruct*, int) override {}
  void terminate(SimStruct* s) override {
    ++*terminations_;
    if (kp::admitCallback(s, kp::GatewayMethod::Terminate)) kp::setInputWidth(s, 3, 1);
  }

 private:
  int* terminations_;
};

// A new simulation ends the one under way through the host's driver, only
// while that driver exists: callbacks that are gone, or that now drive another
// host, are never called; a host that is gone is never told.
TEST(StrictHost, EndsASimulationOnlyThroughCallbacksThatStillDriveIt) {
  int terminations = 0;
  kp::BlockHost host;
  host.abortOnHostError = false;
  {
    TerminateCounter gone(&terminations);
    host.drivenBy(&gone);
    gone.initializeSizes(host.block());
  }
  host.apply();
  EXPECT_EQ(terminations, 0);

  TerminateCounter first(&terminations);
  TerminateCounter second(&terminations);
  host.drivenBy(&first);
  host.drivenBy(&second);
  {
    kp::BlockHost other;
    other.drivenBy(&second);  // no longer the first host's driver
    second.initializeSizes(host.block());
    host.apply();
    EXPECT_EQ(terminations, 0);
  }
  host.drivenBy(&first);
  {
    TerminateCounter copy(first);  // a copy drives nothing
  }
  first.initializeSizes(host.block());
  host.apply();
  EXPECT_EQ(terminations, 1);
  {
    auto host2 = std::make_unique<kp::BlockHost>();
    host2->drivenBy(&first);
  }  // first outlives the host it drove
}

// The host errors of the mdlTerminate that ends a simulation under way are
// kept apart, so the new simulation starts without host errors.
TEST(StrictHost, KeepsTheHostErrorsOfTheTerminateThatEndsASimulation) {
  int terminations = 0;
  kp::BlockHost host;
  host.abortOnHostError = false;
  TerminateCounter callbacks(&terminations);
  host.drivenBy(&callbacks);
  kp::setInputWidth(host.block(), 0, 1);  // an error of the simulation under way
  callbacks.initializeSizes(host.block());
  host.apply();
  ASSERT_EQ(terminations, 1);
  EXPECT_TRUE(host.hostErrors.empty());
  ASSERT_EQ(host.endingHostErrors.size(), 1u);
  EXPECT_EQ(host.endingHostErrors[0], "setInputWidth: input port 3 outside the 0 declared");

  host.apply();  // nothing under way: nothing to end
  EXPECT_EQ(terminations, 1);
  EXPECT_TRUE(host.endingHostErrors.empty());
}

TEST(LoadedModule, ExpectedNameIsTheFileNameWithoutExtension) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"build/modules/KelvaraInverter_SFunction2.mexa64", "KelvaraInverter_SFunction2"},
               {"KelvaraInverter_SFunction1.mexw64", "KelvaraInverter_SFunction1"},
               {"C:\\models\\KelvaraInverter_SFunction3.mexw64", "KelvaraInverter_SFunction3"},
               {"/opt/plain", "plain"}};
  for (const auto& c : cases) EXPECT_EQ(kp::expectedSFunctionName(c.path), c.name) << c.path;
}

TEST(LoadedModule, AFileThatIsNoModuleIsReported) {
  const std::string path = std::string(KELVARA_TEST_WORK_DIR) + "/not_a_module.mexa64";
  std::ofstream(path) << "text";
  std::string error;
  EXPECT_EQ(kp::LoadedModule::open(path, error), nullptr);
  EXPECT_NE(error.find("cannot load module"), std::string::npos) << error;
}

TEST(OutputWriter, PrintsEveryValueSoThatItReadsBackExactly) {
  const std::string path = std::string(KELVARA_TEST_WORK_DIR) + "/values.csv";
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  kp::StepOutputs out;
  const double values[5] = {0.1, -0.0, 1e-300, -32768.0, 1.0 / 3.0};
  for (int p = 0; p < 5; ++p) out.values[p] = values[p];
  kp::writeOutputHeader(file);
  kp::writeOutputRow(file, 12345678901ull, out);
  std::fclose(file);

  std::ifstream in(path);
  std::string header;
  std::string row;
  std::getline(in, header);
  std::getline(in, row);
  EXPECT_EQ(header, kp::kOutputHeader);
  std::istringstream cells(row);
  std::string cell;
  std::getline(cells, cell, ',');
  EXPECT_EQ(cell, "12345678901");
  for (int p = 0; p < 5; ++p) {
    std::getline(cells, cell, ',');
    const double read = std::strtod(cell.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&read, &values[p], sizeof read), 0) << cell;
  }
}

}  // namespace
