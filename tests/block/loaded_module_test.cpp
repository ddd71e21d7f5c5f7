// Modules loaded by path: the gateway answers its compiled name and interface
// version, refuses a host that expects another name, and drives the block; two
// numbered modules in one process keep their own state.
#include "platform/host/loaded_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "block/hosted_module.h"
#include "harness/scenario_steps.h"
#include "platform/host/block_host.h"
#include "platform/host/host_runtime.h"
#include "platform/host/simulation.h"
#include "src/sfunction/block_ports.h"

namespace {

// The block steps through the bundled scenario exactly as direct calls of the
// model in this process do.
void expectTheBundledRun(HostedModule& block) {
  const std::vector<kp::StepInputs> steps = bundledSteps();
  const std::vector<kp::StepOutputs> expected = directRun(steps);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const kp::StepOutputs out = block.simulation->step(steps[i]);
    for (int p = 0; p < 5; ++p) {
      ASSERT_EQ(out.values[p], expected[i].values[p]) << "step " << i + 1 << " output " << p;
    }
  }
}

TEST(LoadedModule, GatewayAnswersTheCompiledNameAndInterfaceVersion) {
  struct Case {
    const char* path;
    const char* name;
  };
  std::vector<Case> cases{{KELVARA_MODULE_A, KELVARA_MODULE_A_NAME}};
  if (std::strlen(KELVARA_MODULE_B) > 0) cases.push_back({KELVARA_MODULE_B, KELVARA_MODULE_B_NAME});
  for (const Case& c : cases) {
    auto module = load(c.path);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->sfunctionName(), c.name);
    EXPECT_EQ(kp::expectedSFunctionName(c.path), c.name);
    uint32_t release = 0;
    uint32_t interface = 0;
    module->apiVersion(release, interface);
    EXPECT_EQ(release, 0x2018au);
    EXPECT_EQ(interface, 0x07000000u);
    std::string error;
    EXPECT_TRUE(kp::checkModule(*module, c.name, error)) << error;
    EXPECT_FALSE(kp::checkModule(*module, "KelvaraInverter_SFunction99", error));
  }
}

TEST(LoadedModule, AHostExpectingAnotherNameGetsAnErrorAndNoDeclarations) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule block(*module, "KelvaraInverter_SFunction99");
  block.callbacks->initializeSizes(block.host.block());
  ASSERT_NE(block.host.block()->errorStatus, nullptr);
  EXPECT_NE(std::string(block.host.block()->errorStatus).find("S-function name mismatch"),
            std::string::npos);
  EXPECT_EQ(block.host.block()->numInputPorts, 0);
  EXPECT_EQ(block.host.block()->numDialogParamsExpected, -1);
}

TEST(LoadedModule, RunsTheWholeBlockThroughTheGateway) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule block(*module, KELVARA_MODULE_A_NAME);
  std::string error;
  ASSERT_TRUE(block.simulation->setUp(error)) << error;
  EXPECT_EQ(block.host.versionTag, "8.8");
  EXPECT_EQ(block.host.block()->options, 0x20000002u);
  EXPECT_EQ(block.host.block()->dwork[0].width, 1);  // set by mdlSetWorkWidths
  ASSERT_NE(block.host.block()->userData, nullptr);  // the bus element table

  // The module's steps equal direct calls of the model in this process.
  expectTheBundledRun(block);
  block.simulation->terminate();
  EXPECT_EQ(block.host.block()->userData, nullptr);
}

TEST(LoadedModule, BusesWithOtherOffsetsGiveTheSameSteps) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule block(*module, KELVARA_MODULE_A_NAME);
  // Settings with a gap after every element; the specification in reverse order.
  kp::BusLayout settings{kSettingsBus, {}, kSettingsElementCount * 16};
  for (int32_t e = 0; e < kSettingsElementCount; ++e) settings.offsets.push_back(16 * e + 8);
  kp::BusLayout spec{kSpecificationBus, {}, kSpecificationElementCount * 8};
  for (int32_t e = 0; e < kSpecificationElementCount; ++e) {
    spec.offsets.push_back(8 * (kSpecificationElementCount - 1 - e));
  }
  block.host.defineBus(settings);
  block.host.defineBus(spec);
  block.host.apply();
  std::string error;
  ASSERT_TRUE(block.simulation->setUp(error)) << error;

  expectTheBundledRun(block);
  block.simulation->terminate();
}

