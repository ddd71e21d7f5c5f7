#include "library_state.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// A library that cannot be restored stops the process with this exit status,
// before any input: an exit, not a signal, so that libFuzzer saves nothing as
// a crash.
constexpr int kRefusedStatus = 2;

[[noreturn]] void stop() {
  std::fflush(stderr);
  std::_Exit(kRefusedStatus);
}

[[noreturn]] void fail(const char* library, const char* what, const char* detail) {
  std::fprintf(stderr, "library state (%s): %s%s%s\n", library != nullptr ? library : "?", what,
               detail != nullptr ? ": " : "", detail != nullptr ? detail : "");
  stop();
}

// Refuses a library that breaks the rule the restore relies on, naming the rule.
[[noreturn]] void refuse(const char* library, const std::string& why) {
  std::fprintf(stderr,
               "library state (%s): refused: %s\n"
               "  The rule: a restored library keeps all its state in static objects, in its\n"
               "  .data and .bss: no heap, no function-local statics built at first use, no\n"
               "  thread-local storage (see the model's global objects,\n"
               "  src/control/model_objects.cpp), and it calls outside itself only what keeps\n"
               "  no state of its own (the allowed imports, fuzz/library_state.cpp).\n",
               library != nullptr ? library : "?", why.c_str());
  stop();
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Writable sections that hold no state of the library's code: the dynamic
// linker's tables (filled at load, read-only afterwards or re-resolved on
// demand), libFuzzer's edge counters and PC table (read and cleared by
// libFuzzer around every input), and the profile runtime's counters and
// records (collected over the whole run and written at exit).
bool toolSection(const std::string& name) {
  return name == ".init_array" || name == ".fini_array" || name == ".preinit_array" ||
         name == ".data.rel.ro" || name == ".dynamic" || name == ".got" || name == ".got.plt" ||
         name == ".tm_clone_table" || startsWith(name, "__sancov_") ||
         startsWith(name, "__llvm_prf_");
}

bool stateSection(const std::string& name) {
  return name == ".data" || name == ".bss";
}

// What the library may call, or read, outside itself: an allow-list of the
// imports the model library and the block module need today, each safe
// because it keeps no state of its own, or only state that is the process's
// and stays the same from one input to the next. Any other import is refused
// at start-up: a function of another library may keep state there (rand its
// seed, strtok its place in the string, setlocale the locale, mmap memory that
// outlives the input), out of sight of the restore, and a finding would then
// depend on the inputs run before it. A new need of the model is added here
// with its reason. Imports are told by name; the symbol versions do not
// matter (each name has one meaning in the C library and the C++ runtime).
//
// The block module gets the memory of a block (its per-block state) from the
// host through the table of the host's runtime, a plain function pointer that
// imports nothing: that memory is the host's, taken at the block's start and
// given back at its termination within one input, and fuzz_module_callbacks
// checks after every input that the host holds no more blocks of memory than
// before it.
const char* const kAllowedImports[] = {
    // The C library. strlen and strcmp read their arguments, memcpy and
    // memset write through them and nothing else (the compiler calls the two
    // for copies and zeroing; the address sanitizer's builds call its own
    // __asan_memcpy and __asan_memset instead).
    "strlen",
    "strcmp",
    "memcpy",
    "memset",
    // Writes into the caller's buffer. Reads the locale's decimal point: the
    // process's, and the same for every input, since no code of the process
    // changes it (setlocale is no allowed import).
    "snprintf",
    // Functions of their argument in the process's rounding mode, which no
    // code changes (fesetround is no allowed import). On a domain error they
    // set errno, which the model never reads.
    "sqrt",
    "sin",
    "cos",
    "trunc",
    // The C++ ABI. __cxa_atexit registers a global object's destructor while
    // the library loads, before its state is saved (a function-local static
    // would register one at its first use, but it needs __cxa_guard_acquire,
    // which is not allowed); __cxa_finalize runs them at the unload.
    "__cxa_atexit",
    "__cxa_finalize",
    // Ends the process (a call of a pure virtual function).
    "__cxa_pure_virtual",
    // Reads the type information, which is constant.
    "__dynamic_cast",
    // The vtables of the type information classes: constant data.
    "_ZTVN10__cxxabiv117__class_type_infoE",
    "_ZTVN10__cxxabiv120__si_class_type_infoE",
    "_ZTVN10__cxxabiv121__vmi_class_type_infoE",
    "_ZTVN10__cxxabiv120__function_type_infoE",
    // Exception unwinding through the library's frames, and the handler that
    // ends the process when an exception leaves a noexcept function (an
    // unoptimised build calls std::terminate from it). The model throws no
    // exception, so none of them runs while the targets run.
    "__gxx_personality_v0",
    "_Unwind_Resume",
    "__cxa_begin_catch",
    "_ZSt9terminatev",
    // The compiler's helper for 128-bit division: a function of its arguments.
    "__divti3",
    // Weak references of the C runtime's start files, called only at the
    // load and the unload, and only when a profiler (gprof) or the
    // transactional memory library is in the process; neither is.
    "__gmon_start__",
    "_ITM_registerTMCloneTable",
    "_ITM_deregisterTMCloneTable",
};

// The interfaces of the sanitizer and libFuzzer runtimes, allowed by prefix:
// these names are reserved to the implementation, the library calls them only
// from the checks and hooks the compiler inserts (-fsanitize=...), and their
// code is the runtime linked into the fuzz target itself. Their state is the
// tools': the address sanitizer's shadow memory and the stack frames it keeps
// for detecting use after return (__asan_stack_malloc_*, given back when the
// frame returns), the undefined-behaviour sanitizer's reports and its cache of
// checked dynamic types (emptied by restore()), libFuzzer's counters and
// comparison tables, which libFuzzer clears or reads around every input
// itself. The families are listed one by one rather than as every name that
// starts with two underscores.
const char* const kInstrumentationPrefixes[] = {"__asan_", "__ubsan_", "__sanitizer_cov_",
                                                "__sancov_"};

// Allowed only in a library of the coverage build (one with __llvm_prf_
// sections): the imports of clang's profile runtime, which is linked into each
// such library. It reads LLVM_PROFILE_FILE when the library loads and writes
// the counters to a file when the process exits, with memory from malloc and
// calloc, file locks and a mapping of the file; no code of the model calls it
// in between. The coverage build compiles the same sources as the fuzz build,
// whose libraries are checked without this list, so a call of any of these
// from the model is refused there.
const char* const kProfileRuntimeImports[] = {
    // Its buffers, and the mapping of the profile file it merges into.
    "malloc", "calloc", "free", "strdup", "mmap", "munmap", "madvise", "getpagesize",
    // The profile file, locked while it is written.
    "open", "fopen", "fdopen", "fclose", "fflush", "fileno", "fseek", "ftell", "ftruncate",
    "fwrite", "fcntl", "mkdir",
    // The file's name (%p, %h, %m in LLVM_PROFILE_FILE), and the parent's
    // death signal, held off while it writes (prctl).
    "getenv", "setenv", "getpid", "uname", "prctl", "strchr", "strrchr", "strncpy", "strtol",
    // Its error messages, and the stack protector it is built with.
    "stderr", "strerror", "__errno_location", "__fprintf_chk", "__snprintf_chk",
    "__stack_chk_fail"};

bool listed(const std::string& name, const char* const* list, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (name == list[i]) return true;
  }
  return false;
}

