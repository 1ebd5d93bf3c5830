// The POSIX converter's CP932 to UTF-8 table, made from iconv when the program
// is built, against iconv itself at run time: every single byte, every pair
// of bytes, and texts that end inside a character.
#include "platform/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "platform/shift_jis.h"

namespace zukira::platform {
namespace {

// iconv's own answer, strict as the converter is.
class Iconv {
 public:
  Iconv() : cd_(iconv_open("UTF-8", "CP932")) {}
  ~Iconv() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> Convert(const std::string& in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1) ||
        src_left != 0) {
      return std::nullopt;
    }
    out.resize(out.size() - dst_left);
    return out;
  }

 private:
  iconv_t cd_;
};

std::string Bytes(unsigned a) { return std::string(1, static_cast<char>(a)); }

TEST(Cp932TableTest, AgreesWithIconvForEveryCp932Character) {
  Iconv iconv;
  ASSERT_TRUE(iconv.ok());
  int characters = 0;
  for (unsigned a = 0; a < 256; ++a) {
    // Each byte alone, and after an A (an ASCII text takes another way).
    EXPECT_EQ(Cp932ToUtf8(Bytes(a)), iconv.Convert(Bytes(a))) << std::hex << a;
    EXPECT_EQ(Cp932ToUtf8("A" + Bytes(a)), iconv.Convert("A" + Bytes(a))) << std::hex << a;
    for (unsigned b = 0; b < 256; ++b) {
      std::string pair = Bytes(a) + Bytes(b);
      auto want = iconv.Convert(pair);
      if (want && IsLeadByte(static_cast<unsigned char>(a))) ++characters;
      ASSERT_EQ(Cp932ToUtf8(pair), want) << std::hex << a << " " << b;
    }
  }
  // Kanji, kana, symbols and the NEC and IBM extensions.
  EXPECT_GT(characters, 7000);
}

}  // namespace
}  // namespace zukira::platform