TEST(TwoModules, KeepTheirOwnCodeGenerationFlag) {
  if (std::strlen(KELVARA_MODULE_B) == 0) GTEST_SKIP() << "only one instance is built";
  auto moduleA = load(KELVARA_MODULE_A);
  auto moduleB = load(KELVARA_MODULE_B);
  ASSERT_TRUE(moduleA && moduleB);
  HostedModule a(*moduleA, KELVARA_MODULE_A_NAME);
  HostedModule b(*moduleB, KELVARA_MODULE_B_NAME);
  for (HostedModule* block : {&a, &b}) {
    block->host.script.simulationMode = 2;      // code generation,
    block->host.script.codeGenerationMode = 1;  // a code-generating mode
  }
  a.host.matlab.value = 1.0;  // simulation target: A keeps its DWork vectors
  b.host.matlab.value = 0.0;  // standalone: B declares none
  a.host.apply();
  b.host.apply();
  a.callbacks->initializeSizes(a.host.block());
  b.callbacks->initializeSizes(b.host.block());
  EXPECT_EQ(a.host.block()->numDWork, 2);
  EXPECT_EQ(b.host.block()->numDWork, 0);

  // Each module's work widths read its own kept flag: with two vectors
  // declared for both, only A's flag keeps them.
  for (HostedModule* block : {&a, &b}) {
    SimStruct* s = block->host.block();
    block->callbacks->initializeSampleTimes(s);
    s->numDWork = 2;
    block->callbacks->setWorkWidths(s);
  }
  EXPECT_EQ(a.host.block()->dwork[0].width, 1);
  EXPECT_EQ(b.host.block()->dwork[0].width, 0);
}

TEST(TwoModules, AResetAndRunOfOneLeavesTheOthersOutputsUnchanged) {
  if (std::strlen(KELVARA_MODULE_B) == 0) GTEST_SKIP() << "only one instance is built";
  auto moduleA = load(KELVARA_MODULE_A);
  auto moduleB = load(KELVARA_MODULE_B);
  ASSERT_TRUE(moduleA && moduleB);
  HostedModule a(*moduleA, KELVARA_MODULE_A_NAME);
  HostedModule b(*moduleB, KELVARA_MODULE_B_NAME);
  std::string error;
  ASSERT_TRUE(a.simulation->setUp(error)) << error;
  ASSERT_TRUE(b.simulation->setUp(error)) << error;

  // B runs the bundled scenario; A, step by step in between, runs it with a
  // reset of another inverter every 97 steps and the voltages halved.
  const std::vector<kp::StepInputs> steps = bundledSteps();
  const std::vector<kp::StepOutputs> expected = directRun(steps);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    kp::StepInputs disturbed = steps[i];
    if (i % 97 == 0) {
      disturbed.settings[0] = 0.0;
      disturbed.specification[0] = 5000.0;
    }
    for (double& u : disturbed.phaseVoltages) u *= 0.5;
    a.simulation->step(disturbed);
    const kp::StepOutputs out = b.simulation->step(steps[i]);
    for (int p = 0; p < 5; ++p) {
      ASSERT_EQ(out.values[p], expected[i].values[p]) << "step " << i + 1 << " output " << p;
    }
  }
  a.simulation->terminate();
  b.simulation->terminate();
}

}  // namespace

