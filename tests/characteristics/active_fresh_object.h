// Model objects live in static storage, where every field starts at zero.
// Tests build theirs the same way: in a zeroed static buffer, one buffer per
// type and tag. Constructing registers the object like any other; nothing is
// ever destroyed.
#pragma once

#include <cstring>
#include <new>

template <class T, int Tag = 0>
T& freshObject() {
  alignas(T) static unsigned char storage[sizeof(T)];
  std::memset(storage, 0, sizeof storage);
  return *new (storage) T;
}
