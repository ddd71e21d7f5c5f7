// The module-wide registry and its walks. This test program links no model
// globals, so the registry is empty at load, and every test finds it so: the
// program's main copies the registry back before each test, and a test that
// leaves it otherwise fails (common/load_state.h).
#include "config/registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/load_state.h"
#include "config/data_type.h"
#include "fake_parameter_file.h"

namespace {

// Records the order of update/reset calls and answers a chosen update status.
std::vector<std::string> callLog;

class Probe : public ObjectConfigurable {
 public:
  explicit Probe(std::string n = "", int status = 0) : name(std::move(n)), updateStatus(status) {}
  int update() override {
    callLog.push_back("update " + name);
    return updateStatus;
  }
  void reset() override { callLog.push_back("reset " + name); }

  std::string name;
  int updateStatus;
};

// A configurable object with a configurable sub-object and values.
class Container final : public ObjectConfigurable {
 public:
  DataType<int> first{1, 0x101, 0, ParameterMode::Mandatory};
  Probe inner{"inner"};
  DataType<unsigned char> last{0, 0x102, 0, ParameterMode::Optional};
};

void expectEmptyRegistry() {
  ASSERT_EQ(ObjectRegistry::objectCount, 0u) << "this test needs a process without model globals";
}

TEST(Registry, CombineStatusTakesTheWorst) {
  const struct {
    int a, b, expected;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 2, 2}, {2, 0, 2}, {2, 2, 2}, {1, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(combineStatus(c.a, c.b), c.expected) << c.a << "," << c.b;
  }
}

TEST(Registry, EmptyRegistryWalksDoNothing) {
  expectEmptyRegistry();
  FakeParameterFile file;
  EXPECT_EQ(loadAll(file), 0);
  EXPECT_EQ(updateAll(), 0);
  EXPECT_EQ(collectMissing(), 0u);
  resetAll();
  EXPECT_TRUE(file.calls.empty());
}

// An object enters before its members, a sub-object before its own members.
TEST(Registry, RegistrationFollowsConstructionOrder) {
  expectEmptyRegistry();
  Container c;
  ASSERT_EQ(ObjectRegistry::objectCount, 4u);
  EXPECT_EQ(ObjectRegistry::objects[0], &c);
  EXPECT_EQ(ObjectRegistry::objects[1], &c.first);
  EXPECT_EQ(ObjectRegistry::objects[2], &c.inner);
  EXPECT_EQ(ObjectRegistry::objects[3], &c.last);
  EXPECT_EQ(ObjectRegistry::objectOverflow, 0);
}

// A destroyed object leaves the registry with its values and sub-objects, so
// no walk reaches it. The count is checked before each walk: before objects
// left, the walks called into dead objects.
TEST(Registry, DestroyedObjectsLeaveAndTheRestKeepTheirOrder) {
  expectEmptyRegistry();
  Probe a{"a"};
  {
    Container local;
    Container copy = local;  // a copy registers like any new object
    ASSERT_EQ(ObjectRegistry::objectCount, 9u);
    EXPECT_EQ(ObjectRegistry::objects[5], &copy);
    EXPECT_EQ(ObjectRegistry::objects[8], &copy.last);
  }
  ASSERT_EQ(ObjectRegistry::objectCount, 1u);
  EXPECT_EQ(ObjectRegistry::objects[0], &a);

  // From the middle: the entries behind it close up, in their order.
  std::unique_ptr<Container> middle(new Container);
  Probe b{"b"};
  ASSERT_EQ(ObjectRegistry::objectCount, 6u);
  middle.reset();
  ASSERT_EQ(ObjectRegistry::objectCount, 2u);
  EXPECT_EQ(ObjectRegistry::objects[0], &a);
  EXPECT_EQ(ObjectRegistry::objects[1], &b);
  EXPECT_EQ(ObjectRegistry::objects[2], nullptr);

  FakeParameterFile file;
  callLog.clear();
  EXPECT_EQ(updateAll(), 0);
  resetAll();
  EXPECT_EQ(loadAll(file), 0);
  EXPECT_EQ(collectMissing(), 0u);
  EXPECT_EQ(callLog, (std::vector<std::string>{"update b", "update a", "reset a", "reset b"}));
  EXPECT_TRUE(file.calls.empty());  // the probes read nothing; no value is left

  // The next object takes the next free place.
  Probe c{"c"};
  ASSERT_EQ(ObjectRegistry::objectCount, 3u);
  EXPECT_EQ(ObjectRegistry::objects[2], &c);
}

TEST(Registry, UpdateAllRunsFromLastToFirstAndReturnsWorstStatus) {
  expectEmptyRegistry();
  Probe a{"a", 1}, b{"b", 0}, c{"c", 2};
  callLog.clear();
  EXPECT_EQ(updateAll(), 2);
  EXPECT_EQ(callLog, (std::vector<std::string>{"update c", "update b", "update a"}));
}

TEST(Registry, UpdateAllUpdatesSubObjectBeforeContainer) {
  expectEmptyRegistry();
  Probe outer{"outer"};
  Container c;  // holds "inner"
  callLog.clear();
  updateAll();
  EXPECT_EQ(callLog, (std::vector<std::string>{"update inner", "update outer"}));
}

TEST(Registry, ResetAllRunsInRegistrationOrderAndRestoresDefaults) {
  expectEmptyRegistry();
  Probe a{"a"};
  Container c;
  c.first.value = 99;
  c.first.loaded = 1;
  callLog.clear();
  resetAll();
  EXPECT_EQ(callLog, (std::vector<std::string>{"reset a", "reset inner"}));
  EXPECT_EQ(c.first.value, 1);
  EXPECT_EQ(c.first.loaded, 0);
}

TEST(Registry, LoadAllOrsTheStatusesOfEveryObject) {
  expectEmptyRegistry();
  FakeParameterFile file;
  file.entries = {{0x101, 5}};
  file.missingStatus = 8;
  Container c;  // first is found, last is not
  EXPECT_EQ(loadAll(file), 8);
  EXPECT_EQ(c.first.value, 5);
  EXPECT_EQ(c.first.loaded, 1);
  EXPECT_EQ(c.last.loaded, 0);
  ASSERT_EQ(file.calls.size(), 2u);  // the probes read nothing
  EXPECT_EQ(file.calls[0].id, 0x101u);
  EXPECT_EQ(file.calls[1].id, 0x102u);

  file.entries.push_back({0x102, 1});
  EXPECT_EQ(loadAll(file), 0);
}

// 25 reporters: all are counted, the first 20 ids are kept in registration order.
TEST(Registry, CollectMissingKeepsFirstTwentyIdsAndCountsAll) {
  expectEmptyRegistry();
  std::unique_ptr<DataType<int>[]> values(new DataType<int>[25]);
  DataType<int> optional{0, 0x999, 0, ParameterMode::Optional};
  for (uint32_t i = 0; i < 25; ++i) {
    values[i].id = 0x1000 + i;
    values[i].mode = ParameterMode::Mandatory;
  }
  values[3].loaded = 1;  // a loaded value does not report
  values[3].id = 0;
  values[3].mode = ParameterMode::Internal;

  EXPECT_EQ(collectMissing(), 24u);
  EXPECT_EQ(missingCount, 24u);
  uint32_t expectedId = 0x1000;
  for (uint32_t i = 0; i < 20; ++i, ++expectedId) {
    if (expectedId == 0x1003) ++expectedId;
    EXPECT_EQ(missingIds[i], expectedId) << i;
  }

  values[3].id = 0x1003;
  values[3].mode = ParameterMode::Mandatory;
  values[3].loaded = 0;
  EXPECT_EQ(collectMissing(), 25u);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(missingIds[i], 0x1000 + i);
}

TEST(Registry, OverflowAfter1500EntriesLeavesLaterObjectsUnregistered) {
  expectEmptyRegistry();
  ASSERT_EQ(ObjectRegistry::objectOverflow, 0);
  // The flag stays set for the module's life: cleared again as the test ends,
  // whatever it ends on, after every probe has left.
  struct ClearOverflow {
    ~ClearOverflow() { ObjectRegistry::objectOverflow = 0; }
  } clearOverflow;
  std::unique_ptr<Probe[]> probes(new Probe[1500]);
  EXPECT_EQ(ObjectRegistry::objectCount, 1500u);
  EXPECT_EQ(ObjectRegistry::objectOverflow, 0);
  EXPECT_EQ(ObjectRegistry::objects[1499], &probes[1499]);

  Probe extra{"extra", 2};
  EXPECT_EQ(ObjectRegistry::objectCount, 1500u);
  EXPECT_EQ(ObjectRegistry::objectOverflow, 1);
  EXPECT_EQ(extra.update(), 2);  // works, but no walk reaches it
  callLog.clear();
  EXPECT_EQ(updateAll(), 0);
  EXPECT_EQ(callLog.size(), 1500u);
}

// The slot of the registry as the check at every test's end names it: the
// address it holds, as printf's %p gives it.
std::string slotNamed(uint32_t slot, const void* object) {
  char address[32];
  std::snprintf(address, sizeof address, "%p", object);
  return "objects[" + std::to_string(slot) + "]: " + address + ", empty at the test's start";
}

// The check at every test's end (common/load_state.h) names what a test left
// in the registry: an object made and not destroyed, by its slot and address
// (the object itself may be gone, and is not read), and the overflow flag;
// and nothing once the test has cleaned up.
TEST(Registry, AnObjectMadeAndNotDestroyedIsLeftBehind) {
  expectEmptyRegistry();
  ASSERT_TRUE(load_state::leftovers().empty());
  auto leaked = std::make_unique<Container>();
  const std::vector<std::string> made = load_state::leftovers();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NE(made[0].find(slotNamed(0, leaked.get())), std::string::npos) << made[0];
  EXPECT_NE(made[0].find(slotNamed(2, &leaked->inner)), std::string::npos) << made[0];
  EXPECT_NE(made[0].find("objects registered: 4, 0 at the test's start"), std::string::npos)
      << made[0];
  leaked.reset();
  ObjectRegistry::objectOverflow = 1;
  const std::vector<std::string> overflow = load_state::leftovers();
  ObjectRegistry::objectOverflow = 0;
  ASSERT_EQ(overflow.size(), 1u);
  EXPECT_NE(overflow[0].find("the overflow flag: 1, 0 at the test's start"), std::string::npos)
      << overflow[0];
  EXPECT_TRUE(load_state::leftovers().empty());
}

class Loadable : public LoadOnceObject {
 public:
  int load(FileBinaryParameter& file) override {
    ++loads;
    return value.load(file);
  }
  int loads = 0;
  DataType<int> value{0, 0x42, 0, ParameterMode::Mandatory};
};

TEST(Registry, LoadOnceLoadsUntilTheFirstSuccess) {
  FakeParameterFile file;
  Loadable object;
  EXPECT_EQ(loadOnce(object, file), 8);  // not found: flag stays clear
  EXPECT_EQ(object.loadedOnce, 0);
  file.entries = {{0x42, 17}};
  EXPECT_EQ(loadOnce(object, file), 0);
  EXPECT_EQ(object.loadedOnce, 1);
  EXPECT_EQ(loadOnce(object, file), 0);  // flag set: load is not called again
  EXPECT_EQ(object.loads, 2);
  EXPECT_EQ(object.value.value, 17);
}

}  // namespace
