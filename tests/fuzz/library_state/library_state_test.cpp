// The fuzz targets' restore of a loaded library (fuzz/library_state.h), on
// tiny libraries built for it: one whose state is plain data, which it must
// save and bring back, and one for each kind of state the restore cannot
// bring back, which it must refuse at start-up with the rule, by an exit
// (status 2) rather than a crash. A refused library is loaded only in the
// child process of the death test.
#include "library_state.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

constexpr int kRefused = 2;
constexpr char kRule[] = "The rule: a restored library keeps all its state in static objects";

// The library at `path`, loaded for the life of the object.
class Loaded {
 public:
  explicit Loaded(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) ADD_FAILURE() << dlerror();
  }
  ~Loaded() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  template <typename Function>
  Function* get(const char* name) const {
    return handle_ == nullptr ? nullptr : reinterpret_cast<Function*>(dlsym(handle_, name));
  }
  // An address inside the library, as the fuzz targets hand one to LibraryState.
  const void* inside() const {
    auto* entry = get<const void*()>("fixtureInside");
    return entry == nullptr ? nullptr : entry();
  }

 private:
  void* handle_;
};

// Loads the library and saves its state, in the child of a death test.
void loadAndSave(const std::string& path) {
  Loaded library(path);
  LibraryState state(library.inside());
}

TEST(LibraryStateTest, BringsPlainDataBackToLoadState) {
  Loaded library(KELVARA_FIXTURE_PLAIN_DATA);
  auto* change = library.get<void(int32_t)>("fixtureChange");
  auto* state = library.get<int64_t()>("fixtureState");
  ASSERT_NE(change, nullptr);
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state(), 11);  // as loaded: 7 in .data, 0 in .bss, 4 from the constructor

  const LibraryState saved(library.inside());
  EXPECT_GE(saved.bytes(), sizeof(int32_t) * 65 + sizeof(uint64_t));
  for (int32_t amount : {1, -3, 1000}) {
    change(amount);
    ASSERT_NE(state(), 11);
    saved.restore();
    EXPECT_EQ(state(), 11) << "after a change by " << amount;
  }
}

// The coverage build's profile runtime calls malloc and free for itself; only
// there are the C allocation functions allowed.
TEST(LibraryStateTest, AllowsTheProfileRuntimeItsAllocations) {
  Loaded library(KELVARA_FIXTURE_PROFILED);
  const LibraryState saved(library.inside());
  EXPECT_GT(saved.bytes(), 0u);
}

struct Refusal {
  const char* name;
  const char* path;
  const char* why;  // a part of the message that names the broken rule
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

class LibraryStateRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(LibraryStateRefusalTest, StopsAtStartUpNamingTheRule) {
  const Refusal& refusal = GetParam();
  EXPECT_EXIT(loadAndSave(refusal.path), ExitedWithCode(kRefused),
              AllOf(HasSubstr("refused: "), HasSubstr(refusal.why), HasSubstr(kRule)));
}

INSTANTIATE_TEST_SUITE_P(
    , LibraryStateRefusalTest,
    ::testing::Values(Refusal{"OperatorNew", KELVARA_FIXTURE_HEAP_NEW, "operator new"},
                      Refusal{"Malloc", KELVARA_FIXTURE_HEAP_MALLOC, "a C allocation function"},
                      // Through the standard library's code, or operator new where the
                      // compiler inlined it: heap memory either way.
                      Refusal{"StdString", KELVARA_FIXTURE_HEAP_STRING, "heap memory"},
                      Refusal{"FunctionLocalStatic", KELVARA_FIXTURE_LOCAL_STATIC,
                              "a function-local static built at first use"},
                      Refusal{"ThreadLocal", KELVARA_FIXTURE_THREAD_LOCAL, "thread-local storage"},
                      // Each thread-local variable by name: from the symbol table, exported
                      // or not, and from the dynamic symbols where the table is stripped;
                      // where no symbol names one, the refusal says so.
                      Refusal{"ThreadLocalNamed", KELVARA_FIXTURE_THREAD_LOCAL,
                              "  - fixture::perThread (_ZN7fixture9perThreadE)"},
                      Refusal{"ThreadLocalOfInternalLinkageNamed", KELVARA_FIXTURE_THREAD_LOCAL,
                              "  - (anonymous namespace)::hiddenPerThread"},
                      Refusal{"ThreadLocalNamedWithoutSymbolTable",
                              KELVARA_FIXTURE_THREAD_LOCAL_STRIPPED,
                              "  - fixture::perThread (_ZN7fixture9perThreadE)"},
                      Refusal{"ThreadLocalWithoutName", KELVARA_FIXTURE_THREAD_LOCAL_UNNAMED,
                              "thread-local storage (a PT_TLS segment): no symbol names its "
                              "variables"},
                      Refusal{"UnknownWritableSection", KELVARA_FIXTURE_UNKNOWN_SECTION,
                              "writable section of unknown contents, kelvara_extra_state"},
                      // Calls of the C library that keep state of their own, out of the
                      // library's sections: refused by the list of allowed imports, all of
                      // them in one message.
                      Refusal{"StatefulCLibraryFunction", KELVARA_FIXTURE_STATEFUL_CALL,
                              "  - rand: not on the list of imports that keep no state"},
                      Refusal{"EveryUnlistedImport", KELVARA_FIXTURE_STATEFUL_CALL,
                              "  - strtok: not on the list of imports that keep no state"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The sections and imports read are those of the file the library was loaded
// from; a file replaced on disk after the load (a rebuild while the target
// runs) would describe another library.
class LibraryStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        std::filesystem::path(::testing::TempDir()) / ("library_state_" + std::to_string(getpid()));
    std::filesystem::create_directories(directory_);
    path_ = (directory_ / "libcopied.so").string();
    std::filesystem::copy_file(KELVARA_FIXTURE_PLAIN_DATA, path_,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  // Puts another library in the loaded one's place, as a build does.
  void replaceFile() const {
    const std::string next = path_ + ".next";
    std::filesystem::copy_file(KELVARA_FIXTURE_HEAP_NEW, next,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(next, path_);
  }

  std::filesystem::path directory_;
  std::string path_;
};

TEST_F(LibraryStateFileTest, AcceptsTheFileItWasLoadedFrom) {
  Loaded library(path_);
  const LibraryState saved(library.inside());
  EXPECT_GT(saved.bytes(), 0u);
}

TEST_F(LibraryStateFileTest, StopsWhenTheFileWasReplacedAfterTheLoad) {
  EXPECT_EXIT(
      {
        Loaded library(path_);
        replaceFile();
        LibraryState saved(library.inside());
      },
      ExitedWithCode(kRefused), HasSubstr("not the library that was loaded"));
}

}  // namespace
