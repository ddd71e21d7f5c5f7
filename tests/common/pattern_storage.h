// Construction over storage filled with a byte pattern: a member that its
// constructor leaves uninitialised then shows the pattern instead of the zero
// that static storage would have given it.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>

#include "fixedpoint/ramp_filter.h"

template <class T>
class PatternStorage {
 public:
  static constexpr unsigned char kPattern = 0xA5;

  PatternStorage() = default;
  PatternStorage(const PatternStorage&) = delete;
  PatternStorage& operator=(const PatternStorage&) = delete;
  ~PatternStorage() {
    if (object_ != nullptr) object_->T::~T();  // exactly T: no virtual destructor
  }

  // Default-initialisation (`new T`, not `new T()`): nothing is zeroed first.
  T& construct() {
    std::memset(bytes_, kPattern, sizeof bytes_);
    object_ = new (bytes_) T;
    return *object_;
  }

 private:
  alignas(T) unsigned char bytes_[sizeof(T)];
  T* object_ = nullptr;
};

// The six fields of a filter, to compare with the start state RampFilter{}.
inline auto rampFields(const RampFilter& f) {
  return std::make_tuple(f.linear, f.moving, f.scale, f.rate, f.targetQ30, f.outputQ30);
}
