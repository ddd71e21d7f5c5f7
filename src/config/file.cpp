#include "config/file.h"

#include <cstring>

namespace {

constexpr int32_t kOpen = 1;
constexpr int32_t kClosed = 0;

}  // namespace

File::File(char* buffer, int32_t size)
    : data(buffer), position(0), length(0), capacity(size), state(kClosed) {}

int32_t File::read(char* dst, uint32_t len) {
  if (state != kOpen) return toStatus(FileStatus::NotOpen);
  for (uint32_t i = 0; i < len; ++i) {
    // The content ends at the length; the buffer ends at the capacity even
    // when a header claims more content than the buffer holds.
    if (position >= length || position >= capacity) return toStatus(FileStatus::EndOfData);
    dst[i] = data[position];
    ++position;
  }
  return toStatus(FileStatus::Ok);
}

int32_t File::seek(int32_t pos) {
  // A negative position lies outside the buffer just as one past its end.
  if (pos < 0 || pos >= capacity) return toStatus(FileStatus::BeyondCapacity);
  position = pos;
  return toStatus(FileStatus::Ok);
}

void File::rewind() {
  position = 0;
}

int32_t File::getSize() {
  return capacity;
}

int32_t File::getPosition() {
  return position;
}

int32_t File::open() {
  if (data == nullptr) {
    state = kClosed;
    return toStatus(FileStatus::NoBuffer);
  }
  length = getLength();
  if (capacity < 0) capacity = length;
  state = kOpen;
  return toStatus(FileStatus::Ok);
}

int32_t File::close() {
  state = kClosed;
  return toStatus(FileStatus::Ok);
}

int32_t File::attach(char* buffer, int32_t size) {
  if (buffer == data) return toStatus(FileStatus::Ok);
  data = buffer;
  position = 0;
  length = 0;
  capacity = size;
  return open();
}

int32_t File::clear() {
  if (state != kOpen) return toStatus(FileStatus::Refused);
  if (capacity > 0) std::memset(data, 0, static_cast<size_t>(capacity));
  position = 0;
  length = 0;
  return toStatus(FileStatus::Ok);
}

bool File::isAtEnd() const {
  return position >= length;
}

bool File::isFull() const {
  return position >= capacity;
}

int32_t File::appendText(const char* s) {
  if (state != kOpen) return toStatus(FileStatus::Refused);
  if (s == nullptr) return toStatus(FileStatus::Ok);  // no text: nothing to write
  for (const char* c = s; *c != '\0'; ++c) {
    if (position >= capacity) return toStatus(FileStatus::EndOfData);
    data[position] = *c;
    ++position;
    // Writing over the text does not lengthen it; writing past its end does.
    if (position > length) length = position;
  }
  return toStatus(FileStatus::Ok);
}

int32_t File::insertText(const char* s) {
  if (state != kOpen) return toStatus(FileStatus::Refused);
  const uint64_t n = (s == nullptr) ? 0u : std::strlen(s);
  // The text ends at the length, or at the position when that lies beyond it.
  const int32_t end = (position > length) ? position : length;
  // The text, the insertion and the terminating zero must fit, in 64 bits so
  // that nothing wraps.
  if (capacity < 0 || static_cast<uint64_t>(end) + n + 1u > static_cast<uint64_t>(capacity)) {
    return toStatus(FileStatus::Refused);
  }
  const int32_t shift = static_cast<int32_t>(n);  // below the capacity, so it fits
  if (position <= length) {
    // Move the rest of the text and its terminator up, from the top down.
    for (int32_t i = length; i >= position; --i) data[i + shift] = data[i];
  }
  // Fits by the check above, so it writes all n characters.
  appendText(s);
  length = end + shift;
  return toStatus(FileStatus::Ok);
}

int32_t File::eraseText(uint32_t n) {
  if (state != kOpen) return toStatus(FileStatus::Refused);
  if (position >= length) return toStatus(FileStatus::Ok);  // nothing behind the position
  const uint32_t rest = static_cast<uint32_t>(length - position);
  if (n >= rest) n = rest;
  const int32_t cut = static_cast<int32_t>(n);  // at most the rest, so it fits
  // Pull the text behind the cut down to the position; the scan for the
  // terminating zero stops at the end of the buffer.
  int32_t dst = position;
  for (int32_t src = position + cut; src < capacity && data[src] != '\0'; ++src) {
    data[dst] = data[src];
    ++dst;
  }
  if (dst < capacity) data[dst] = '\0';
  length -= cut;
  return toStatus(FileStatus::Ok);
}