namespace {

// One module serves one block: a second block of the same module is refused
// at start and must use another instance number; the first block runs on.
TEST(OneModuleOneBlock, ASecondBlockOfTheSameModuleIsRefused) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule first(*module, KELVARA_MODULE_A_NAME);
  HostedModule second(*module, KELVARA_MODULE_A_NAME);
  std::string error;
  ASSERT_TRUE(first.simulation->setUp(error)) << error;
  EXPECT_FALSE(second.simulation->setUp(error));
  EXPECT_EQ(error, "mdlStart: " KELVARA_MODULE_A_NAME
                   " already serves another block: use a module with another instance number N");
  EXPECT_EQ(second.host.block()->userData, nullptr);
  second.simulation->terminate();  // frees nothing of the first block
  EXPECT_TRUE(second.host.hostErrors.empty());

  expectTheBundledRun(first);
  first.simulation->terminate();

  // Once the first block has terminated, the module serves a new block.
  second.host.apply();
  ASSERT_TRUE(second.simulation->setUp(error)) << error;
  second.simulation->terminate();
}

// A host that starts a new simulation of a block still started ends that
// simulation first: mdlTerminate frees the block's table and the module serves
// another block.
TEST(OneModuleOneBlock, ANewSimulationOfAStartedBlockEndsTheStartedOne) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule first(*module, KELVARA_MODULE_A_NAME);
  HostedModule second(*module, KELVARA_MODULE_A_NAME);
  const int64_t memory = kp::liveAllocationCount();
  std::string error;
  ASSERT_TRUE(first.simulation->setUp(error)) << error;
  ASSERT_EQ(kp::liveAllocationCount(), memory + 1);  // the bus element table

  first.host.apply();
  EXPECT_EQ(kp::liveAllocationCount(), memory);
  EXPECT_TRUE(first.host.hostErrors.empty());
  ASSERT_TRUE(second.simulation->setUp(error)) << error;
  second.simulation->terminate();

  // The new simulation of the first block runs as any other.
  ASSERT_TRUE(first.simulation->setUp(error)) << error;
  expectTheBundledRun(first);
  first.simulation->terminate();
  EXPECT_EQ(kp::liveAllocationCount(), memory);
}

// Every call of the host carries the runtime the block's structure carries at
// that moment, the step's own path too: the arrays made when the callbacks
// were bound serve only while the block still carries the runtime they were
// made for (the recording module notes the runtime of each call).
TEST(LoadedModule, EveryCallCarriesTheRuntimeTheBlockCarriesNow) {
  auto module = load(KELVARA_RECORDING_MODULE);
  ASSERT_NE(module, nullptr);
  kp::BlockHost host;
  SimStruct* s = host.block();
  kp::ModuleCallbacks callbacks(*module, s);
  callbacks.initializeSizes(s);
  callbacks.initializeSampleTimes(s);
  callbacks.setWorkWidths(s);
  callbacks.start(s);
  EXPECT_EQ(s->userData, host.runtime());

  kp::BlockRuntime other;
  const struct {
    const char* name;
    const kp::HostRuntime* carried;  // by the block's structure
    const kp::HostRuntime* expected;
  } cases[] = {
      {"the runtime the callbacks were bound with", host.runtime(), host.runtime()},
      {"another runtime", other.table(), other.table()},
      {"none: the host's default", nullptr, kp::defaultRuntime()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s->runtime = c.carried;
    for (const int task : {0, 1}) {
      s->userData = nullptr;
      callbacks.outputs(s, task);
      EXPECT_EQ(s->userData, c.expected) << "task " << task;
    }
  }
  s->runtime = other.table();
  callbacks.terminate(s);
  EXPECT_EQ(s->userData, other.table());
  EXPECT_TRUE(host.hostErrors.empty());
}

// The host counts what a module makes: the module's input array of the
// MATLAB call while it runs, and the bus element table from start to
// terminate; an answer with both an error object and an output leaves
// nothing behind.
TEST(LoadedModule, TheHostCountsTheModulesArraysAndMemory) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule block(*module, KELVARA_MODULE_A_NAME);
  block.host.script.simulationMode = 2;      // code generation,
  block.host.script.codeGenerationMode = 1;  // a code-generating mode
  block.host.matlab.answer = EnvironmentAnswer::ErrorWithOutput;
  block.host.apply();
  const int64_t arrays = kp::liveArrayCount();
  block.callbacks->initializeSizes(block.host.block());
  EXPECT_EQ(block.host.matlab.calls, 1);
  EXPECT_EQ(block.host.matlab.liveArraysAtCall, arrays + 1);  // the model name, made by the module
  EXPECT_EQ(kp::liveArrayCount(), arrays);  // input, output and error object freed
  EXPECT_NE(block.host.block()->errorStatus, nullptr);
  block.simulation->terminate();

  block.host.script.simulationMode = 0;
  block.host.script.codeGenerationMode = 0;
  block.host.apply();
  const int64_t memory = kp::liveAllocationCount();
  std::string error;
  ASSERT_TRUE(block.simulation->setUp(error)) << error;
  EXPECT_EQ(kp::liveAllocationCount(), memory + 1);
  block.simulation->terminate();
  EXPECT_EQ(kp::liveAllocationCount(), memory);
  EXPECT_EQ(kp::liveArrayCount(), arrays);

  // The host's allocator refuses: the module reports it and keeps nothing.
  block.host.script.failAllocation = true;
  block.host.apply();
  EXPECT_FALSE(block.simulation->setUp(error));
  EXPECT_EQ(error, "mdlStart: Memory allocation failure");
  EXPECT_EQ(kp::liveAllocationCount(), memory);
  block.simulation->terminate();
}

