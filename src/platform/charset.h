// CP932 inside the program, the locale's charset outside it.
//
// The two conversions and the locale's charset are the host's converter:
// each host defines them in its own file (charset-posix.cc on POSIX, through
// the system's iconv with the charset name CP932, and a table that the build
// makes from it); there is no code table written by hand. The rest is pure: when a text cannot be converted its bytes are
// kept, so nothing is ever lost on the way in or out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace zukira::platform {

// The host's converter. Strict: nothing when the input is not valid in its
// charset or a character has no form in the other one.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// Whether the locale that the environment names (LC_ALL, LC_CTYPE, LANG) has
// the Shift-JIS charset. Where the name does not say (C, POSIX and a UTF-8
// locale are not Shift-JIS), the host's converter takes LC_CTYPE from the
// environment the first time this is asked.
bool EnvironmentIsShiftJis();

// The host side of the program. Texts that are plain ASCII are the same on
// both sides: they pass without a conversion, and without the locale.
class HostCharset {
 public:
  // Takes the charset of the locale already in force (LC_CTYPE); defined by
  // the host's converter.
  static HostCharset FromLocale();
  // The charset of the environment's locale, looked up when a text first
  // needs it (EnvironmentIsShiftJis).
  static HostCharset FromEnvironment() { return HostCharset(Kind::kEnvironment); }
  static HostCharset Utf8() { return HostCharset(Kind::kUtf8); }
  static HostCharset ShiftJis() { return HostCharset(Kind::kShiftJis); }

  bool is_shift_jis() const {
    return kind_ == Kind::kEnvironment ? EnvironmentIsShiftJis()
                                       : kind_ == Kind::kShiftJis;
  }

  // Command-line arguments, environment entries and directory names: converted
  // when valid and convertible, else kept byte for byte.
  std::string ToCp932(std::string_view host) const;
  // Path names and arguments handed to the host: converted where valid CP932,
  // else kept byte for byte.
  std::string FromCp932(std::string_view cp932) const;
  // One character put on the terminal (one or two CP932 bytes): control bytes
  // become visible pictures, and bytes that are not CP932 become one
  // replacement character per column.
  std::string RenderCharacter(std::string_view character) const;
  // A text written to the terminal outside the screen model (the reports,
  // the closing prompt, the built-in interpreter's output): a CR LF, or a CR
  // or LF alone, is one line end (CR LF, or the line end given for a
  // terminal that makes CR LF of a LF itself), TAB stays, and every other
  // character is put as RenderCharacter puts it. A lead byte takes the next
  // byte only when that can be its second byte, so no line end or control
  // byte is lost.
  std::string RenderText(std::string_view cp932,
                         std::string_view line_end = "\r\n") const;

  static bool IsShiftJisName(std::string_view codeset);
  static bool IsUtf8Name(std::string_view codeset);
  // The charset part of a locale's name: what stands after its '.', up to
  // an '@' ("UTF-8" of "ja_JP.UTF-8@x"); empty when the name has none.
  static std::string_view CodesetOfLocale(std::string_view locale);

 private:
  enum class Kind : unsigned char { kUtf8, kShiftJis, kEnvironment };
  explicit HostCharset(Kind kind) : kind_(kind) {}
  Kind kind_;
};

}  // namespace zukira::platform
