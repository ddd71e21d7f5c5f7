// Stand-in for a configurable value inside the class shells below: only the
// `value` field that the control core reads and writes. Registers nothing.
#pragma once

template <class T>
struct ShellValue {
  T value{};
};