// A host retypes the specification port to double after the block stored the
// type unchanged: the port's signal is one double of 8 bytes, which the 80
// bytes of the bus must not be read from. mdlStart refuses the port.
TEST(LoadedModule, ARetypedBusPortIsRefusedAtStart) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule block(*module, KELVARA_MODULE_A_NAME);
  SimStruct* s = block.host.block();
  block.callbacks->initializeSizes(s);
  block.callbacks->initializeSampleTimes(s);
  block.callbacks->setInputPortDataType(s, 7, kp::kTypeDouble);
  block.callbacks->setWorkWidths(s);
  std::string error;
  ASSERT_TRUE(block.host.allocateSignals(error)) << error;  // port 7: one double
  block.callbacks->start(s);
  EXPECT_STREQ(s->errorStatus,
               "Input port 7 must carry the bus InverterSpecification with width 1");
  EXPECT_EQ(s->userData, nullptr);
  block.callbacks->terminate(s);
  EXPECT_TRUE(block.host.hostErrors.empty());
}

// Once the block has set an error status in a step, the host stops: later
// steps call nothing, and terminate still frees the table.
TEST(LoadedModule, TheSimulationStopsAtABlockError) {
  auto module = load(KELVARA_MODULE_A);
  ASSERT_NE(module, nullptr);
  HostedModule block(*module, KELVARA_MODULE_A_NAME);
  std::string error;
  ASSERT_TRUE(block.simulation->setUp(error)) << error;
  const std::vector<kp::StepInputs> steps = bundledSteps();
  block.simulation->step(steps[0]);
  EXPECT_TRUE(block.simulation->running());

  SimStruct* s = block.host.block();
  s->inputs[4].signal = nullptr;  // the host hands no signal for port 4
  const kp::StepOutputs before = block.simulation->step(steps[1]);
  EXPECT_STREQ(s->errorStatus, "Input port 4 has no signal");
  EXPECT_FALSE(block.simulation->running());
  const kp::StepOutputs after = block.simulation->step(steps[2]);
  for (int p = 0; p < 5; ++p) EXPECT_EQ(after.values[p], before.values[p]);
  const int64_t memory = kp::liveAllocationCount();
  block.simulation->terminate();
  EXPECT_EQ(kp::liveAllocationCount(), memory - 1);
  EXPECT_TRUE(block.host.hostErrors.empty());
}

}  // namespace
