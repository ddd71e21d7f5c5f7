// Model objects live in static storage, where every field starts at zero.
// Tests build theirs the same way: over zeroed storage, so that a member its
// constructor leaves alone shows the zero static storage would give it. The
// object registers like any other, and leaves the registry when the holder
// goes out of scope: a test leaves the registry as it found it.
#pragma once

#include <cstring>
#include <new>

template <class T>
class FreshObject {
 public:
  FreshObject() {
    std::memset(bytes_, 0, sizeof bytes_);
    object_ = new (bytes_) T;
  }
  ~FreshObject() { object_->T::~T(); }  // exactly T: no virtual destructor
  FreshObject(const FreshObject&) = delete;
  FreshObject& operator=(const FreshObject&) = delete;

  T& operator*() const { return *object_; }

 private:
  alignas(T) unsigned char bytes_[sizeof(T)];
  T* object_;
};
