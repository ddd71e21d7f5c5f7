// Loads a parameter image built from the fuzz bytes into a model at load
// state through the registry walks (loadAll over a FileBinaryParameter or a
// FileBinaryParameterAry, collectMissing, updateAll), then sets the model up
// with the reference inverter (reset and configure, or only reset, so that
// the loaded fault ride-through settings stay in force: configure overwrites
// them) and runs a step program on it, checking every output
// (step_program.h). The reset overwrites much of what was loaded (ratings,
// nominal values, cos phi limits, the P(f) and P(U) characteristics), so a
// second image set may follow, loaded after the reset, before or after the
// configure command: its values reach the run steps. Record ids are mostly
// the model's own parameter ids, read from the registry at start-up, so that
// the values reach the characteristics, fault ride-through and the parameter
// set.
//
// The image is well formed: its blocks lie back to back in one buffer of
// exactly their size, each with the length of its records, linked by their
// real addresses (in order, to any block, loops included, or not at all).
// Malformed chains are the parameter-image target's subject.
//
// Output checks: as in the step target (both runs load the same images),
// except that the negative-sequence set-points may reach +-2^23 during fault
// ride-through: a loaded phase count can make the rated peak current
// negative, and the scale-down factor formed from it then wraps (an explicit
// 32-bit wrap, >> 8 afterwards). The current limit is checked only when no
// image carries the phase count or the reactive mode (see OutputRules), and
// the properties of the constructors' defaults not at all.
//
// Input layout (bytes past the end read as 0):
//   byte  shape: bits 0-1 number of blocks - 1; bit 2 the first block sized by
//         its own header (size -1) instead of the whole buffer; bits 3-5
//         (% 6) the number of unchained record areas added to a
//         FileBinaryParameterAry over the blocks (0: a plain
//         FileBinaryParameter; the set holds four files, itself and three
//         areas, and ignores the fourth and fifth area); bit 6 set up with
//         the reset command only; bit 7 a second image set follows
//   per block: byte link (below 0x80 the next block, none after the last;
//         0xFF none; else block (byte % blocks)), byte record count (% 25),
//         the records
//   per record area: byte record count (% 25), the records
//   a record: u16 id selector (below 0xC000 a model id; below 0xE000 a model
//         id with the instance byte (selector >> 8) & 3; else the next four
//         bytes), byte kind (below 0xF0: 1, else the byte itself), byte
//         exponent (below 0x80 the id's own, 0 for an id the model lacks;
//         else kExponents), value (byte below 0xE0: kValues, else the next
//         four bytes)
//   with bit 7: the second image set, laid out like the first from its shape
//         byte on (bit 6 of its shape: loaded after the configure command
//         instead of before it; bit 7 unused); it is loaded after the reset
//   then a step program (step_program.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "restored_model.h"
#include "step_program.h"

namespace {

constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kRecordSize = 10;
constexpr uint32_t kMaxRecords = 25;
constexpr uint32_t kMaxAreas = 5;

constexpr int8_t kExponents[] = {-3, -1, 0, 1, 2, -4, -9, 9};
constexpr int32_t kValues[] = {
    0,     1,     -1,     2,     3,      10,     100,   1000,  2300,      5000,      9000,  10000,
    32767, 32768, -32768, 65535, 100000, 200000, 50000, 50200, 49800,     110000,    90000, 70000,
    700,   255,   256,    -1000, 1150,   -3,     4000,  1840,  INT32_MAX, INT32_MIN, 30000};

// The model's non-zero parameter ids, in registration order.
std::vector<LibraryParameterId> modelIds;
// Parameter ids whose loaded values void the current-limit check, as the
// model declares them (read at start-up): the phase count (a negative one
// makes the circle's radius negative) and the reactive mode (one above 7
// stays applied for the first steps after a reset).
uint32_t phaseCountId = 0;
uint32_t reactiveModeId = 0;

void putU32(char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xffu);
}

void putU64(char* at, uint64_t v) {
  putU32(at, static_cast<uint32_t>(v));
  putU32(at + 4, static_cast<uint32_t>(v >> 32));
}

struct Record {
  uint32_t id;
  uint8_t kind;
  int8_t exponent;
  int32_t value;
};

