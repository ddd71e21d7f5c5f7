// The stand-in host's services as a block sees them, its signals, module
// names and the output writer.
#include "platform/host/block_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/loaded_module.h"
#include "platform/sim/output_writer.h"
#include "platform/simstruct_access.h"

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
  EXPECT_EQ(kp::busElementOffset(s, id, 9), -1);
  EXPECT_EQ(kp::busElementOffset(s, kp::kTypeInvalid, 0), -1);
  EXPECT_EQ(kp::dataTypeSize(s, kp::kTypeDouble), 8);
  EXPECT_EQ(kp::dataTypeSize(s, id), 104);
  EXPECT_EQ(kp::dataTypeSize(s, kp::kTypeInvalid), -1);
  EXPECT_EQ(host.dataTypeQueries.back().text, host.blockPath());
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
