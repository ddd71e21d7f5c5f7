// The in-memory file buffer: opening, reads, seeks and the text operations.
// Buffers are heap blocks of exactly their capacity, so that the sanitizer
// build catches any access outside them.
#include "config/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/file_binary.h"

namespace {

constexpr int32_t kOk = 0, kNotOpen = 1, kRefused = 2, kNoBuffer = 3, kBeyond = 5, kEnd = 6;

// A file whose content length is chosen freely, also beyond its capacity.
class FileWithLength : public File {
 public:
  FileWithLength(char* buffer, int32_t size, int32_t contentLength)
      : File(buffer, size), contentLength_(contentLength) {}
  int32_t getLength() override { return contentLength_; }

 private:
  int32_t contentLength_;
};

TEST(File, StatusCodes) {
  EXPECT_EQ(toStatus(FileStatus::Ok), 0);
  EXPECT_EQ(toStatus(FileStatus::NotOpen), 1);
  EXPECT_EQ(toStatus(FileStatus::Refused), 2);
  EXPECT_EQ(toStatus(FileStatus::NoBuffer), 3);
  EXPECT_EQ(toStatus(FileStatus::BeyondCapacity), 5);
  EXPECT_EQ(toStatus(FileStatus::EndOfData), 6);
  EXPECT_EQ(toStatus(FileStatus::NotFound), 8);
}

TEST(File, OpenTakesTheLengthAndFillsANegativeCapacity) {
  std::vector<char> bytes(12, 'a');
  const struct {
    int32_t size, length, capacity;
  } cases[] = {{12, 12, 12}, {5, 5, 5}, {0, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    FileBinary f(bytes.data(), c.size);
    EXPECT_EQ(f.state, 0) << "constructed closed";
    EXPECT_EQ(f.open(), kOk);
    EXPECT_EQ(f.state, 1);
    EXPECT_EQ(f.length, c.length) << c.size;
    EXPECT_EQ(f.getSize(), c.capacity) << c.size;
  }

  FileBinary none(nullptr, 4);
  EXPECT_EQ(none.open(), kNoBuffer);
  EXPECT_EQ(none.state, 0);
  char dst[1];
  EXPECT_EQ(none.read(dst, 1), kNotOpen);
}

TEST(File, ReadCopiesUpToTheEndOfTheContent) {
  std::vector<char> bytes{'0', '1', '2', '3', '4', '5', '6', '7'};
  FileBinary f(bytes.data(), 8);
  char dst[10] = {};
  EXPECT_EQ(f.read(dst, 1), kNotOpen);  // not opened yet
  ASSERT_EQ(f.open(), kOk);
  ASSERT_EQ(f.seek(4), kOk);
  // 10 wanted, 4 left: the 4 are copied, the position stops at the length.
  EXPECT_EQ(f.read(dst, 10), kEnd);
  EXPECT_EQ(std::string(dst, 4), "4567");
  EXPECT_EQ(f.getPosition(), 8);
  EXPECT_TRUE(f.isAtEnd());
  EXPECT_EQ(f.read(dst, 0), kOk);  // nothing wanted: fine even at the end
  f.rewind();
  EXPECT_EQ(f.read(dst, 3), kOk);
  EXPECT_EQ(std::string(dst, 3), "012");
  EXPECT_EQ(f.getPosition(), 3);
}

// A content length that claims more than the buffer holds must not lead the
// read past the buffer.
TEST(File, ReadStopsAtTheCapacityWhateverTheLengthClaims) {
  std::vector<char> bytes{'a', 'b', 'c', 'd'};
  FileWithLength f(bytes.data(), 4, 100);
  ASSERT_EQ(f.open(), kOk);
  char dst[20] = {};
  EXPECT_EQ(f.read(dst, 20), kEnd);
  EXPECT_EQ(std::string(dst), "abcd");
  EXPECT_EQ(f.getPosition(), 4);
}

TEST(File, SeekStaysInsideTheBuffer) {
  std::vector<char> bytes(10, 0);
  FileWithLength f(bytes.data(), 10, 3);
  ASSERT_EQ(f.open(), kOk);
  ASSERT_EQ(f.seek(2), kOk);
  const struct {
    int32_t pos, status, positionAfter;
  } cases[] = {
      {10, kBeyond, 2},         // the capacity itself
      {9, kOk, 9},              // last byte, beyond the content length
      {0, kOk, 0},              //
      {-1, kBeyond, 0},         // negative: refused, position unchanged
      {INT32_MIN, kBeyond, 0},  //
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.seek(c.pos), c.status) << c.pos;
    EXPECT_EQ(f.getPosition(), c.positionAfter) << c.pos;
  }
  EXPECT_FALSE(f.isFull());
  f.position = 10;
  EXPECT_TRUE(f.isFull());
  f.close();
  EXPECT_EQ(f.seek(4), kOk);  // works closed as well
}

TEST(File, AttachKeepsTheHeldBufferAndReopensAnother) {
  std::vector<char> first(8, 'x'), second(5, 'y');
  FileBinary f(first.data(), 8);
  ASSERT_EQ(f.open(), kOk);
  ASSERT_EQ(f.seek(6), kOk);
  EXPECT_EQ(f.attach(first.data(), 3), kOk);
  EXPECT_EQ(f.getPosition(), 6);  // same buffer: nothing changes
  EXPECT_EQ(f.getSize(), 8);

  EXPECT_EQ(f.attach(second.data(), -1), kOk);
  EXPECT_EQ(f.getPosition(), 0);
  EXPECT_EQ(f.getSize(), 0);  // FileBinary: a negative size becomes 0
  EXPECT_EQ(f.state, 1);

  EXPECT_EQ(f.attach(nullptr, 4), kNoBuffer);
  EXPECT_EQ(f.state, 0);
}

TEST(File, ClearNeedsAnOpenBuffer) {
  std::vector<char> bytes(6, 'q');
  FileBinary f(bytes.data(), 6);
  EXPECT_EQ(f.clear(), kRefused);
  EXPECT_EQ(std::string(bytes.data(), 6), "qqqqqq");  // nothing written
  ASSERT_EQ(f.open(), kOk);
  ASSERT_EQ(f.seek(3), kOk);
  EXPECT_EQ(f.clear(), kOk);
  EXPECT_EQ(bytes, std::vector<char>(6, 0));
  EXPECT_EQ(f.getPosition(), 0);
  EXPECT_EQ(f.length, 0);
}

// A cleared buffer of the given capacity holding `text`, position at its end.
class TextFile : public ::testing::Test {
 protected:
  void make(int32_t capacity, const char* text) {
    bytes.assign(static_cast<size_t>(capacity), 0);
    file = FileBinary(bytes.data(), capacity);
    ASSERT_EQ(file.open(), kOk);
    ASSERT_EQ(file.clear(), kOk);
    ASSERT_EQ(file.appendText(text), kOk);
  }
  // The text up to the first zero byte, or the whole buffer.
  std::string text() const {
    return std::string(bytes.data(), strnlen(bytes.data(), bytes.size()));
  }