Record readRecord(FuzzReader& in) {
  Record r{};
  const uint16_t selector = in.u16();
  int8_t ownExponent = 0;
  if (selector < 0xE000 && !modelIds.empty()) {
    const LibraryParameterId& model = modelIds[selector % modelIds.size()];
    r.id = model.id;
    ownExponent = model.exponent;
    if (selector >= 0xC000) r.id = (r.id & 0xff00ffffu) | (((selector >> 8) & 3u) << 16);
  } else {
    r.id = in.u32();
    for (const LibraryParameterId& model : modelIds) {
      if (model.id == r.id) {
        ownExponent = model.exponent;
        break;
      }
    }
  }
  const uint8_t kind = in.byte();
  r.kind = kind < 0xF0 ? 1 : kind;
  const uint8_t exponent = in.byte();
  r.exponent = exponent < 0x80 ? ownExponent : kExponents[exponent % sizeof kExponents];
  const uint8_t value = in.byte();
  r.value = value < 0xE0 ? kValues[value % (sizeof kValues / sizeof kValues[0])]
                         : static_cast<int32_t>(in.u32());
  return r;
}

void putRecord(char* at, const Record& r) {
  putU32(at, r.id);
  at[4] = static_cast<char>(r.kind);
  at[5] = static_cast<char>(r.exponent);
  putU32(at + 6, static_cast<uint32_t>(r.value));
}

std::vector<Record> readRecords(FuzzReader& in) {
  std::vector<Record> records(in.byte() % kMaxRecords);
  for (Record& r : records) r = readRecord(in);
  return records;
}

// A set of parameter images read from the fuzz bytes: a chain of blocks back
// to back in one buffer of exactly their size, and up to five record areas.
// The images point into the set's own buffers, so a set is built in place
// and never copied.
class ImageSet {
 public:
  // Reads the set's shape byte and its images; bits 6 and 7 of the shape byte
  // are left to the caller.
  explicit ImageSet(FuzzReader& in);
  ImageSet(const ImageSet&) = delete;
  ImageSet& operator=(const ImageSet&) = delete;

  uint8_t shape() const { return shape_; }

  // True when a record carries the phase count or the reactive mode, whose
  // loaded values void the current-limit check.
  bool voidsCurrentCircle() const { return voidsCircle_; }

  // Loads the set into the model; returns the registry walks' results.
  LibraryLoadResult loadInto(const ModelLibraryApi& model) const;

 private:
  void note(const std::vector<Record>& records) {
    for (const Record& r : records) {
      if (r.id == phaseCountId || r.id == reactiveModeId) voidsCircle_ = true;
    }
  }

  uint8_t shape_;
  bool voidsCircle_ = false;
  uint32_t areaCount_;
  std::vector<char> blocks_;
  std::vector<char> areas_[kMaxAreas];
  LibraryParameterImage images_[1 + kMaxAreas] = {};
};

ImageSet::ImageSet(FuzzReader& in) : shape_(in.byte()) {
  const uint32_t blockCount = 1u + (shape_ & 3u);
  const bool sizedByHeader = (shape_ & 4u) != 0;
  areaCount_ = ((shape_ >> 3) & 7u) % (kMaxAreas + 1);

  // The blocks back to back in one buffer of exactly their size.
  uint8_t links[4] = {};
  std::vector<Record> blockRecords[4];
  size_t offsets[5] = {};
  for (uint32_t b = 0; b < blockCount; ++b) {
    links[b] = in.byte();
    blockRecords[b] = readRecords(in);
    note(blockRecords[b]);
    offsets[b + 1] = offsets[b] + kHeaderSize + kRecordSize * blockRecords[b].size();
  }
  blocks_.assign(offsets[blockCount], 0);
  for (uint32_t b = 0; b < blockCount; ++b) {
    char* block = blocks_.data() + offsets[b];
    uint64_t next = 0;
    if (links[b] < 0x80) {
      if (b + 1 < blockCount) next = reinterpret_cast<uintptr_t>(blocks_.data() + offsets[b + 1]);
    } else if (links[b] != 0xFF) {
      next = reinterpret_cast<uintptr_t>(blocks_.data() + offsets[links[b] % blockCount]);
    }
    putU64(block, next);
    putU32(block + 16, static_cast<uint32_t>(kRecordSize * blockRecords[b].size()));
    for (size_t r = 0; r < blockRecords[b].size(); ++r) {
      putRecord(block + kHeaderSize + kRecordSize * r, blockRecords[b][r]);
    }
  }

  images_[0] = LibraryParameterImage{
      blocks_.data(), sizedByHeader ? -1 : static_cast<int32_t>(blocks_.size()), true};
  for (uint32_t a = 0; a < areaCount_; ++a) {
    const std::vector<Record> records = readRecords(in);
    note(records);
    // At least one byte, so that the area has memory of its own.
    areas_[a].assign(kRecordSize * records.size() + 1, 0);
    for (size_t r = 0; r < records.size(); ++r) {
      putRecord(areas_[a].data() + kRecordSize * r, records[r]);
    }
    images_[1 + a] =
        LibraryParameterImage{areas_[a].data(), static_cast<int32_t>(areas_[a].size() - 1), false};
  }
}

