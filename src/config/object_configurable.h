// Base of every configurable model object and of every configurable value.
#pragma once

#include <cstdint>

#include "config/object.h"

class FileBinaryParameter;

// Result of update(); combined over several objects the larger wins.
enum class UpdateStatus : int { Ok = 0, Corrected = 1, Invalid = 2 };

// How a configurable value takes part in loading and in the missing-parameter report.
enum class ParameterMode : int32_t { Mandatory = 0, Optional = 1, Internal = 2 };

// Entering the registry happens when this base is constructed, so the registry
// order is the construction order: an object first, then its members in
// declaration order. Leaving it happens when this base is destroyed, so no
// registry walk ever reaches a destroyed object. The model's objects are
// static and are destroyed only when the module is unloaded; objects are
// never deleted through this base, hence no virtual destructor.
class ObjectConfigurable : public Object<ObjectConfigurable, 1500> {
 public:
  ObjectConfigurable() { enter(); }
  // A copy is a new object and registers like any other; assignment keeps the
  // target's registry entry (the base holds no data).
  ObjectConfigurable(const ObjectConfigurable&) : Object() { enter(); }
  ObjectConfigurable& operator=(const ObjectConfigurable&) = default;

  // Virtual operations in slot order.
  virtual int load(FileBinaryParameter& file);  // 0 = ok, else the file's status
  virtual int update();                         // UpdateStatus as int
  virtual void reset();
  virtual uint32_t getMissingId();  // id of a mandatory value not loaded, else 0

 protected:
  // Leaves the registry.
  ~ObjectConfigurable();

 private:
  void enter();
  // Removes every entry of this object; the others close up in their order.
  void leave();
};