// `profiled`: the library holds the profile runtime of the coverage build.
bool allowedImport(const std::string& name, bool profiled) {
  if (listed(name, kAllowedImports, std::size(kAllowedImports))) return true;
  for (const char* prefix : kInstrumentationPrefixes) {
    if (startsWith(name, prefix)) return true;
  }
  return profiled && listed(name, kProfileRuntimeImports, std::size(kProfileRuntimeImports));
}

// Why an import that is not allowed breaks the rule. The kinds of state the
// rule names are told apart, for a message a developer recognises:
//  - heap memory: operator new and delete in all their forms, the C
//    allocation functions, and the members of the standard library's classes
//    (std::string, the containers, the streams), whose code lives in the
//    standard library and takes its memory from the heap there. A global that
//    owns heap memory is restored to a pointer at a block that may since have
//    been freed, and whatever it allocates per input outlives the input.
//  - guards of function-local statics: such an object is built at its first
//    use, during some input; the restore forgets it was built while the
//    destructor it registered stays registered, so it is built again on the
//    next input, once more per input.
//  - thread-local storage, which lies outside the library's sections: the
//    functions that reach it, and a thread-local variable of another library
//    (`threadLocal`: the import is a TLS symbol).
// Every other import is a function or object of another library whose state,
// if it keeps any, the restore cannot see.
std::string whyRefused(const std::string& name, bool threadLocal) {
  static const char* const kAllocators[] = {
      "malloc",         "calloc",   "realloc", "reallocarray", "free",   "aligned_alloc",
      "posix_memalign", "memalign", "valloc",  "pvalloc",      "strdup", "strndup"};
  const char* kind = nullptr;
  if (listed(name, kAllocators, std::size(kAllocators))) kind = "a C allocation function";
  if (startsWith(name, "_Znw") || startsWith(name, "_Zna")) kind = "operator new";
  if (startsWith(name, "_Zdl") || startsWith(name, "_Zda")) kind = "operator delete";
  static const char* const kStdClassMembers[] = {"_ZNSt", "_ZNKSt", "_ZNSs", "_ZNKSs",
                                                 "_ZNSo", "_ZNSi",  "_ZNSd"};
  for (const char* prefix : kStdClassMembers) {
    if (startsWith(name, prefix))
      kind = "a member of a standard library class, which uses the heap";
  }
  if (kind != nullptr) {
    return std::string("that is ") + kind + ": heap memory, which the restore cannot bring back";
  }
  if (name == "__cxa_guard_acquire" || name == "__cxa_guard_release" ||
      name == "__cxa_guard_abort") {
    return "a function-local static built at first use, which the restore would build again "
           "for every input";
  }
  if (name == "__tls_get_addr" || name == "__cxa_thread_atexit" ||
      name == "__cxa_thread_atexit_impl") {
    return "thread-local storage, which the restore cannot see";
  }
  if (threadLocal) {
    return "a thread-local variable of another library, which the restore cannot see";
  }
  return "not on the list of imports that keep no state of their own: a function of another "
         "library, whose state the restore cannot see or bring back";
}

