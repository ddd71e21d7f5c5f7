// The restore against the load-state lists: for each library in
// KELVARA_GLOBALS_LIBRARIES (the program's CHECK_GLOBALS_OF), every global its
// lists in tests/common/*_load_state.cpp name is back after a restore, its
// bytes as they were and each hidden counter at its value from before. Reads
// no symbols, so every build runs it, the Windows build under Wine included;
// writable_globals_test.cpp checks that the lists name every writable global
// of the built libraries (Linux builds).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/load_state.h"

namespace {

// The libraries this program checks, as CMake targets.
const std::vector<std::string> kCheckedLibraries = {KELVARA_GLOBALS_LIBRARIES};

// Every listed byte and every hidden counter is back after a restore, however
// the tests before changed them.
TEST(LoadState, RestoreBringsBackEveryListedGlobal) {
  std::vector<std::vector<unsigned char>> before;
  std::vector<int64_t> hiddenBefore;
  std::vector<const load_state::Library*> lists;
  for (const std::string& library : kCheckedLibraries) {
    const auto own = load_state::listsOf(library);
    ASSERT_FALSE(own.empty()) << "no load-state list of " << library << " in this program";
    lists.insert(lists.end(), own.begin(), own.end());
  }
  for (const load_state::Library* l : lists) {
    for (const auto& g : l->globals) {
      const auto* p = static_cast<const unsigned char*>(g.address);
      before.emplace_back(p, p + g.size);
    }
    for (const auto& h : l->hidden) hiddenBefore.push_back(h.read());
  }
  // Move the hidden counters off their load values with the library's own
  // calls, then scribble over every listed global.
  std::size_t k = 0;
  for (const load_state::Library* l : lists) {
    for (const auto& h : l->hidden) {
      h.change();
      EXPECT_NE(h.read(), hiddenBefore[k]) << h.symbol << " did not change";
      ++k;
    }
  }
  for (const load_state::Library* l : lists) {
    for (const auto& g : l->globals) std::memset(g.address, 0x5A, g.size);
  }
  load_state::restore();
  std::size_t i = 0;
  k = 0;
  for (const load_state::Library* l : lists) {
    for (const auto& g : l->globals) {
      EXPECT_EQ(std::memcmp(g.address, before[i].data(), g.size), 0) << g.symbol;
      ++i;
    }
    for (const auto& h : l->hidden) {
      EXPECT_EQ(h.read(), hiddenBefore[k]) << h.symbol;
      ++k;
    }
  }
}

}  // namespace
