// The shell words the wrapper shows for names: each stands for its bytes and
// prints as text.
#include "wrapper/text/quote.h"

#include <gtest/gtest.h>

#include "wrapper/text/quote_cases.h"

namespace zukira::wrapper {
namespace {

TEST(WrapperQuoting, ShellWordsStandForTheBytesAndArePrintable) {
  for (const test_cases::QuoteCase& c : test_cases::QuoteCases()) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ShellWord(c.bytes, c.charset), c.word);
    EXPECT_TRUE(IsPrintable(c.word, c.charset));
  }
}

}  // namespace
}  // namespace zukira::wrapper
