// Reader of binary parameter images held in memory: one record area, or a
// chain of blocks linked by address, each a 40-byte header followed by 10-byte
// records. The typed reads find a record by parameter id and rescale its value
// to the decimal exponent the caller keeps it in.
#pragma once

#include <cstdint>

#include "config/file_binary.h"

// Block header, 40 bytes little-endian, decoded from the image bytes (never
// overlaid on them). Offsets: 0 nextBlock (8 bytes), 8 reserved (8),
// 16 recordAreaLength (4), 20 headerU32 (4), 24 headerU16First (2),
// 26 headerU16Second (2), 28 reserved (12).
struct ParameterBlockHeader {
  static constexpr int32_t kSize = 40;

  uint64_t nextBlock;         // address of the next block of the chain; 0 in the last
  uint32_t recordAreaLength;  // bytes of records behind the header
  uint32_t headerU32;
  uint16_t headerU16First;
  uint16_t headerU16Second;

  static ParameterBlockHeader decode(const char* bytes);
};

// Record, 10 bytes little-endian, packed: 0 id (4), 4 kind (1), 5 exponent (1), 6 value (4).
// The physical value is value x 10^exponent.
struct ParameterRecord {
  static constexpr uint32_t kSize = 10;
  static constexpr uint8_t kMatchedKind = 1;  // records of any other kind are passed over

  uint32_t id;  // bits 16 to 23: instance byte
  uint8_t kind;
  int8_t exponent;
  int32_t value;

  static ParameterRecord decode(const char* bytes);
};

class FileBinaryParameter : public FileBinary {
 public:
  // Longest chain a search walks; a longer one (or a loop) ends it with BeyondCapacity.
  static constexpr uint32_t kMaxChainBlocks = 256;

  char* home;          // the first block; every search returns to it
  char* header;        // header bytes of the block held at the moment; null when unchained
  int32_t headerSize;  // offset of the first record: 40 chained, 0 unchained
  // Bytes of memory known to lie at home: the size given at construction, or
  // with size -1 the size the first block's header declares. A link into
  // [home, home + homeExtent) must keep its whole block inside that extent.
  int32_t homeExtent;

  // Opens the image at once. size -1 lets the first block's header give its size.
  //
  // What the reader trusts: the first block's memory up to the size given
  // (with -1, the 40 + record area length its header declares), and every
  // link (nextBlock) that points outside that extent as the address of a
  // block of the caller's own memory, whose header alone gives its size. A
  // link that points inside the extent is checked instead: its header and
  // records must end within the extent, else the search ends with
  // BeyondCapacity.
  FileBinaryParameter(char* firstBlock, int32_t size, bool chained);

  // Chained: 40 + the record area length of the block held at the moment
  // (0 when that does not fit in 32 bits or the buffer cannot hold the header);
  // unchained: the capacity.
  int32_t getLength() override;

  // Typed reads: status 0 = found, rescaled to `exponent` and stored through
  // out; any other status leaves *out untouched. All but readS32 go through
  // the virtual readS32 and keep the low bits the target type holds.
  virtual int32_t readU16(uint32_t id, int8_t exponent, uint16_t* out);
  virtual int32_t readS16(uint32_t id, int8_t exponent, int16_t* out);
  virtual int32_t readS32(uint32_t id, int8_t exponent, int32_t* out);
  virtual int32_t readU32(uint32_t id, int8_t exponent, uint32_t* out);
  virtual int32_t readU8(uint32_t id, int8_t exponent, uint8_t* out);
  virtual int32_t readS8(uint32_t id, int8_t exponent, int8_t* out);
  virtual int32_t readS64(uint32_t id, int8_t exponent, int64_t* out);
  virtual int32_t readBool(uint32_t id, int8_t exponent, bool* out);
  // The value in single precision times 10^exponent of the record.
  virtual int32_t readFloat(uint32_t id, float* out);

  // Fields of the header of the block held at the moment, zero-extended;
  // 0 in an unchained image.
  uint32_t getHeaderU32();
  uint32_t getHeaderU16First();
  uint32_t getHeaderU16Second();

  // value x 10^from expressed in units of 10^to: division truncates toward
  // zero; a product that leaves the 32-bit range saturates at INT32_MAX or INT32_MIN.
  static int32_t rescaleDecimal(int32_t value, int8_t fromExponent, int8_t toExponent);
  // value x 10^exponent, each step a single-precision product by 0.1f or 10.0f.
  static float decimalToFloat(int32_t value, int8_t exponent);

 private:
  int32_t search(uint32_t id, ParameterRecord* found);
  int32_t startBlock();
  int32_t enterNextBlock(uint32_t* blocksEntered);
  bool headerInside() const;
  bool linkFitsHomeExtent(uint64_t next) const;
};
