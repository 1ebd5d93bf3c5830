// cp932_table OUT.h
//
// Run by the build: writes the CP932 to Unicode table of the system's iconv
// (charset name CP932) as a header, so that a run turns CP932 into UTF-8 by
// looking characters up, without loading a converter or a locale. The
// header is plain C and C++ (bench/ includes it too):
//   kCp932Single[b]         the character of the single byte b
//   kCp932Double[l][t]      the character of lead byte l and second byte t,
//                           l counted over 0x81-0x9F then 0xE0-0xFC, t from
//                           0x40 to 0xFC
// each a Unicode code point below U+FFFF, or 0xFFFF where iconv has none.
// The build stops when iconv gives a character that does not fit: more than
// one code point, or one beyond U+FFFE.
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned kNone = 0xFFFF;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "cp932_table: %s\n", what.c_str());
  std::exit(1);
}

// The one code point that iconv gives for the bytes, or kNone.
unsigned CodePointOf(iconv_t cd, const std::string& bytes) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char32_t out[4] = {};
  char* src = const_cast<char*>(bytes.data());
  std::size_t src_left = bytes.size();
  char* dst = reinterpret_cast<char*>(out);
  std::size_t dst_left = sizeof out;
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1) ||
      src_left != 0) {
    return kNone;
  }
  std::size_t n = (sizeof out - dst_left) / sizeof(char32_t);
  if (n != 1 || out[0] >= kNone) {
    Fail("CP932 bytes " + std::to_string(static_cast<unsigned char>(bytes[0])) +
         " give a character that does not fit the table");
  }
  return static_cast<unsigned>(out[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: cp932_table OUT.h");
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no CP932");
  std::string out =
      "/* Made by tools/cp932_table.cc from the system's iconv: CP932 to Unicode,\n"
      "   0xFFFF where CP932 has no character. */\n"
      "#ifndef ZUKIRA_CP932_TABLE_H\n#define ZUKIRA_CP932_TABLE_H\n\n"
      "static const unsigned short kCp932Single[256] = {";
  for (unsigned b = 0; b < 256; ++b) {
    out += b % 12 == 0 ? "\n  " : " ";
    out += std::to_string(CodePointOf(cd, std::string(1, static_cast<char>(b)))) + ",";
  }
  out += "\n};\n\nstatic const unsigned short kCp932Double[60][189] = {\n";
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead == 0xA0) lead = 0xE0;
    out += "  {";
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      out += (trail - 0x40) % 12 == 0 ? "\n    " : " ";
      std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
      out += std::to_string(CodePointOf(cd, bytes)) + ",";
    }
    out += "\n  },\n";
  }
  out += "};\n\n#endif\n";
  iconv_close(cd);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() ||
      std::fclose(f) != 0) {
    Fail(std::string("cannot write ") + argv[1]);
  }
  return 0;
}
