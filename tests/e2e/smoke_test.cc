// The two ways a user meets the program, in their simplest form.
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::BannerLine;
using test::RefusalHitAnyLine;
using test::StartRefusal;

// Runs the program with no arguments set, once through pipes and once on a pseudo-terminal, and
// expects its refusal and exit status 0.
TEST(Smoke, StartRefusalThroughPipes) {
  TempDir home;
  Options options;
  options.env = BaseEnv(home.path());
  options.stdin_bytes = 'x';
  Result result = RunPiped(options);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  // The whole output is compared, so even one extra byte fails.
  EXPECT_EQ(result.out, BannerLine() + StartRefusal());
  EXPECT_EQ(result.err, "");
}

TEST(Smoke, RefusalWaitsForAKeyOnTheTerminal) {
  TempDir home;
  Options options;
  options.env = BaseEnv(home.path());
  PtySession session(options);
  ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
  EXPECT_TRUE(session.WaitFor("起動してください"));
  // No key has been sent yet, so still running after this pause shows a real wait.
  session.Pause(300);
  EXPECT_TRUE(session.Running());
  session.Send("k");
  Result result = session.Wait();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  // Compared only after Wait, once the program has ended.
  EXPECT_TRUE(SameSettings(session.before(), session.Now()));
}

}  // namespace
}  // namespace zukira::e2e