  std::vector<char> bytes;
  FileBinary file{nullptr, 0};
};

TEST_F(TextFile, AppendWritesUntilTheBufferIsFull) {
  make(6, "abcde");
  EXPECT_EQ(file.length, 5);
  // One byte left, three characters: one is written.
  EXPECT_EQ(file.appendText("xyz"), kEnd);
  EXPECT_EQ(std::string(bytes.data(), 6), "abcdex");
  EXPECT_EQ(file.length, 6);
  EXPECT_EQ(file.getPosition(), 6);
  EXPECT_EQ(file.appendText(""), kOk);  // empty text at the end: nothing to do

  file.close();
  EXPECT_EQ(file.appendText("a"), kRefused);
  EXPECT_EQ(file.insertText("a"), kRefused);
  EXPECT_EQ(file.eraseText(1), kRefused);
}

// Writing over the middle of a text replaces characters; the length stays.
TEST_F(TextFile, AppendInsideTheTextOverwritesWithoutLengthening) {
  make(8, "abcdef");
  ASSERT_EQ(file.seek(1), kOk);
  EXPECT_EQ(file.appendText("XY"), kOk);
  EXPECT_EQ(text(), "aXYdef");
  EXPECT_EQ(file.length, 6);
  EXPECT_EQ(file.getPosition(), 3);
  // Running over the end lengthens to the last character written: 5 + 3.
  ASSERT_EQ(file.seek(5), kOk);
  EXPECT_EQ(file.appendText("123"), kOk);
  EXPECT_EQ(std::string(bytes.data(), 8), "aXYde123");
  EXPECT_EQ(file.length, 8);
  EXPECT_LE(file.length, file.getSize());
}

TEST_F(TextFile, InsertMovesTheRestUpWhenTextAndTerminatorFit) {
  // Text of length 6 plus 3 characters plus the terminator needs 10 bytes.
  const struct {
    int32_t capacity, position, status;
    const char* text;
    int32_t length, positionAfter;
  } cases[] = {
      {10, 2, kOk, "ab123cdef", 9, 5},
      {10, 0, kOk, "123abcdef", 9, 3},
      {10, 6, kOk, "abcdef123", 9, 9},
      {9, 2, kRefused, "abcdef", 6, 2},
  };
  for (const auto& c : cases) {
    make(c.capacity, "abcdef");
    ASSERT_EQ(file.seek(c.position), kOk);
    EXPECT_EQ(file.insertText("123"), c.status) << c.capacity << "@" << c.position;
    EXPECT_EQ(text(), c.text) << c.capacity << "@" << c.position;
    EXPECT_EQ(file.length, c.length);
    EXPECT_EQ(file.getPosition(), c.positionAfter);
  }
}

// Beyond the end of the text the insertion lands at the position; the text then
// reaches to the end of the insertion, which must leave room for a terminator.
TEST_F(TextFile, InsertBeyondTheTextCountsFromThePosition) {
  make(8, "ab");
  ASSERT_EQ(file.seek(5), kOk);
  EXPECT_EQ(file.insertText("xyz"), kRefused);  // 5 + 3 + 1 > 8
  EXPECT_EQ(file.length, 2);
  EXPECT_EQ(file.insertText("xy"), kOk);  // 5 + 2 + 1 = 8
  EXPECT_EQ(std::string(bytes.data(), 8), std::string("ab\0\0\0xy\0", 8));
  EXPECT_EQ(file.length, 7);
  EXPECT_EQ(file.getPosition(), 7);
}

TEST_F(TextFile, EraseCutsAtMostToTheEndOfTheText) {
  const struct {
    int32_t position;
    uint32_t n;
    const char* text;
    int32_t length;
  } cases[] = {
      {2, 100, "ab", 2},          // more than is left: cut to the position
      {1, 2, "adef", 4},          //
      {0, 6, "", 0},              //
      {2, 0, "abcdef", 6},        //
      {2, 0xffffffffu, "ab", 2},  // 2 + n wraps in 32 bits; still cut to the position
      {2, 0xfffffffeu, "ab", 2},  //
      {6, 3, "abcdef", 6},        // at the end: nothing to erase
      {8, 3, "abcdef", 6},        // beyond the end: nothing to erase
  };
  for (const auto& c : cases) {
    make(10, "abcdef");
    ASSERT_EQ(file.seek(c.position), kOk);
    EXPECT_EQ(file.eraseText(c.n), kOk) << c.position << "," << c.n;
    EXPECT_EQ(text(), c.text) << c.position << "," << c.n;
    EXPECT_EQ(file.length, c.length) << c.position << "," << c.n;
    EXPECT_EQ(file.getPosition(), c.position);
  }
}

// Without a zero byte behind the text the scan stops at the end of the buffer.
TEST(File, EraseWithoutTerminatorStaysInsideTheBuffer) {
  std::vector<char> bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  FileBinary f(bytes.data(), 8);
  ASSERT_EQ(f.open(), kOk);  // content length 8: all of the buffer, no terminator
  ASSERT_EQ(f.seek(2), kOk);
  EXPECT_EQ(f.eraseText(3), kOk);
  EXPECT_EQ(std::string(bytes.data(), 8), std::string("abfgh\0gh", 8));
  EXPECT_EQ(f.length, 5);

  ASSERT_EQ(f.seek(7), kOk);  // erasing nothing in a full buffer writes no terminator past it
  f.length = 8;
  EXPECT_EQ(f.eraseText(0), kOk);
  EXPECT_EQ(f.length, 8);
}

}  // namespace
