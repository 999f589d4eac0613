// Run-time errors: the failures that end a program with an exit code of 200
// and up, the mapping of C++ failures onto those codes, checked arithmetic
// for the places where a computation can fail, and the guarded run of a
// program body that turns every way out into an exit code.
//
// How C++ failures map onto the codes:
//
//   RunTimeError{code}                    code
//   std::out_of_range, std::length_error,
//   std::range_error                      201 Variable or Array Index Out of Range
//   std::bad_alloc (and its kinds)        203 Out of Memory
//   std::overflow_error                   205 Floating Point Overflow
//   std::underflow_error                  206 Floating Point Underflow
//   std::domain_error                     207 Invalid Floating Point Operation
//   any other exception                   255 (shown as an unexpected failure)
//
// Integer division by zero is undefined in C++ and is not left to the CPU's
// trap: code that divides by a value that may be 0 uses DivideInt/ModuloInt,
// which raise 200 (as does the one overflowing quotient, the most negative
// value divided by -1, which the CPU also traps). Real arithmetic does not
// trap either: DivideReal raises 200 for a zero divisor, CheckedReal raises
// 205 for an infinite and 207 for a NaN result. Underflow gives 0, as the
// coprocessor's masked underflow does, so 206 arises only from
// std::underflow_error. Stack overflow (202) and invalid pointer operations
// (204) have no C++ exception and are not caught.
#pragma once

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace ui {

inline constexpr int kDivisionByZero = 200;
inline constexpr int kRangeError = 201;
inline constexpr int kOutOfMemory = 203;
inline constexpr int kFloatingPointOverflow = 205;
inline constexpr int kFloatingPointUnderflow = 206;
inline constexpr int kInvalidFloatingPointOperation = 207;
// The code for a failure that has no run-time error of its own.
inline constexpr int kUnexpectedFailure = 255;

// A failure that the run-time system reports with its code.
struct RunTimeError : std::runtime_error {
  explicit RunTimeError(int errorCode);
  int code;
};

// The run-time error code for an exception (table above).
int RunTimeErrorCode(const std::exception& failure);

// Integer quotient and remainder, truncating towards zero.
template <typename T>
T DivideInt(T dividend, T divisor) {
  static_assert(std::is_integral_v<T>);
  if (divisor == 0) throw RunTimeError(kDivisionByZero);
  if constexpr (std::is_signed_v<T>) {
    if (dividend == std::numeric_limits<T>::min() && divisor == -1) throw RunTimeError(kDivisionByZero);
  }
  return static_cast<T>(dividend / divisor);
}

template <typename T>
T ModuloInt(T dividend, T divisor) {
  static_assert(std::is_integral_v<T>);
  if (divisor == 0) throw RunTimeError(kDivisionByZero);
  if constexpr (std::is_signed_v<T>) {
    if (dividend == std::numeric_limits<T>::min() && divisor == -1) throw RunTimeError(kDivisionByZero);
  }
  return static_cast<T>(dividend % divisor);
}

// A real result as the coprocessor would let it pass: infinite 205, NaN 207.
double CheckedReal(double value);
// a / b, with 200 for b = 0 and the result checked.
double DivideReal(double dividend, double divisor);

// What a guarded run ended with.
struct ProgramEnd {
  int code = 0;
  // Set for the failures without a run-time error of their own and for
  // failures of the exit handlers: a line for the developer, printed by main
  // after the terminal is given back.
  std::string diagnostic;
};

// Runs body and turns its end into an exit code: ProgramExit gives its code,
// host::Interrupted 128 + signal (1 without a signal), any other exception
// its run-time error code. The exit handlers then run once with that code
// visible, so the tutorial's handler shows the error box for 200 and up and
// restores the start-up screen. A failure inside a handler ends that handler
// only; the handlers after it still run.
ProgramEnd RunGuarded(const std::function<void()>& body);

}  // namespace ui
