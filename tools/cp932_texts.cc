// cp932_texts IN.def OUT.h
//
// Run by the build: turns a file of the program's texts, written in UTF-8,
// into a header of constant CP932 bytes, converted by the system's iconv.
//
// IN.def holds definitions, with // comments between them:
//   kName = "text" "more text";          one text (adjacent literals join)
//   kList = { "text", "", "text" };       a list of texts
// A literal is written as in C++ (escapes such as \\ stay as they are); its
// characters beyond ASCII become CP932 bytes written as \x escapes. OUT.h
// declares each name in namespace zukira::texts, a text as a
// std::string_view and a list as a std::array of them.
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Definition {
  std::string name;
  bool list = false;
  std::vector<std::string> texts;  // each as C++ literal contents, UTF-8
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "cp932_texts: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

class Parser {
 public:
  Parser(std::string text, std::string where)
      : text_(std::move(text)), where_(std::move(where)) {}

  std::vector<Definition> Definitions() {
    std::vector<Definition> out;
    while (SkipBlanks()) {
      Definition d;
      d.name = Name();
      Expect('=');
      SkipBlanks();
      if (Peek() == '{') {
        ++at_;
        d.list = true;
        while (true) {
          SkipBlanks();
          if (Peek() == '}') {
            ++at_;
            break;
          }
          d.texts.push_back(Joined());
          SkipBlanks();
          if (Peek() == ',') ++at_;
        }
      } else {
        d.texts.push_back(Joined());
      }
      Expect(';');
      out.push_back(std::move(d));
    }
    return out;
  }

 private:
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  // Skips blanks and comments; false at the end of the text.
  bool SkipBlanks() {
    while (at_ < text_.size()) {
      if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
        ++at_;
      } else if (text_.compare(at_, 2, "//") == 0) {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        return true;
      }
    }
    return false;
  }

  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) Fail(where_, std::string("expected '") + c + "' at byte " + std::to_string(at_));
    ++at_;
  }

  std::string Name() {
    std::size_t start = at_;
    while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') ++at_;
    if (at_ == start) Fail(where_, "expected a name at byte " + std::to_string(at_));
    return text_.substr(start, at_ - start);
  }

  // One or more adjacent literals, joined.
  std::string Joined() {
    std::string contents;
    SkipBlanks();
    if (Peek() != '"') Fail(where_, "expected a literal at byte " + std::to_string(at_));
    while (Peek() == '"') {
      ++at_;
      while (Peek() != '"') {
        if (at_ >= text_.size() || Peek() == '\n') Fail(where_, "unterminated literal");
        if (Peek() == '\\') contents += text_[at_++];
        contents += text_[at_++];
      }
      ++at_;
      SkipBlanks();
    }
    return contents;
  }

  std::string text_;
  std::string where_;
  std::size_t at_ = 0;
};

std::optional<std::string> ToCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(utf8.size() * 2 + 8, '\0');
  char* src = const_cast<char*>(utf8.data());
  std::size_t src_left = utf8.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || src_left != 0) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The CP932 bytes as a C++ literal: ASCII as it stands (escapes included),
// every other byte, and the second byte of a double-byte character whatever
// it is, as \x escapes; the literal is split after escapes so that no digit
// that follows joins them.
std::string Literal(const std::string& cp932) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "\"";
  bool after_escape = false;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    auto b = static_cast<unsigned char>(cp932[i]);
    int escaped = b >= 0x80 ? (IsLeadByte(b) && i + 1 < cp932.size() ? 2 : 1) : 0;
    if (escaped == 0) {
      if (after_escape) out += "\" \"";
      after_escape = false;
      out += cp932[i];
      continue;
    }
    for (int k = 0; k < escaped; ++k, ++i) {
      auto e = static_cast<unsigned char>(cp932[i]);
      out += "\\x";
      out += kDigits[e >> 4];
      out += kDigits[e & 0x0F];
    }
    --i;
    after_escape = true;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage", "cp932_texts IN.def OUT.h");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) Fail(argv[1], "cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<Definition> definitions = Parser(text.str(), argv[1]).Definitions();

  std::string out;
  out += "// Made by the build from ";
  out += argv[1];
  out += ": the program's texts as CP932 bytes.\n";
  out += "#pragma once\n\n#include <array>\n#include <string_view>\n\n";
  out += "namespace zukira::texts {\n\n";
  for (const Definition& d : definitions) {
    std::vector<std::string> literals;
    for (const std::string& t : d.texts) {
      auto cp932 = ToCp932(t);
      if (!cp932) Fail(argv[1], d.name + " has a character that CP932 does not have");
      literals.push_back(Literal(*cp932));
    }
    if (!d.list) {
      out += "inline constexpr std::string_view " + d.name + " = " + literals[0] + ";\n";
      continue;
    }
    out += "inline constexpr std::array<std::string_view, " +
           std::to_string(literals.size()) + "> " + d.name + " = {\n";
    for (const std::string& l : literals) out += "    " + l + ",\n";
    out += "};\n";
  }
  out += "\n}  // namespace zukira::texts\n";

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file) Fail(argv[2], "cannot be written");
  return 0;
}
