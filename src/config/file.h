// In-memory file buffer: a byte buffer owned by the caller, read and written
// through a current position. Never touches a disk, never copies or frees the
// bytes it is given.
#pragma once

#include <cstdint>

// Status codes of the file family, handed out as a 32-bit signed integer.
// 4 and 7 are not used.
enum class FileStatus : int32_t {
  Ok = 0,
  NotOpen = 1,         // a read on a buffer that is not open
  Refused = 2,         // a text operation on a closed buffer, or an insertion that does not fit
  NoBuffer = 3,        // opening without a buffer
  BeyondCapacity = 5,  // a seek outside the buffer (at or beyond the capacity, or negative)
  EndOfData = 6,  // a read reached the end of the content, or a text write the end of the buffer
  NotFound = 8,   // a parameter was not found
};

constexpr int32_t toStatus(FileStatus status) {
  return static_cast<int32_t>(status);
}

// Operations every file offers, in slot order. No data.
class IFile {
 public:
  virtual int32_t read(char* dst, uint32_t len) = 0;
  virtual int32_t seek(int32_t pos) = 0;
  virtual void rewind() = 0;
  virtual int32_t getSize() = 0;
  virtual int32_t getPosition() = 0;
  virtual int32_t open() = 0;
  virtual int32_t close() = 0;

 protected:
  // Files are never deleted through a base pointer.
  ~IFile() = default;
};

// The buffer with its position. Abstract: the concrete class says, through
// getLength(), how much of the buffer is content when it is opened.
//
// Text operations work on a zero-terminated text of `length` characters from
// index 0 (needs length < capacity); clear() establishes it.
class File : public IFile {
 public:
  char* data;        // the buffer, not owned; null = no buffer
  int32_t position;  // index of the next byte to read or write; never negative
  int32_t length;    // number of content bytes from the start of the buffer
  int32_t capacity;  // size of the buffer in bytes; negative = take the content length on opening
  int32_t state;     // 1 = open, 0 = closed

  File(char* buffer, int32_t size);

  // Copies up to len bytes from the position to dst. Never reads at or beyond
  // the capacity, even when the content length claims more.
  int32_t read(char* dst, uint32_t len) override;
  // BeyondCapacity for a position at or beyond the capacity or below 0.
  int32_t seek(int32_t pos) override;
  void rewind() override;
  int32_t getSize() override;
  int32_t getPosition() override;
  int32_t open() override;
  int32_t close() override;
  // Content length to take on opening.
  virtual int32_t getLength() = 0;

  // Holds another buffer and opens it; the buffer already held is kept as it is.
  int32_t attach(char* buffer, int32_t size);
  // Zero-fills the whole buffer and empties the text.
  int32_t clear();
  bool isAtEnd() const;
  bool isFull() const;

  // Writes s at the position, over what lies there; no terminator of its own.
  int32_t appendText(const char* s);
  // Inserts s at the position, moving the rest of the text (and its terminator) up.
  int32_t insertText(const char* s);
  // Removes n characters at the position (at most up to the end of the text).
  int32_t eraseText(uint32_t n);

 protected:
  ~File() = default;
};
