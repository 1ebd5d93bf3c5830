// The step runner's break check: made before every step, and before each of
// the steps of the comment lines passed over a run at a time, which count and
// break as that many steps of their own would; a break ends the run where
// the step count names the steps begun before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/run.h"
#include "runtime/step.h"
#include "runtime/trap.h"
#include "support/fake_dos.h"
#include "support/texts.h"

namespace zukira {
namespace {

using platform::FakeDos;
using platform::KeyRole;
using platform::KeyStroke;
using test::Readable;

constexpr std::uint32_t kStepsBefore = 1000;

// How a run of steps ended: by a break or not, the step count then, and how
// often the keyboard was read.
struct Outcome {
  bool broke = false;
  std::uint32_t steps = 0;
  int reads = 0;
  std::string out;

  bool operator==(const Outcome&) const = default;
};

std::string Shown(const Outcome& o) {
  return std::string(o.broke ? "break" : "no break") + " at step " +
         std::to_string(o.steps) + " after " + std::to_string(o.reads) +
         " reads, output \"" + Readable(o.out) + "\"";
}

// Runs the steps on a set-up console, kStepsBefore steps already begun; set_up
// scripts the machine first. Standard output is redirected, so that the end
// after a break shows its report alone, without the closing prompt.
Outcome RunSteps(const std::function<void(FakeDos&)>& set_up,
                 const std::function<void(Run&)>& steps) {
  FakeDos dos;
  dos.stdout_console = false;
  zukira::Run run(dos);
  run.con.SetUp();
  ArmErrorTrap(run);
  run.steps = kStepsBefore;
  set_up(dos);
  int reads_before = dos.reads_of_keyboard;
  Outcome outcome;
  try {
    steps(run);
  } catch (const platform::ProgramEnded& end) {
    EXPECT_EQ(end.code, 0);
    outcome.broke = true;
  }
  outcome.steps = run.steps;
  outcome.reads = dos.reads_of_keyboard - reads_before;
  outcome.out = dos.out;
  return outcome;
}

// Four comment lines passed over, and the twelve empty steps they stand for.
void FourCommentLines(Run& run) { EmptySteps<3>(run, 4); }
void TwelveEmptySteps(Run& run) {
  for (int i = 0; i < 12; ++i) Step(run, [] {});
}

TEST(EmptyStepsTest, BreakTypedAheadLandsOnTheFirstOfTheSteps) {
  for (KeyRole role : {KeyRole::kStop, KeyRole::kCtrlC}) {
    SCOPED_TRACE(role == KeyRole::kStop ? "STOP" : "CTRL+C");
    auto set_up = [role](FakeDos& dos) {
      dos.always_attention = false;
      dos.Attention() = 1;  // the key raised the flag as it came
      dos.TypeAhead(KeyStroke{role, {}});
    };
    Outcome got = RunSteps(set_up, FourCommentLines);
    EXPECT_TRUE(got.broke) << Shown(got);
    EXPECT_EQ(got.steps, kStepsBefore) << Shown(got);
    EXPECT_EQ(got.out, "*Break*") << Shown(got);
    EXPECT_EQ(got, RunSteps(set_up, TwelveEmptySteps)) << Shown(got);
  }
}

TEST(EmptyStepsTest, BreakArrivingBeforeAnyOfTheStepsLandsOnThatStep) {
  // A hang-up at the nth read of the keyboard, every break check reading:
  // the break comes before the step of that check, which is not begun.
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE("break at the check of step " + std::to_string(n));
    auto set_up = [n](FakeDos& dos) {
      dos.fault = FakeDos::Fault{FakeDos::Op::kTerminal,
                                 dos.calls[FakeDos::Op::kTerminal] + n};
    };
    Outcome got = RunSteps(set_up, FourCommentLines);
    EXPECT_TRUE(got.broke) << Shown(got);
    EXPECT_EQ(got.steps, kStepsBefore + static_cast<std::uint32_t>(n - 1)) << Shown(got);
    EXPECT_EQ(got.reads, n) << Shown(got);
    EXPECT_EQ(got, RunSteps(set_up, TwelveEmptySteps)) << Shown(got);
  }
}

TEST(EmptyStepsTest, WithoutABreakEachStepIsCheckedAndCounted) {
  auto set_up = [](FakeDos&) {};
  Outcome got = RunSteps(set_up, FourCommentLines);
  EXPECT_FALSE(got.broke) << Shown(got);
  EXPECT_EQ(got.steps, kStepsBefore + 12) << Shown(got);
  EXPECT_EQ(got.reads, 12) << Shown(got);
  EXPECT_EQ(got, RunSteps(set_up, TwelveEmptySteps)) << Shown(got);
  // The flag down, no key there: no step reads the keyboard.
  auto quiet = [](FakeDos& dos) {
    dos.always_attention = false;
    dos.Attention() = 0;
  };
  Outcome calm = RunSteps(quiet, FourCommentLines);
  EXPECT_EQ(calm.steps, kStepsBefore + 12) << Shown(calm);
  EXPECT_EQ(calm.reads, 0) << Shown(calm);
}

}  // namespace
}  // namespace zukira
