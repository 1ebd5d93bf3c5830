#include "wrapper/edit_text.h"

#include <map>
#include <vector>

#include "platform/charset.h"

namespace zukira::wrapper {
namespace {

// The lines of a text as an editor counts them, without their line ends: a
// CR LF, a CR or a LF ends one. The last piece is what follows the last line
// end, empty when the text ends with one; joined again by one line end, the
// pieces give the text back with its line ends made one kind. (Neither CR
// nor LF is ever the second byte of a CP932 character.)
std::vector<std::string_view> EditorLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the character that begins the text, read as UTF-8: its first
// byte and the continuation bytes after it, four bytes at most.
std::size_t CharacterSize(std::string_view text) {
  std::size_t size = 1;
  while (size < text.size() && size < 4 && IsContinuation(text[size])) ++size;
  return size;
}

// Whether a character so cut is one UTF-8 sequence: as many bytes as its
// first byte asks for.
bool IsUtf8Sequence(std::string_view character) {
  auto first = static_cast<unsigned char>(character[0]);
  std::size_t wanted = first < 0x80   ? 1
                       : first < 0xC2 ? 0
                       : first < 0xE0 ? 2
                       : first < 0xF0 ? 3
                       : first < 0xF5 ? 4
                                      : 0;
  return wanted == character.size();
}

}  // namespace

EditableCopy ToEditable(std::string_view cp932) {
  // UTF-8 outside ASCII is taken for what it is, though much of it would
  // pass for CP932 (a katakana in UTF-8 is three CP932 characters).
  bool ascii = true;
  bool utf8 = true;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t size = CharacterSize(cp932.substr(i));
    ascii = ascii && static_cast<unsigned char>(cp932[i]) < 0x80;
    utf8 = utf8 && IsUtf8Sequence(cp932.substr(i, size));
    i += size;
  }
  if (utf8 && !ascii) return {FileText::kUtf8, {}};

  EditableCopy copy;
  bool first = true;
  for (std::string_view line : EditorLines(cp932)) {
    std::optional<std::string> text = platform::Cp932ToUtf8(line);
    if (!text) return {FileText::kNotCp932, {}};
    if (!first) copy.utf8 += '\n';
    copy.utf8 += *text;
    first = false;
  }
  return copy;
}

BackToCp932 FromEditable(std::string_view utf8, std::string_view original) {
  // The text of each line of the file, and the bytes that the file held for
  // it (the first line with that text).
  std::map<std::string, std::string_view, std::less<>> kept;
  for (std::string_view line : EditorLines(original)) {
    if (std::optional<std::string> text = platform::Cp932ToUtf8(line)) kept.emplace(*text, line);
  }

  BackToCp932 back;
  std::string out;
  int number = 0;
  for (std::string_view line : EditorLines(utf8)) {
    if (++number > 1) out += "\r\n";
    if (auto same = kept.find(line); same != kept.end()) {
      out += same->second;
      continue;
    }
    if (std::optional<std::string> bytes = platform::Utf8ToCp932(line)) {
      out += *bytes;
      continue;
    }
    back.line = number;
    back.column = 1;
    for (std::size_t i = 0; i < line.size(); ++back.column) {
      std::string_view character = line.substr(i, CharacterSize(line.substr(i)));
      back.not_utf8 = !IsUtf8Sequence(character);
      if (back.not_utf8 || !platform::Utf8ToCp932(character)) return back;
      i += character.size();
    }
    back.column = 1;  // each character alone converts: the line as a whole
    return back;
  }
  back.cp932 = std::move(out);
  return back;
}

}  // namespace zukira::wrapper