std::string readable(const std::string& symbol) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
  if (demangled == nullptr) return symbol;
  std::string text = std::string(demangled) + " (" + symbol + ")";
  std::free(demangled);
  return text;
}

// The GNU build id in a run of ELF notes (from the loaded image or from the
// file), empty when there is none. Notes are aligned to 4 bytes, or to 8 in a
// segment or section aligned to 8.
std::string findBuildId(const unsigned char* notes, size_t size, size_t alignment) {
  const size_t align = alignment == 8 ? 8 : 4;
  auto padded = [align](size_t n) { return (n + align - 1) / align * align; };
  size_t at = 0;
  while (size - at >= sizeof(ElfW(Nhdr))) {
    ElfW(Nhdr) note{};
    std::memcpy(&note, notes + at, sizeof note);
    at += sizeof note;
    const size_t name = padded(note.n_namesz);
    const size_t desc = padded(note.n_descsz);
    if (name > size - at || desc > size - at - name) break;
    if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
        std::memcmp(notes + at, "GNU", 4) == 0 && note.n_descsz != 0) {
      return std::string(reinterpret_cast<const char*>(notes + at + name), note.n_descsz);
    }
    at += name + desc;
  }
  return std::string();
}

// Copies that the address sanitizer must not check: the sections hold the
// poisoned red zones it puts between instrumented globals. Word by word
// through volatile pointers, so that the compiler makes no call to memcpy
// (which the sanitizer intercepts) of it. (g++, which builds this file for
// the tests, has no coverage instrumentation to turn off.)
#if defined(__clang__)
#define KELVARA_UNCHECKED __attribute__((no_sanitize("address", "coverage")))
#else
#define KELVARA_UNCHECKED __attribute__((no_sanitize("address")))
#endif
KELVARA_UNCHECKED void copyUnchecked(unsigned char* to, const unsigned char* from, size_t size) {
  const size_t words = size / 8;
  auto* toWords = reinterpret_cast<volatile uint64_t*>(to);
  auto* fromWords = reinterpret_cast<const volatile uint64_t*>(from);
  for (size_t i = 0; i < words; ++i) toWords[i] = fromWords[i];
  volatile unsigned char* toBytes = to;
  const volatile unsigned char* fromBytes = from;
  for (size_t i = words * 8; i < size; ++i) toBytes[i] = fromBytes[i];
}

