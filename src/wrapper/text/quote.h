// Shell words for a dry run: a file name or a configured command shown as a
// command line that a shell reads back into exactly its bytes, and that
// reaches a terminal as printable text, never as control bytes. (Messages
// show texts with control pictures instead: visible.h.)
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace zukira::wrapper {

// Whether the text is printable characters of the host charset only (no
// control byte, C0 or C1, and nothing that is not valid in the charset).
bool IsPrintable(std::string_view text, const platform::HostCharset& charset);

// One shell word that stands for exactly these bytes and is itself printable:
// the text as it is when it holds nothing a shell would read ("memo.txt"),
// in single quotes when it is printable ('my memo.txt'), and otherwise as
// "$(printf '...')" with every other byte written as an octal escape. (The
// last form loses line feeds at the end, as command substitution does; the
// wrapper never offers such a name to a command.)
std::string ShellWord(std::string_view bytes, const platform::HostCharset& charset);

}  // namespace zukira::wrapper
