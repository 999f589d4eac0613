#include "ui/runtime_error.h"

#include <cmath>
#include <new>

#include "host/host.h"
#include "ui/exit.h"

namespace ui {

RunTimeError::RunTimeError(int errorCode) : std::runtime_error(RunTimeErrorText(errorCode)), code(errorCode) {}

int RunTimeErrorCode(const std::exception& failure) {
  if (const auto* e = dynamic_cast<const RunTimeError*>(&failure)) return e->code;
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return kOutOfMemory;
  if (dynamic_cast<const std::out_of_range*>(&failure)) return kRangeError;
  if (dynamic_cast<const std::length_error*>(&failure)) return kRangeError;
  if (dynamic_cast<const std::range_error*>(&failure)) return kRangeError;
  if (dynamic_cast<const std::overflow_error*>(&failure)) return kFloatingPointOverflow;
  if (dynamic_cast<const std::underflow_error*>(&failure)) return kFloatingPointUnderflow;
  if (dynamic_cast<const std::domain_error*>(&failure)) return kInvalidFloatingPointOperation;
  return kUnexpectedFailure;
}

double CheckedReal(double value) {
  if (std::isnan(value)) throw RunTimeError(kInvalidFloatingPointOperation);
  if (std::isinf(value)) throw RunTimeError(kFloatingPointOverflow);
  return value;
}

double DivideReal(double dividend, double divisor) {
  if (divisor == 0.0) throw RunTimeError(kDivisionByZero);
  return CheckedReal(dividend / divisor);
}

namespace {

// Runs the exit-handler chain to its end. A handler takes itself off the
// chain before it runs, so one that fails is not tried again and each retry
// goes on with the handlers after it.
void RunHandlersToTheEnd(ProgramEnd& end) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    try {
      RunExitHandlers(end.code);
      return;
    } catch (const host::Interrupted&) {
      // The terminal is going away (or a test's keys ran out) while a handler
      // waited for a key: the code stays that of the program's end.
    } catch (const std::exception& e) {
      if (end.diagnostic.empty()) end.diagnostic = std::string("exit handler failed: ") + e.what();
    } catch (...) {
      if (end.diagnostic.empty()) end.diagnostic = "exit handler failed";
    }
  }
}

}  // namespace

ProgramEnd RunGuarded(const std::function<void()>& body) {
  ProgramEnd end;
  try {
    body();
  } catch (const ProgramExit& e) {
    end.code = e.code;
  } catch (const host::Interrupted& e) {
    end.code = e.signal != 0 ? 128 + e.signal : 1;
  } catch (const std::exception& e) {
    end.code = RunTimeErrorCode(e);
    if (end.code == kUnexpectedFailure) end.diagnostic = e.what();
  } catch (...) {
    end.code = kUnexpectedFailure;
    end.diagnostic = "unknown failure";
  }
  RunHandlersToTheEnd(end);
  return end;
}

}  // namespace ui