LibraryLoadResult ImageSet::loadInto(const ModelLibraryApi& model) const {
  return model.loadParameters(images_, 1 + areaCount_);
}

// A model at load state with the first set loaded, for each run of the step
// program, and the second set (if any) loaded after the set-up's reset or
// configure command; every load's results are checked (LoadChecker).
class RestoredModelsWithImages : public StepModels {
 public:
  RestoredModelsWithImages(const ImageSet& first, const ImageSet* late, SetUpStep lateAfter)
      : first_(first), late_(late), lateAfter_(lateAfter) {}

  const ModelLibraryApi& open() override {
    const ModelLibraryApi& api = model_.emplace().api();
    loads_.startRun(++runs_);
    record(api, first_.loadInto(api));
    return api;
  }
  void afterSetUpStep(const ModelLibraryApi& model, SetUpStep done) override {
    if (late_ != nullptr && done == lateAfter_) record(model, late_->loadInto(model));
  }
  void close() override { model_.reset(); }

 private:
  void record(const ModelLibraryApi& model, const LibraryLoadResult& loaded) {
    const Property broken = loads_.check(loaded, model.registeredObjects());
    if (broken != Property::None) {
      std::fprintf(stderr, "%s\n  run %d: load status %d, update status %d, %u missing\n",
                   propertyName(broken), runs_, loaded.loadStatus, loaded.updateStatus,
                   loaded.missing);
      trapOnProperty(broken);
    }
  }

  const ImageSet& first_;
  const ImageSet* late_;
  SetUpStep lateAfter_;
  std::optional<RestoredModel> model_;
  LoadChecker loads_;
  int32_t runs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RestoredModel model;
  modelIds.resize(model.api().parameterIds(nullptr, 0));
  model.api().parameterIds(modelIds.data(), static_cast<uint32_t>(modelIds.size()));
  phaseCountId = model.api().phaseCountId();
  reactiveModeId = model.api().reactiveModeId();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReader in(data, size);
  const ImageSet first(in);
  const bool resetOnly = (first.shape() & 0x40u) != 0;

  // A second set, loaded after the reset (which overwrites ratings, nominal
  // values, cos phi limits and much of the characteristics with defaults and
  // the reference specification), before or after the configure command: its
  // values reach the run steps.
  std::optional<ImageSet> late;
  if ((first.shape() & 0x80u) != 0) late.emplace(in);
  const bool afterConfigure = late && !resetOnly && (late->shape() & 0x40u) != 0;

  RestoredModelsWithImages models(first, late ? &*late : nullptr,
                                  afterConfigure ? SetUpStep::Configure : SetUpStep::Reset);
  const bool circle = !first.voidsCurrentCircle() && !(late && late->voidsCurrentCircle());
  const OutputRules rules{8388608, circle, false};
  const StepSetUp setUp = resetOnly ? StepSetUp::Reset : StepSetUp::ResetAndConfigure;
  StepViolation violation{};
  if (!runStepProgram(models, in, rules, setUp, &violation)) {
    trapOnViolation(violation);
  }
  return 0;
}
