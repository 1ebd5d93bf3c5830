// Sorts the bytes that arrive from the terminal into key strokes: CTRL+C,
// CTRL+\ (playing STOP), CTRL+S and CTRL+P (playing CTRL+COPY) get their
// roles; every other key is one UTF-8 character, kept as its CP932 bytes
// where it has them, or one escape sequence (ESC and the bytes that arrived
// with it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/key_stroke.h"

namespace zukira::platform {

inline constexpr char kKeyCtrlC = 0x03;
inline constexpr char kKeyCtrlP = 0x10;
inline constexpr char kKeyCtrlS = 0x13;
inline constexpr char kKeyCtrlBackslash = 0x1C;

// The terminal's answer to the cursor-position query, ESC [ row ; column R,
// found among the bytes read after the query: keys typed before the start
// (an arrow key is ESC [ A) may come ahead of it, and keys may follow it.
struct CursorAnswer {
  int row = 1;
  int column = 1;
  std::string keys;  // every byte that is not part of the answer, in order
};
// Nothing while no whole answer is there.
std::optional<CursorAnswer> TakeCursorAnswer(std::string_view bytes);
// Where the bytes end in what may be the beginning of that answer (ESC,
// ESC [, ESC [ row, ESC [ row ;, ESC [ row ; column), to be held until its
// rest arrives; npos when they do not.
std::size_t CursorAnswerBeginsAt(std::string_view bytes);

class TerminalKeyDecoder {
 public:
  explicit TerminalKeyDecoder(HostCharset charset) : charset_(charset) {}

  // The strokes in the bytes of one read. A character whose bytes are not
  // all there yet waits for the next read.
  std::vector<KeyStroke> Decode(std::string_view bytes);
  // Forgets a character that waits for its last bytes.
  void Reset() { pending_.clear(); }

 private:
  HostCharset charset_;
  std::string pending_;
};

}  // namespace zukira::platform
