// The snapshot of the listed globals, the listener that restores it before
// every test, and the main of every test program.
#include "common/load_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace load_state {
namespace {

std::vector<Library>& registered() {
  static std::vector<Library> list;
  return list;
}

struct Saved {
  std::vector<std::vector<unsigned char>> bytes;  // per library, per global
  std::vector<int64_t> hidden;                    // all libraries, in order
  bool taken = false;
};

Saved& saved() {
  static Saved s;
  return s;
}

void copyBack() {
  std::size_t i = 0;
  for (const Library& library : registered()) {
    for (const Global& g : library.globals) {
      std::memcpy(g.address, saved().bytes[i].data(), g.size);
      ++i;
    }
  }
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "load state: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

std::vector<LeftoverCheck*>& checks() {
  static std::vector<LeftoverCheck*> list;
  return list;
}

// Restores the snapshot before each test starts, before its fixture exists,
// and reads what each leftover check finds then. When the test has ended and
// its fixture is destroyed, it fails the test for what it left. GoogleTest
// still counts a failure added here to the test (it is the current test until
// every listener's OnTestEnd has returned), and calls this OnTestEnd before
// the result printer's, which therefore prints the test as failed.
class Restorer : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    restore();
    for (LeftoverCheck* check : checks()) check->found();
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    for (const std::string& left : leftovers()) {
      ADD_FAILURE_AT(test.file(), test.line())
          << test.test_suite_name() << "." << test.name() << " left behind " << left;
    }
  }
};

}  // namespace

bool addLibrary(Library library) {
  if (saved().taken) fail("library " + library.name + " listed after the snapshot");
  registered().push_back(std::move(library));
  return true;
}

std::vector<const Library*> listsOf(const std::string& name) {
  std::vector<const Library*> lists;
  for (const Library& l : registered()) {
    if (l.name == name) lists.push_back(&l);
  }
  return lists;
}

LeftoverCheck::LeftoverCheck() {
  if (saved().taken) fail("a leftover check made after the snapshot");
  checks().push_back(this);
}

std::vector<std::string> leftovers() {
  std::vector<std::string> found;
  for (const LeftoverCheck* check : checks()) {
    std::string left = check->left();
    if (!left.empty()) found.push_back(std::move(left));
  }
  return found;
}

void takeSnapshot() {
  Saved& s = saved();
  s.bytes.clear();
  s.hidden.clear();
  for (const Library& library : registered()) {
    for (const Global& g : library.globals) {
      const auto* first = static_cast<const unsigned char*>(g.address);
      s.bytes.emplace_back(first, first + g.size);
    }
    for (const Hidden& h : library.hidden) s.hidden.push_back(h.read());
  }
  s.taken = true;
}

void restore() {
  if (!saved().taken) fail("restore before the snapshot");
  // The hidden globals are driven back from load state, so that the drive is
  // the same every time; what it changed besides is copied back after it.
  copyBack();
  std::size_t i = 0;
  for (const Library& library : registered()) {
    for (const Hidden& h : library.hidden) {
      if (h.read() != saved().hidden[i]) h.bringBack(saved().hidden[i]);
      ++i;
    }
  }
  copyBack();
  i = 0;
  for (const Library& library : registered()) {
    for (const Hidden& h : library.hidden) {
      const int64_t now = h.read();
      if (now != saved().hidden[i]) {
        fail(library.name + ": " + h.symbol + " is " + std::to_string(now) +
             ", not its load value " + std::to_string(saved().hidden[i]) + ", after the restore");
      }
      ++i;
    }
  }
}

}  // namespace load_state

// Every test program's main: the snapshot first, after all static
// construction and before GoogleTest runs anything, then the tests, each from
// load state.
int main(int argc, char** argv) {
  load_state::takeSnapshot();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new load_state::Restorer);
  return RUN_ALL_TESTS();
}
