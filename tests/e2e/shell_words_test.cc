// The shell words that the Unix wrapper shows (wrapper/text/quote.h), read
// back by the system's sh: each gives exactly the bytes of its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/texts.h"
#include "wrapper/text/quote.h"
#include "wrapper/text/quote_cases.h"

namespace zukira::wrapper {
namespace {

using test::Hex;

TEST(WrapperQuoting, ShReadsEachShellWordBackIntoItsBytes) {
  for (const test_cases::QuoteCase& c : test_cases::QuoteCases()) {
    SCOPED_TRACE(c.label);
    std::string line = "printf %s " + c.word;
    FILE* shell = popen(line.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string got;
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, shell)) > 0;) got.append(buffer, n);
    EXPECT_EQ(pclose(shell), 0);
    EXPECT_EQ(Hex(got), Hex(c.bytes));
  }
}

}  // namespace
}  // namespace zukira::wrapper