// The undefined-behaviour sanitizer's cache of verified (vtable, static type)
// pairs: an array of 64-bit hashes, 0 meaning an empty slot. The runtime
// defines and exports it, and instrumented code reads and compares its slots
// inline; its size is taken from the symbol, not assumed. Absent when no code
// of the process checks dynamic types.
struct TypeCheckCache {
  void* slots = nullptr;
  size_t bytes = 0;
};

TypeCheckCache findTypeCheckCache() {
  TypeCheckCache cache;
  void* slots = dlsym(RTLD_DEFAULT, "__ubsan_vptr_type_cache");
  if (slots == nullptr) return cache;
  Dl_info info{};
  void* entry = nullptr;  // the symbol's table entry
  if (dladdr1(slots, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) {
    fail(info.dli_fname, "the sanitizer's type cache has no symbol entry", nullptr);
  }
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  if (symbol->st_size == 0) fail(info.dli_fname, "the sanitizer's type cache has no size", nullptr);
  cache.slots = slots;
  cache.bytes = symbol->st_size;
  return cache;
}

void forgetCheckedTypes() {
  static const TypeCheckCache cache = findTypeCheckCache();
  if (cache.slots != nullptr) std::memset(cache.slots, 0, cache.bytes);
}

struct Segments {
  const void* inside = nullptr;
  uintptr_t base = 0;
  bool found = false;
  // Writable load segments and the part the dynamic linker makes read-only
  // after relocation, as load addresses.
  uintptr_t writable[4][2] = {};
  int writableCount = 0;
  uintptr_t relro[2] = {};
  bool threadLocal = false;  // a PT_TLS segment: thread-local storage
  std::string buildId;       // of the loaded image
};

int findSegments(dl_phdr_info* info, size_t, void* data) {
  auto* segments = static_cast<Segments*>(data);
  const auto inside = reinterpret_cast<uintptr_t>(segments->inside);
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + p.p_vaddr;
    if (p.p_type == PT_LOAD && inside >= start && inside < start + p.p_memsz) holds = true;
  }
  if (!holds) return 0;
  segments->found = true;
  segments->base = info->dlpi_addr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + p.p_vaddr;
    if (p.p_type == PT_LOAD && (p.p_flags & PF_W) != 0 && segments->writableCount < 4) {
      segments->writable[segments->writableCount][0] = start;
      segments->writable[segments->writableCount][1] = start + p.p_memsz;
      ++segments->writableCount;
    }
    if (p.p_type == PT_GNU_RELRO) {
      segments->relro[0] = start;
      segments->relro[1] = start + p.p_memsz;
    }
    if (p.p_type == PT_TLS) segments->threadLocal = true;
    if (p.p_type == PT_NOTE && segments->buildId.empty()) {
      segments->buildId =
          findBuildId(reinterpret_cast<const unsigned char*>(start), p.p_memsz, p.p_align);
    }
  }
  return 1;
}

// A symbol's type (STT_*): the low four bits of st_info, in 32-bit and 64-bit
// ELF alike.
unsigned symbolType(const ElfW(Sym) & symbol) {
  return ELF64_ST_TYPE(symbol.st_info);
}

bool readAt(std::FILE* file, long offset, void* to, size_t size) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(to, 1, size, file) == size;
}

}  // namespace

