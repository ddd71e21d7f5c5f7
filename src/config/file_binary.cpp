/*
 * Treats the whole buffer as content; a negative capacity gives none.
 */
#include "config/file_binary.h"

FileBinary::FileBinary(char* buffer, int32_t size) : File(buffer, size) {}

int32_t FileBinary::getLength() {
  return (capacity >= 0) ? capacity : 0;
}
