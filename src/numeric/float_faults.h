#pragma once
// Floating faults without hardware traps. Code that must report an invalid operation, a division by zero or an
// overflow runs inside a FloatFaultScope (which clears the IEEE flags) and calls CheckFloatFaults() where the
// error must surface; underflow and inexact results never raise.
#include <stdexcept>
#include <string>

namespace numbra {

// The math error of the whole project; its message is one of the three texts below, or a routine's own.
class EMathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidOpMessage = "Invalid floating point operation";
inline constexpr const char* kZeroDivideMessage = "Floating point division by zero";
inline constexpr const char* kOverflowMessage = "Floating point overflow";

// Clears the invalid, division-by-zero and overflow flags on entry and restores the flags seen before it on exit
// (so nested scopes do not hide an outer fault).
class FloatFaultScope {
 public:
  FloatFaultScope();
  ~FloatFaultScope();
  FloatFaultScope(const FloatFaultScope&) = delete;
  FloatFaultScope& operator=(const FloatFaultScope&) = delete;

 private:
  int saved_;
};

// Throws EMathError when the invalid, division-by-zero or overflow flag is set, clearing the flags first.
// Invalid is reported before division by zero, and that before overflow.
void CheckFloatFaults();

// Clears the three flags without reporting (after a fault that was caught and turned into NaN).
void ClearFloatFaults();

// Runs f inside a scope and returns its value; an invalid operation, a division by zero or an overflow inside
// raises EMathError.
template <class F>
auto FaultChecked(F&& f) -> decltype(f()) {
  FloatFaultScope scope;
  auto value = f();
  CheckFloatFaults();
  return value;
}

// Runs f inside a scope and returns its value, or `fallback` when f raised a math error or left a fault flag set.
template <class F, class T>
auto OrOnFloatFault(F&& f, T fallback) -> decltype(f()) {
  FloatFaultScope scope;
  try {
    auto value = f();
    CheckFloatFaults();
    return value;
  } catch (const EMathError&) {
    ClearFloatFaults();
    return fallback;
  }
}

}  // namespace numbra