LibraryState::LibraryState(const void* inside) {
  Dl_info info{};
  if (dladdr(inside, &info) == 0 || info.dli_fname == nullptr) {
    fail(nullptr, "no loaded library holds the address", nullptr);
  }
  const char* path = info.dli_fname;
  Segments segments;
  segments.inside = inside;
  dl_iterate_phdr(findSegments, &segments);
  if (!segments.found) fail(path, "no load segment holds the address", nullptr);

  // The section headers of the file say which writable bytes are which, and
  // its dynamic symbols what the library imports.
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) fail(path, "cannot open the file", std::strerror(errno));
  long fileSize = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
  ElfW(Ehdr) header{};
  if (fileSize < 0 || !readAt(file, 0, &header, sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum) {
    fail(path, "no ELF file with section headers", nullptr);
  }
  const auto fileBytes = static_cast<size_t>(fileSize);
  auto fits = [fileBytes](size_t offset, size_t size) {
    return offset <= fileBytes && size <= fileBytes - offset;
  };
  if (!fits(header.e_shoff, sizeof(ElfW(Shdr)) * header.e_shnum)) {
    fail(path, "the section headers lie outside the file", nullptr);
  }
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!readAt(file, static_cast<long>(header.e_shoff), sections.data(),
              sizeof(ElfW(Shdr)) * sections.size())) {
    fail(path, "cannot read the section headers", nullptr);
  }
  // The bytes of a section of the file, with a 0 after them.
  auto contents = [&](const ElfW(Shdr) & section, const char* what) {
    if (section.sh_type == SHT_NOBITS || !fits(section.sh_offset, section.sh_size)) {
      fail(path, "a section lies outside the file", what);
    }
    std::vector<unsigned char> bytes(section.sh_size + 1, 0);
    if (!readAt(file, static_cast<long>(section.sh_offset), bytes.data(), section.sh_size)) {
      fail(path, "cannot read a section", what);
    }
    return bytes;
  };
  const ElfW(Shdr)& namesSection = sections[header.e_shstrndx];
  const std::vector<unsigned char> nameBytes = contents(namesSection, "the section names");
  const char* names = reinterpret_cast<const char*>(nameBytes.data());

  // The file must be the one the library was loaded from (not rebuilt or
  // replaced since): its build id is the loaded image's.
  std::string fileBuildId;
  for (const ElfW(Shdr) & section : sections) {
    if (section.sh_type != SHT_NOTE || !fileBuildId.empty()) continue;
    const std::vector<unsigned char> notes = contents(section, "notes");
    fileBuildId = findBuildId(notes.data(), section.sh_size, section.sh_addralign);
  }
  if (segments.buildId.empty()) fail(path, "the loaded library has no build id", nullptr);
  if (fileBuildId != segments.buildId) {
    fail(path,
         "the file is not the library that was loaded (another build id): it was replaced "
         "after the load",
         nullptr);
  }

  bool profiled = false;
  for (const ElfW(Shdr) & section : sections) {
    profiled = profiled || (section.sh_name < namesSection.sh_size &&
                            startsWith(names + section.sh_name, "__llvm_prf_"));
  }
  // Calls `use` with every named symbol of a symbol table section.
  auto forEachSymbol = [&](const ElfW(Shdr) & section, const char* what, auto use) {
    if (section.sh_link >= sections.size() || section.sh_entsize != sizeof(ElfW(Sym))) {
      fail(path, "a symbol table without its names", what);
    }
    const std::vector<unsigned char> symbolBytes = contents(section, what);
    const std::vector<unsigned char> symbolNames = contents(sections[section.sh_link], what);
    for (size_t at = 0; at + sizeof(ElfW(Sym)) <= section.sh_size; at += sizeof(ElfW(Sym))) {
      ElfW(Sym) symbol{};
      std::memcpy(&symbol, symbolBytes.data() + at, sizeof symbol);
      if (symbol.st_name == 0) continue;
      if (symbol.st_name >= sections[section.sh_link].sh_size) {
        fail(path, "a symbol name is out of range", what);
      }
      use(symbol, std::string(reinterpret_cast<const char*>(symbolNames.data()) + symbol.st_name));
    }
  };

  // The library's own thread-local variables, by name, for the refusal of
  // thread-local storage: the symbol table's (local ones included), or the
  // dynamic symbols' where the symbol table was stripped (exported ones only).
  // It reads the file, so every refusal that names them comes before the
  // file is closed.
  auto threadLocalVariables = [&]() {
    bool symbolTable = false;
    for (const ElfW(Shdr) & section : sections) {
      symbolTable = symbolTable || section.sh_type == SHT_SYMTAB;
    }
    std::string variables;
    for (const ElfW(Shdr) & section : sections) {
      if (section.sh_type != (symbolTable ? SHT_SYMTAB : SHT_DYNSYM)) continue;
      forEachSymbol(section, "symbols", [&](const ElfW(Sym) & symbol, const std::string& name) {
        if (symbolType(symbol) != STT_TLS || symbol.st_shndx == SHN_UNDEF) return;
        variables += "\n  - " + readable(name);
      });
    }
    if (variables.empty()) {
      return std::string(symbolTable ? ": no symbol names its variables"
                                     : ": no symbol names its variables (the symbol table is "
                                       "stripped, and none of them is exported)");
    }
    return ":" + variables;
  };

  if (segments.threadLocal) {
    refuse(path, "it has thread-local storage (a PT_TLS segment)" + threadLocalVariables());
  }
  for (const ElfW(Shdr) & section : sections) {
    if ((section.sh_flags & SHF_TLS) == 0) continue;
    if (section.sh_name >= namesSection.sh_size) {
      fail(path, "a section name is out of range", nullptr);
    }
    refuse(path, std::string("it has thread-local storage (section ") + (names + section.sh_name) +
                     ")" + threadLocalVariables());
  }
  // Every import that is not allowed, each with its reason, then one refusal.
  std::string refused;
  for (const ElfW(Shdr) & section : sections) {
    if (section.sh_type != SHT_DYNSYM) continue;
    forEachSymbol(
        section, "dynamic symbols", [&](const ElfW(Sym) & symbol, const std::string& name) {
          if (symbol.st_shndx != SHN_UNDEF || allowedImport(name, profiled)) return;
          refused +=
              "\n  - " + readable(name) + ": " + whyRefused(name, symbolType(symbol) == STT_TLS);
        });
  }
  std::fclose(file);
  if (!refused.empty()) refuse(path, "it imports what a restored library may not use:" + refused);

  for (const ElfW(Shdr) & section : sections) {
    if ((section.sh_flags & SHF_ALLOC) == 0 || (section.sh_flags & SHF_WRITE) == 0) continue;
    if (section.sh_name >= namesSection.sh_size)
      fail(path, "a section name is out of range", nullptr);
    const std::string name = names + section.sh_name;
    if (name == "__sancov_cntrs" && section.sh_size != 0) {
      edgeCounters_ = reinterpret_cast<unsigned char*>(segments.base + section.sh_addr);
      edgeCounterBytes_ = section.sh_size;
    }
    if (toolSection(name) || section.sh_size == 0) continue;
    if (!stateSection(name)) {
      refuse(path, "it has a writable section of unknown contents, " + name +
                       ", which the restore would not bring back");
    }

    const uintptr_t start = segments.base + section.sh_addr;
    const uintptr_t end = start + section.sh_size;
    bool writable = false;
    for (int i = 0; i < segments.writableCount; ++i) {
      writable = writable || (start >= segments.writable[i][0] && end <= segments.writable[i][1]);
    }
    if (!writable || (start < segments.relro[1] && end > segments.relro[0])) {
      fail(path, "a state section outside the writable memory", name.c_str());
    }
    if (start % 8 != 0) fail(path, "a state section not aligned to 8 bytes", name.c_str());
    ranges_.push_back(Range{reinterpret_cast<unsigned char*>(start), section.sh_size,
                            (saved_.size() + 7) / 8 * 8});
    saved_.resize(ranges_.back().offset + section.sh_size);
  }
  if (ranges_.empty()) fail(path, "no .data or .bss", nullptr);
  for (const Range& range : ranges_)
    copyUnchecked(saved_.data() + range.offset, range.address, range.size);
  // The input that follows the load starts with an empty cache like every
  // input after a restore.
  forgetCheckedTypes();
}

std::vector<unsigned char> LibraryState::edgeCounts() const {
  std::vector<unsigned char> counts(edgeCounterBytes_);
  copyUnchecked(counts.data(), edgeCounters_, edgeCounterBytes_);
  return counts;
}

void LibraryState::clearEdgeCounts() const {
  const std::vector<unsigned char> zeros(edgeCounterBytes_, 0);
  copyUnchecked(edgeCounters_, zeros.data(), edgeCounterBytes_);
}

void LibraryState::restore() const {
  for (const Range& range : ranges_)
    copyUnchecked(range.address, saved_.data() + range.offset, range.size);
  forgetCheckedTypes();
}
