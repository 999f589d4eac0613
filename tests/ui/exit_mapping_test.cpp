/*
 * Checks how failures turn into numeric codes and how a guarded program run ends. RunTimeErrorCode
 * maps exceptions to codes, while the checked arithmetic raises RunTimeError itself. RunGuarded
 * catches what its body throws, shows an error box for failures, runs the exit handlers and
 * returns a ProgramEnd with code and diagnostic. The handlers and the exit code are shared beyond
 * the fixture, so its TearDown resets them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/table.h"
#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/runtime_error.h"
#include "ui/screen.h"

using namespace ui;
using testing_support::ScreenFixture;

namespace {

// The library types overlap: at and resize throw kinds of logic_error, and overflow_error is a
// kind of runtime_error. Derived types must be told apart before their bases, or they would end as
// 255.
TEST(RunTimeErrorCode, FailuresMapOntoTheirCodes) {
  const struct {
    const char* what;
    std::function<void()> fail;
    int code;
    std::string Input() const { return testing_support::CaseFields(what); }
  } cases[] = {
      {"run-time error", [] { throw RunTimeError(204); }, 204},
      {"vector::at", [] { std::vector<int>(3).at(3); }, 201},
      {"string too long", [] { std::string().resize(std::string().max_size() + 1); }, 201},
      {"range_error", [] { throw std::range_error("r"); }, 201},
      {"bad_alloc", [] { throw std::bad_alloc(); }, 203},
      {"bad_array_new_length", [] { throw std::bad_array_new_length(); }, 203},
      {"overflow_error", [] { throw std::overflow_error("o"); }, 205},
      {"underflow_error", [] { throw std::underflow_error("u"); }, 206},
      {"domain_error", [] { throw std::domain_error("d"); }, 207},
      {"other runtime_error", [] { throw std::runtime_error("x"); }, 255},
      {"logic_error", [] { throw std::logic_error("x"); }, 255},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    try {
      c.fail();
      ADD_FAILURE() << c.what << " did not fail";
    } catch (const std::exception& e) {
      EXPECT_EQ(RunTimeErrorCode(e), c.code);
    }
  });
}

// Gives 0 when f raises nothing; exceptions other than RunTimeError pass through and fail the
// test.
int CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.code;
  }
  return 0;
}

TEST(CheckedArithmetic, FailuresRaiseTheirCodes) {
  // Division truncates toward zero and the remainder takes the dividend's sign: -3 * 2 + -1 = -7.
  EXPECT_EQ(DivideInt(-7, 2), -3);
  EXPECT_EQ(ModuloInt(-7, 2), -1);
  EXPECT_EQ(DivideInt<std::uint16_t>(65535, 16), 4095);
  EXPECT_EQ(CodeOf([] { DivideInt(7, 0); }), 200);
  EXPECT_EQ(CodeOf([] { ModuloInt(7L, 0L); }), 200);
  // The quotient 32768 does not fit a signed 16-bit integer, so it raises the same code as a zero
  // divisor.
  EXPECT_EQ(CodeOf([] { DivideInt<std::int16_t>(std::numeric_limits<std::int16_t>::min(), -1); }), 200);
  EXPECT_EQ(CodeOf([] { ModuloInt(std::numeric_limits<int>::min(), -1); }), 200);
  EXPECT_EQ(DivideInt<std::int16_t>(std::numeric_limits<std::int16_t>::min(), 1), -32768);

  EXPECT_DOUBLE_EQ(DivideReal(1.0, 4.0), 0.25);
  EXPECT_EQ(CheckedReal(1e-320), 1e-320);  // underflow passes, as the coprocessor lets it
  // Both quotients would be infinite in IEEE arithmetic, so the zero divisor has to be told apart
  // from the overflow at 1e616.
  EXPECT_EQ(CodeOf([] { DivideReal(1.0, 0.0); }), 200);
  EXPECT_EQ(CodeOf([] { DivideReal(1e308, 1e-308); }), 205);
  EXPECT_EQ(CodeOf([] { CheckedReal(-HUGE_VAL); }), 205);
  EXPECT_EQ(CodeOf([] { CheckedReal(std::sqrt(-1.0)); }), 207);
  EXPECT_NE(std::string(RunTimeError(205).what()).find("205 - Floating Point Overflow"), std::string::npos);
}

struct GuardedRun : ScreenFixture {
  void SetUp() override {
    Bind();
    InitScreen(Profile::Tutorial);
    SetColors(15, 1);
    ClearWindow();
  }
  void TearDown() override {
    RemoveExitHandler(RestoreScreenAtExit);
    SetExitCode(0);
  }
};

TEST_F(GuardedRun, IndexOutOfRangeEndsThroughTheErrorBox) {
  // No key: the run stops in the box's key wait with the box on the screen.
  const ProgramEnd end = RunGuarded([] { std::vector<int>(2).at(5); });
  // Running out of keys inside the box does not replace the code of the original failure.
  EXPECT_EQ(end.code, 201);
  EXPECT_TRUE(end.diagnostic.empty());
  const std::string text = "Run-time Error 201 - Variable or Array Index Out of Range";
  // The text has 57 characters, so it starts at column 2 + (78 - 57) / 2 = 12 and ends at column
  // 68.
  const int col = 2 + (78 - static_cast<int>(text.size())) / 2;
  EXPECT_EQ(Row(7, col, col + static_cast<int>(text.size()) - 1), text);
  EXPECT_NE(Row(8).find(" Hit Any Key "), std::string::npos);
  EXPECT_EQ(Attr(40, 7), 0x4F);
  EXPECT_FALSE(ExitHandlerInstalled(RestoreScreenAtExit));
}

TEST_F(GuardedRun, AfterTheBoxTheStartUpScreenComesBackAndOtherHandlersRun) {
  static int later_calls = 0;
  static int code_seen = 0;
  // The handlers capture nothing and report through statics, which would keep old counts if the
  // test were repeated in one process.
  later_calls = 0;
  // Taking the restoring handler out and putting it back places its installation after that of the
  // counter.
  RemoveExitHandler(RestoreScreenAtExit);
  InstallExitHandler([] {
    ++later_calls;
    code_seen = ExitCode();
  });
  InstallExitHandler(RestoreScreenAtExit);
  host.Keys({pc::key::kEnter});
  const ProgramEnd end = RunGuarded([] { throw std::bad_alloc(); });
  EXPECT_EQ(end.code, 203);
  EXPECT_EQ(host.KeysLeft(), 0u);  // the box waited for the key
  EXPECT_EQ(later_calls, 1);
  EXPECT_EQ(code_seen, 203);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(Attr(1, 7), StartupState().startAttribute);
  EXPECT_EQ(machine.VideoMode(), 3);
}

TEST_F(GuardedRun, NormalEndsShowNoBox) {
  // A signal gives 128 plus its number, here 128 + 15 = 143, while an interruption without one
  // gives 1.
  const struct {
    const char* what;
    std::function<void()> body;
    int code;
    std::string Input() const { return testing_support::CaseFields(what); }
  } cases[] = {
      {"returns", [] {}, 0},
      {"Halt(0)", [] { Halt(0); }, 0},
      {"Halt(3)", [] { Halt(3); }, 3},
      {"SIGTERM", [] { throw host::Interrupted("term", 15); }, 143},
      {"keys ran out", [] { throw host::Interrupted("keys"); }, 1},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    pc::Machine fresh(pc::Adapter::Ega);
    host::HeadlessHost script;
    ui::Bind(fresh, script);
    InitScreen(Profile::Tutorial);
    script.Keys({pc::key::kEnter});
    const ProgramEnd end = RunGuarded(c.body);
    EXPECT_EQ(end.code, c.code);
    EXPECT_EQ(script.KeysLeft(), 1u);  // no box waited for a key
    EXPECT_EQ(host::RowText(fresh, 0, 7), std::string(80, ' '));
    EXPECT_FALSE(ExitHandlerInstalled(RestoreScreenAtExit));
  });
}

TEST_F(GuardedRun, UnexpectedFailureHasItsOwnTextAndADiagnostic) {
  const ProgramEnd end = RunGuarded([] { throw std::runtime_error("lost the thread"); });
  EXPECT_EQ(end.code, 255);
  // The box names only the general failure; the exception's own text comes back in the diagnostic,
  // which stays empty for an index error.
  EXPECT_EQ(end.diagnostic, "lost the thread");
  EXPECT_NE(Row(7).find("Run-time Error 255 - Unexpected Failure of the Program"), std::string::npos);
}

TEST_F(GuardedRun, AFailingHandlerDoesNotStopTheOnesAfterIt) {
  static int later_calls = 0;
  later_calls = 0;
  RemoveExitHandler(RestoreScreenAtExit);
  InstallExitHandler([] { ++later_calls; });
  InstallExitHandler([] { throw std::logic_error("broken handler"); });
  const ProgramEnd end = RunGuarded([] { Halt(0); });
  // The handler's exception reaches only the diagnostic; the code given to Halt stands.
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(later_calls, 1);
  EXPECT_NE(end.diagnostic.find("broken handler"), std::string::npos);
}

}  // namespace
