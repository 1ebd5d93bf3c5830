/*
 * Turns raw terminal bytes into key strokes, and picks the cursor-position answer out of the same
 * kind of input. The two searches for that answer keep no state and look only at the bytes they
 * are given. The decoder walks its input once, front to back; the one thing it carries from read
 * to read is a character cut short, which is put in front of the next bytes.
 */
#include "platform/terminal_keys.h"

#include <algorithm>

#include "platform/shift_jis.h"
#include "platform/utf8.h"

namespace zukira::platform {
namespace {

constexpr char kEscape = 0x1B;

// Reads the digits of a number at bytes[i]; nothing when there are none.
std::optional<int> Number(std::string_view bytes, std::size_t& i) {
  std::size_t start = i;
  int value = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
    // Growth stops at five digits, so a long run such as 123456 yields 12345 and cannot overflow,
    // while i still passes every digit.
    if (value < 10000) value = value * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i == start) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CursorAnswer> TakeCursorAnswer(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    std::optional<int> row = Number(bytes, i);
    // An ESC [ that starts something else, such as the arrow key in ESC [ A ESC [ 5 ; 10 R, is
    // passed over and stays in keys; the search goes on at the next one.
    if (!row || i >= bytes.size() || bytes[i] != ';') continue;
    ++i;
    std::optional<int> column = Number(bytes, i);
    if (!column || i >= bytes.size() || bytes[i] != 'R') continue;
    CursorAnswer answer;
    answer.row = *row;
    answer.column = *column;
    answer.keys = std::string(bytes.substr(0, at));
    answer.keys.append(bytes.substr(i + 1));
    return answer;
  }
  return std::nullopt;
}

std::size_t CursorAnswerBeginsAt(std::string_view bytes) {
  std::size_t at = bytes.rfind(kEscape);
  if (at == std::string_view::npos) return at;
  // ESC, "[", digits, ";", digits: each a beginning, with nothing after it.
  std::size_t i = at + 1;
  if (i == bytes.size()) return at;
  if (bytes[i++] != '[') return std::string_view::npos;
  for (int number = 0; number < 2; ++number) {
    std::size_t digits = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    // Tested before the digits are, since ESC [ and ESC [ 5 ; are beginnings with no digit yet. A
    // finished answer gives npos: the R after its second number fails the next test.
    if (i == bytes.size()) return at;
    if (i == digits || number == 1 || bytes[i++] != ';') return std::string_view::npos;
  }
  return std::string_view::npos;
}

std::vector<KeyStroke> TerminalKeyDecoder::Decode(std::string_view bytes) {
  std::string input = pending_;
  input.append(bytes);
  pending_.clear();
  std::vector<KeyStroke> strokes;
  std::size_t i = 0;
  while (i < input.size()) {
    char c = input[i];
    auto b = static_cast<unsigned char>(c);
    switch (c) {
      case kKeyCtrlC: strokes.push_back({KeyRole::kCtrlC, {}, {c}}); ++i; continue;
      case kKeyCtrlBackslash: strokes.push_back({KeyRole::kStop, {}, {c}}); ++i; continue;
      case kKeyCtrlS: strokes.push_back({KeyRole::kCtrlS, {}, {c}}); ++i; continue;
      case kKeyCtrlP: strokes.push_back({KeyRole::kCtrlCopy, {c}, {c}}); ++i; continue;
      default: break;
    }
    if (c == kEscape) {
      // The sequence runs to the next ESC or control byte of this read.
      std::size_t j = i + 1;
      while (j < input.size() && input[j] != kEscape &&
             static_cast<unsigned char>(input[j]) >= 0x20) {
        ++j;
      }
      std::string sequence = input.substr(i, j - i);
      strokes.push_back({KeyRole::kPlain, sequence, sequence});
      i = j;
      continue;
    }
    std::size_t length = 1;
    if (charset_.is_shift_jis()) {
      if (IsLeadByte(b)) length = 2;
    } else {
      length = utf8::SequenceLength(b);
    }
    if (length > 1 && i + length > input.size()) {
      // With E3 81 at the end of a read, the three-byte UTF-8 character waits in pending_. With E3
      // 41 the second byte is no continuation, so E3 becomes a key by itself and 41 the next. A
      // Shift_JIS lead byte that comes last always waits.
      bool complete_so_far = true;
      for (std::size_t k = i + 1; k < input.size(); ++k) {
        if (!charset_.is_shift_jis() && !utf8::IsContinuation(input[k])) {
          complete_so_far = false;
        }
      }
      if (complete_so_far) {
        pending_ = input.substr(i);
        break;
      }
    }
    if (!charset_.is_shift_jis()) {
      // A whole character is one key; a byte that begins none, or a
      // character cut short, is a key by itself.
      std::string_view rest = std::string_view(input).substr(i);
      length = std::max<std::size_t>(1, utf8::Decode(rest, utf8::Strictness::kShape).length);
    }
    std::string typed = input.substr(i, length);
    strokes.push_back({KeyRole::kPlain, charset_.ToCp932(typed), typed});
    i += length;
  }
  return strokes;
}

}  // namespace zukira::platform
