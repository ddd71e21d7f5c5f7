// One configurable value: current value, default, parameter id, decimal
// exponent, loaded flag and mode. The model reads and writes `value` directly.
#pragma once

#include <cstdint>

#include "config/object_configurable.h"

// Typed storage of a value and its default.
template <class T>
class DataTypeBase {
 public:
  T value{};
  T defaultValue{};
};

// T is unsigned char (flags, small selectors), int or unsigned int (numbers).
// The physical value is value x 10^exponent.
template <class T>
class DataType : public ObjectConfigurable, DataTypeBase<T> {
 public:
  using DataTypeBase<T>::value;
  using DataTypeBase<T>::defaultValue;

  uint32_t id = 0;      // key in a parameter file; 0 for internal values
  int8_t exponent = 0;  // decimal exponent: 0, -1 or -3 in the model
  int32_t loaded = 0;   // 1 after a successful load
  ParameterMode mode = ParameterMode::Internal;

  // Internal value with default 0; owners may write the real fields afterwards.
  DataType() = default;

  DataType(T defaultVal, uint32_t paramId, int8_t exp, ParameterMode paramMode)
      : id(paramId), exponent(exp), loaded(0), mode(paramMode) {
    value = defaultVal;
    defaultValue = defaultVal;
  }

  DataType(const DataType& other) : ObjectConfigurable(other), DataTypeBase<T>(other) {
    copyFields(other);
  }

  // Whole-value assignment: all six fields; the target keeps its registry entry.
  DataType& operator=(const DataType& other) {
    value = other.value;
    defaultValue = other.defaultValue;
    copyFields(other);
    return *this;
  }

  int load(FileBinaryParameter& file) override;

  void reset() override {
    value = defaultValue;
    loaded = 0;
  }

  uint32_t getMissingId() override {
    if (loaded == 1) return 0;
    if (mode != ParameterMode::Mandatory) return 0;
    return id;
  }

 private:
  void copyFields(const DataType& other) {
    id = other.id;
    exponent = other.exponent;
    loaded = other.loaded;
    mode = other.mode;
  }
};

// load() needs the parameter file's typed reads; it is instantiated once, in
// data_type.cpp, for the three value types of the model.
extern template class DataType<unsigned char>;
extern template class DataType<int>;
extern template class DataType<unsigned int>;
