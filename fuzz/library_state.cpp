#include "library_state.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* library, const char* what, const char* detail) {
  std::fprintf(stderr, "library state (%s): %s%s%s\n", library != nullptr ? library : "?", what,
               detail != nullptr ? ": " : "", detail != nullptr ? detail : "");
  std::abort();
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

// Copies that the address sanitizer must not check: the sections hold the
// poisoned red zones it puts between instrumented globals. Word by word
// through volatile pointers, so that the compiler makes no call to memcpy
// (which the sanitizer intercepts) of it.
__attribute__((no_sanitize("address", "coverage"))) void copyUnchecked(unsigned char* to,
                                                                       const unsigned char* from,
                                                                       size_t size) {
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
  const void* inside;
  uintptr_t base = 0;
  bool found = false;
  // Writable load segments and the part the dynamic linker makes read-only
  // after relocation, as load addresses.
  uintptr_t writable[4][2] = {};
  int writableCount = 0;
  uintptr_t relro[2] = {};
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
  }
  return 1;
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
  Segments segments{inside};
  dl_iterate_phdr(findSegments, &segments);
  if (!segments.found) fail(path, "no load segment holds the address", nullptr);

  // The section headers of the file say which writable bytes are which.
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) fail(path, "cannot open the file", std::strerror(errno));
  ElfW(Ehdr) header{};
  if (!readAt(file, 0, &header, sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum) {
    fail(path, "no ELF file with section headers", nullptr);
  }
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!readAt(file, static_cast<long>(header.e_shoff), sections.data(),
              sizeof(ElfW(Shdr)) * sections.size())) {
    fail(path, "cannot read the section headers", nullptr);
  }
  const ElfW(Shdr)& namesSection = sections[header.e_shstrndx];
  std::vector<char> names(namesSection.sh_size + 1, '\0');
  if (!readAt(file, static_cast<long>(namesSection.sh_offset), names.data(),
              namesSection.sh_size)) {
    fail(path, "cannot read the section names", nullptr);
  }
  std::fclose(file);

  for (const ElfW(Shdr) & section : sections) {
    if ((section.sh_flags & SHF_ALLOC) == 0 || (section.sh_flags & SHF_WRITE) == 0) continue;
    if (section.sh_name >= namesSection.sh_size)
      fail(path, "a section name is out of range", nullptr);
    const std::string name = names.data() + section.sh_name;
    if ((section.sh_flags & SHF_TLS) != 0) {
      fail(path, "thread-local state cannot be restored", name.c_str());
    }
    if (name == "__sancov_cntrs" && section.sh_size != 0) {
      edgeCounters_ = reinterpret_cast<unsigned char*>(segments.base + section.sh_addr);
      edgeCounterBytes_ = section.sh_size;
    }
    if (toolSection(name) || section.sh_size == 0) continue;
    if (!stateSection(name)) fail(path, "a writable section of unknown contents", name.c_str());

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
