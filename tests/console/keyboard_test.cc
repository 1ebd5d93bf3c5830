/*
 * Feeds key strokes to a KeyboardHandler and checks what they leave behind: the pause, the break
 * request, the count of echo toggles and the queue of kept keys. A table puts each of its strokes
 * to a handler outside a pause and to one inside it; the later tests feed sequences, to pin what
 * adds up, what a take clears and in which order kept keys come out. The handler carries its state
 * from one stroke to the next, so each case starts with a new one.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zukira {
namespace {

using platform::KeyRole;
using platform::KeyStroke;

// Leaves the third member, the bytes as typed, unset; the test of TakeTypedKeys builds its strokes
// by hand for that reason.
KeyStroke Plain(std::string bytes) { return {KeyRole::kPlain, std::move(bytes)}; }
KeyStroke Role(KeyRole role) { return {role, {}}; }

struct HandlerCase {
  const char* name;
  bool paused_before;
  KeyStroke stroke;
  bool paused_after;
  // Expected from the first TakeBreakRequest after the stroke.
  bool break_request;
  int echo_toggles;
  // No value means that the stroke left no key, which is not the same as a kept key without bytes.
  std::optional<std::string> kept;
};

TEST(KeyboardHandlerTest, EachKeyInAndOutOfAPause) {
  // The one stroke in the table that both acts on the handler and stays as a key, in a pause too.
  const KeyStroke copy{KeyRole::kCtrlCopy, "\x10"};
  const std::vector<HandlerCase> cases = {
      {"STOP", false, Role(KeyRole::kStop), false, true, 0, std::nullopt},
      {"STOP in a pause", true, Role(KeyRole::kStop), false, true, 0,
       std::nullopt},
      {"signal", false, Role(KeyRole::kSignal), false, true, 0, std::nullopt},
      {"signal in a pause", true, Role(KeyRole::kSignal), false, true, 0,
       std::nullopt},
      {"CTRL+C", false, Role(KeyRole::kCtrlC), false, true, 0, std::nullopt},
      {"CTRL+C in a pause ends it without a break", true,
       Role(KeyRole::kCtrlC), false, false, 0, std::nullopt},
      {"CTRL+S", false, Role(KeyRole::kCtrlS), true, false, 0, std::nullopt},
      {"CTRL+S in a pause is ignored", true, Role(KeyRole::kCtrlS), true,
       false, 0, std::nullopt},
      {"CTRL+COPY", false, copy, false, false, 1, "\x10"},
      {"CTRL+COPY in a pause", true, copy, true, false, 1, "\x10"},
      {"other key", false, Plain("a"), false, false, 0, "a"},
      {"other key in a pause ends it and is swallowed", true, Plain("a"),
       false, false, 0, std::nullopt},
  };
  for (const HandlerCase& c : cases) {
    KeyboardHandler handler;
    if (c.paused_before) {
      // The pause is entered as a user would enter it. If that fails, the rest of the row would
      // prove nothing, hence the ASSERT.
      handler.Feed(Role(KeyRole::kCtrlS));
      ASSERT_TRUE(handler.paused()) << c.name;
    }
    handler.Feed(c.stroke);
    EXPECT_EQ(handler.paused(), c.paused_after) << c.name;
    EXPECT_EQ(handler.TakeBreakRequest(), c.break_request) << c.name;
    EXPECT_EQ(handler.TakeEchoToggles(), c.echo_toggles) << c.name;
    EXPECT_EQ(handler.TakeKey(), c.kept) << c.name;
    // A second take finds nothing, so a stroke keeps one key at most.
    EXPECT_EQ(handler.TakeKey(), std::nullopt) << c.name;
  }
}

TEST(KeyboardHandlerTest, RequestsAreClearedByTakingThem) {
  KeyboardHandler handler;
  handler.Feed(Role(KeyRole::kCtrlC));
  // Two strokes that ask for a break leave one request: it is a flag, while the echo toggles below
  // are counted.
  handler.Feed(Role(KeyRole::kStop));
  EXPECT_TRUE(handler.TakeBreakRequest());
  EXPECT_FALSE(handler.TakeBreakRequest());

  handler.Feed({KeyRole::kCtrlCopy, "\x10"});
  handler.Feed({KeyRole::kCtrlCopy, "\x10"});
  handler.Feed({KeyRole::kCtrlCopy, "\x10"});
  EXPECT_EQ(handler.TakeEchoToggles(), 3);
  EXPECT_EQ(handler.TakeEchoToggles(), 0);
}

// The kept keys go back as they were typed, in order; a key that the
// handler acted on does not, though CTRL+COPY is a key for the program too.
TEST(KeyboardHandlerTest, KeptKeysAreTakenAsTypedExceptThoseActedOn) {
  KeyboardHandler handler;
  handler.Feed({KeyRole::kPlain, "\x95\x5C", "\xE8\xA1\xA8"});  // 表, typed in UTF-8
  handler.Feed({KeyRole::kCtrlCopy, "\x10", "\x10"});
  handler.Feed({KeyRole::kCtrlS, {}, "\x13"});
  handler.Feed({KeyRole::kPlain, "y", "y"});  // ends the pause: swallowed
  handler.Feed({KeyRole::kPlain, "\x1b[A", "\x1b[A"});
  // The three are 表, CTRL+COPY and the arrow sequence; the typed text below has just the first and
  // the last, yet taking it empties the whole queue.
  EXPECT_EQ(handler.kept_keys(), 3u);
  EXPECT_EQ(handler.TakeTypedKeys(), "\xE8\xA1\xA8\x1b[A");
  EXPECT_EQ(handler.kept_keys(), 0u);
  handler.Feed({KeyRole::kPlain, "a", "a"});
  EXPECT_EQ(handler.TakeKey(), "a");
  // A key taken by TakeKey is gone from the typed bytes as well.
  EXPECT_EQ(handler.TakeTypedKeys(), "");
}

TEST(KeyboardHandlerTest, KeptKeysComeOutOldestFirstAndCanBeDropped) {
  KeyboardHandler handler;
  handler.Feed(Plain("a"));
  // Two bytes, but one key: the count below is 3 for six bytes, and TakeKey returns both bytes
  // together.
  handler.Feed(Plain("\x95\x5C"));
  handler.Feed(Plain("\x1b[A"));
  EXPECT_EQ(handler.kept_keys(), 3u);
  EXPECT_EQ(handler.TakeKey(), "a");
  EXPECT_EQ(handler.TakeKey(), "\x95\x5C");
  handler.DropKeys();
  EXPECT_EQ(handler.kept_keys(), 0u);
  EXPECT_EQ(handler.TakeKey(), std::nullopt);
}

TEST(KeyboardHandlerTest, APauseKeepsNoKeysUntilItEnds) {
  KeyboardHandler handler;
  handler.Feed(Plain("a"));
  handler.Feed(Role(KeyRole::kCtrlS));
  // A second CTRL+S does not end the pause; if it did, "b" would be kept and come out after "a".
  handler.Feed(Role(KeyRole::kCtrlS));
  handler.Feed(Plain("b"));  // ends the pause
  handler.Feed(Plain("c"));
  handler.Feed(Role(KeyRole::kCtrlS));
  handler.Feed(Role(KeyRole::kCtrlC));  // ends the second pause
  handler.Feed(Plain("d"));
  EXPECT_FALSE(handler.paused());
  // The CTRL+C was spent on ending the pause, so no break is left over from it.
  EXPECT_FALSE(handler.TakeBreakRequest());
  EXPECT_EQ(handler.TakeKey(), "a");
  EXPECT_EQ(handler.TakeKey(), "c");
  EXPECT_EQ(handler.TakeKey(), "d");
  EXPECT_EQ(handler.TakeKey(), std::nullopt);
}

}  // namespace
}  // namespace zukira
