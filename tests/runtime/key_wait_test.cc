// The key wait of the start refusal: an empty command tail makes the program
// print its refusal and wait for one key, then end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/program.h"
#include "runtime/key_wait.h"
#include "runtime/run.h"
#include "support/fake_dos.h"
#include "support/texts.h"

namespace zukira {
namespace {

using platform::FakeDos;
using platform::KeyRole;
using platform::KeyStroke;
using test::BannerLine;
using test::ClosingPrompt;
using test::Cp;
using test::Readable;
using test::StartRefusal;

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string RefusalOutput() { return BannerLine() + StartRefusal(); }

// A machine whose start is refused, so that it waits for a key once.
FakeDos RefusedStart() {
  FakeDos dos;
  dos.tail = "";
  return dos;
}

// Runs WaitKey alone on a set-up console. True when it returned, false when
// the run ended inside it.
bool WaitKeyReturns(Run& run) {
  try {
    WaitKey(run);
    return true;
  } catch (const platform::ProgramEnded& end) {
    EXPECT_EQ(end.code, 0);
    return false;
  }
}

// --- Keys from the keyboard ---------------------------------------------------

TEST(WaitKeyTest, NineteenTypedAheadAreThrownAwayAndTheWaitGoesOn) {
  FakeDos dos = RefusedStart();
  dos.TypeAhead(kAlphabet.substr(0, 19));
  dos.TypeDuringWait("z");
  EXPECT_EQ(RunProgram(dos), 0);
  EXPECT_EQ(dos.out, RefusalOutput()) << Readable(dos.out);
  EXPECT_EQ(dos.keyboard_waits, 1);
  EXPECT_FALSE(dos.stalled);
  EXPECT_EQ(dos.closing_prompts, 0);
}

// The keys past the twentieth stay in the keyboard buffer, and the end gives
// them back.
TEST(WaitKeyTest, TwentyTypedAheadEndTheWaitAtOnce) {
  for (std::size_t typed : {20u, 25u}) {
    FakeDos dos = RefusedStart();
    dos.TypeAhead(kAlphabet.substr(0, typed));
    EXPECT_EQ(RunProgram(dos), 0);
    EXPECT_EQ(dos.out, RefusalOutput()) << typed << " typed ahead";
    EXPECT_EQ(dos.keyboard_waits, 0) << typed << " typed ahead";
    EXPECT_FALSE(dos.stalled) << typed << " typed ahead";
    EXPECT_EQ(dos.given_back, kAlphabet.substr(20, typed - 20)) << typed << " typed ahead";
  }
}

TEST(WaitKeyTest, KeysPastTheTwentiethStayInTheBuffer) {
  FakeDos dos;
  dos.TypeAhead(kAlphabet.substr(0, 25));
  zukira::Run run(dos);
  run.con.SetUp();
  ASSERT_TRUE(WaitKeyReturns(run));
  EXPECT_EQ(dos.keyboard_waits, 0);
  std::string left;
  while (auto key = run.con.keyboard().TakeKey()) left += *key;
  EXPECT_EQ(left, "UVWXY");
}

TEST(WaitKeyTest, TwoByteKeyCountsAsOneKey) {
  FakeDos dos;
  dos.TypeAhead(kAlphabet.substr(0, 19));
  dos.TypeAhead(KeyStroke{KeyRole::kPlain, Cp(u8"表")});
  dos.TypeAhead("Z");
  zukira::Run run(dos);
  run.con.SetUp();
  ASSERT_TRUE(WaitKeyReturns(run));
  EXPECT_EQ(dos.keyboard_waits, 0);
  EXPECT_EQ(run.con.keyboard().TakeKey(), "Z");
}

TEST(WaitKeyTest, CtrlSDuringTheWaitIsNoKey) {
  // The key after CTRL+S ends the pause and is swallowed; the next one ends
  // the wait.
  FakeDos dos = RefusedStart();
  dos.TypeDuringWait(KeyStroke{KeyRole::kCtrlS, {}});
  dos.TypeDuringWait("x");
  dos.TypeDuringWait("y");
  EXPECT_EQ(RunProgram(dos), 0);
  EXPECT_EQ(dos.out, RefusalOutput()) << Readable(dos.out);
  EXPECT_FALSE(dos.stalled);
  EXPECT_EQ(dos.keyboard_waits, 3);
}

TEST(WaitKeyTest, KeyThatEndsAPauseDoesNotEndTheWait) {
  // Nothing comes after the key that ends the pause: the wait goes on until
  // the line hangs up, which breaks.
  FakeDos dos = RefusedStart();
  dos.TypeDuringWait(KeyStroke{KeyRole::kCtrlS, {}});
  dos.TypeDuringWait("x");
  EXPECT_EQ(RunProgram(dos), 0);
  EXPECT_TRUE(dos.stalled);
  EXPECT_TRUE(dos.out.starts_with(RefusalOutput() + "*Break*"))
      << Readable(dos.out);
}

TEST(WaitKeyTest, BreakIsHonouredWhileItWaits) {
  FakeDos dos = RefusedStart();
  dos.TypeAhead("ab");
  dos.TypeDuringWait(KeyStroke{KeyRole::kStop, {}});
  dos.TypeDuringWait("k");  // answers the closing prompt
  EXPECT_EQ(RunProgram(dos), 0);
  EXPECT_EQ(dos.out, RefusalOutput() + "*Break*" + ClosingPrompt())
      << Readable(dos.out);
  EXPECT_EQ(dos.closing_prompts, 1);
  EXPECT_FALSE(dos.stalled);
}

// A break key that the key poll itself reads (the break check before it
// found nothing new to read) is honoured at once, not after another key.
TEST(WaitKeyTest, BreakTakenByTheKeyPollEndsTheWaitAtOnce) {
  for (KeyRole role : {KeyRole::kCtrlC, KeyRole::kStop, KeyRole::kSignal}) {
    FakeDos dos = RefusedStart();
    dos.always_attention = false;
    dos.TypeDuringWait(KeyStroke{role, {}});
    dos.TypeDuringWait("k");  // answers the closing prompt
    EXPECT_EQ(RunProgram(dos), 0);
    EXPECT_FALSE(dos.stalled) << "slept with the break request taken";
    EXPECT_EQ(dos.out, RefusalOutput() + "*Break*" + ClosingPrompt())
        << Readable(dos.out);
  }
}

// Keys that arrive in one burst with the break are not the awaited key: the
// wait may end on the first of them, but the end of the program is a step,
// and its break check honours the break and drops the rest.
TEST(WaitKeyTest, KeysInOneBurstWithTheBreakDoNotEndTheRunQuietly) {
  FakeDos dos = RefusedStart();
  dos.always_attention = false;
  dos.TypeBurstDuringWait({KeyStroke{KeyRole::kCtrlC, {}}, KeyStroke{KeyRole::kPlain, "x"},
                           KeyStroke{KeyRole::kPlain, "y"}});
  dos.TypeDuringWait("k");  // answers the closing prompt
  EXPECT_EQ(RunProgram(dos), 0);
  EXPECT_FALSE(dos.stalled);
  EXPECT_EQ(dos.out, RefusalOutput() + "*Break*" + ClosingPrompt())
      << Readable(dos.out);
}

// --- Keys from a redirected standard input -----------------------------------

TEST(WaitKeyTest, RedirectedInputUsedUpEndsTheRunQuietly) {
  for (std::size_t bytes : {0u, 1u, 19u}) {
    for (bool screen : {true, false}) {
      FakeDos dos = RefusedStart();
      dos.stdin_console = false;
      dos.stdout_console = screen;
      dos.stdin_bytes = kAlphabet.substr(0, bytes);
      EXPECT_EQ(RunProgram(dos), 0);
      EXPECT_EQ(dos.out, RefusalOutput())
          << bytes << " bytes, " << (screen ? "screen" : "redirected");
      EXPECT_EQ(dos.closing_prompts, 0);
      EXPECT_EQ(dos.keyboard_waits, 0);
      EXPECT_FALSE(dos.stalled);
    }
  }
}

TEST(WaitKeyTest, RedirectedInputNeedsTwentyKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    bool returns;
  };
  const std::string table = Cp(u8"表");
  const std::vector<Case> cases = {
      {"19 bytes", kAlphabet.substr(0, 19), false},
      {"20 bytes", kAlphabet.substr(0, 20), true},
      {"18 bytes and a double-byte character: 19 keys",
       kAlphabet.substr(0, 18) + table, false},
      {"19 bytes and a double-byte character: 20 keys",
       kAlphabet.substr(0, 19) + table, true},
  };
  for (const Case& c : cases) {
    FakeDos dos;
    dos.stdin_console = false;
    dos.stdin_bytes = c.bytes;
    zukira::Run run(dos);
    run.con.SetUp();
    EXPECT_EQ(WaitKeyReturns(run), c.returns) << c.name;
    EXPECT_EQ(dos.out, "") << c.name;
  }
}

TEST(PollKeyTest, RedirectedInputGivesOneKeyPerCharacter) {
  FakeDos dos;
  dos.stdin_console = false;
  dos.stdin_bytes = Cp(u8"表aｱ") + "\x80" + "b";
  zukira::Run run(dos);
  run.con.SetUp();
  EXPECT_EQ(PollKey(run), Cp(u8"表"));
  EXPECT_EQ(PollKey(run), "a");
  EXPECT_EQ(PollKey(run), Cp(u8"ｱ"));
  EXPECT_EQ(PollKey(run), "\x80");
  EXPECT_EQ(PollKey(run), "b");
  EXPECT_THROW(PollKey(run), platform::ProgramEnded);
}

TEST(PollKeyTest, KeyboardGivesWhatTheHandlerKeptWithoutWaiting) {
  FakeDos dos;
  dos.TypeAhead(KeyStroke{KeyRole::kPlain, Cp(u8"表")});
  dos.TypeAhead(KeyStroke{KeyRole::kCtrlS, {}});
  dos.TypeAhead("a");  // ends the pause and is swallowed
  dos.TypeAhead(KeyStroke{KeyRole::kCtrlCopy, "\x10"});
  zukira::Run run(dos);
  run.con.SetUp();
  EXPECT_EQ(PollKey(run), Cp(u8"表"));
  EXPECT_EQ(PollKey(run), "\x10");
  EXPECT_EQ(PollKey(run), "");
  EXPECT_EQ(dos.keyboard_waits, 0);
}

}  // namespace
}  // namespace zukira
