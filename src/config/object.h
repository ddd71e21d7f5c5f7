// Module-wide registry of objects of class T, in construction order.
#pragma once

#include <cstdint>

// Object<T, N> has no data members and no virtual operations: its three static
// members are the registry. They are constant-initialised (zero), so static
// objects constructed in any translation unit before this header's users run
// their own initialisers are never wiped.
template <class T, int N>
class Object {
 public:
  static constexpr uint32_t capacity = static_cast<uint32_t>(N);

  static uint32_t objectCount;    // number of registered objects, at most N
  static uint8_t objectOverflow;  // 1 once an object was constructed while the registry was full
  static T* objects[N];           // registered objects; index = position in construction order

 protected:
  Object() = default;
};

template <class T, int N>
constinit uint32_t Object<T, N>::objectCount = 0;
template <class T, int N>
constinit uint8_t Object<T, N>::objectOverflow = 0;
template <class T, int N>
constinit T* Object<T, N>::objects[N] = {};
