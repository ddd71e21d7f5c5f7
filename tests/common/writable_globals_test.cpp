// The load-state lists against the libraries as built: every writable data
// symbol of each library in KELVARA_GLOBALS_LIBRARIES (the program's
// CHECK_GLOBALS_OF), those of internal linkage (file-static, function-local
// static, anonymous namespace) and thread-local variables included, must be
// listed in tests/common/*_load_state.cpp, or the tests would find what an
// earlier test left in it. The symbols are listed at build time by
// list_writable_globals.cmake into KELVARA_GLOBALS_DIR/<library>.globals, from
// object code compiled without link-time optimisation, in every Linux build.
// That the restore brings back every listed global is checked in every build
// (load_state_restore_test.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/load_state.h"

namespace {

// The libraries this program checks, as CMake targets.
const std::vector<std::string> kCheckedLibraries = {KELVARA_GLOBALS_LIBRARIES};

std::string listFile(const std::string& library) {
  return std::string(KELVARA_GLOBALS_DIR) + "/" + library + ".globals";
}

std::set<std::string> builtSymbols(const std::string& library) {
  std::set<std::string> names;
  std::ifstream in(listFile(library));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) names.insert(line);
  }
  return names;
}

// Each checked library in turn; a failure names the library.
TEST(LoadState, ListsEveryWritableGlobalOfTheLibrary) {
  for (const std::string& library : kCheckedLibraries) {
    const std::set<std::string> built = builtSymbols(library);
    EXPECT_FALSE(built.empty()) << "no symbols in " << listFile(library);
    std::set<std::string> listed;
    for (const load_state::Library* l : load_state::listsOf(library)) {
      for (const auto& g : l->globals) {
        // Also shows that the built list is read and named as `nm -C` names it.
        EXPECT_TRUE(built.count(g.symbol))
            << g.symbol << " is not a writable global of " << library;
        listed.insert(g.symbol);
      }
      for (const auto& h : l->hidden) {
        EXPECT_TRUE(built.count(h.symbol))
            << h.symbol << " is not a writable global of " << library;
        listed.insert(h.symbol);
      }
      for (const auto& u : l->unrestored) listed.insert(u.symbol);
    }
    std::string missing;
    for (const std::string& name : built) {
      if (!listed.count(name)) missing += "\n  " + name;
    }
    EXPECT_TRUE(missing.empty()) << library
                                 << " has writable globals that no load-state list in "
                                    "tests/common/ covers, so a test would find what the tests "
                                    "before it left there:"
                                 << missing;
  }
}

}  // namespace
