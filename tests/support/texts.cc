#include "support/texts.h"

#include "console/sjis.h"
#include "platform/charset.h"

namespace zukira::testing {

std::string Cp(std::u8string_view utf8) { return Sjis(utf8); }

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::string Readable(std::string_view cp932) {
  return platform::HostCharset::Utf8().FromCp932(cp932);
}

std::string BannerLine() {
  return Cp(u8"[[ ﾌｧｲﾙ頭判別ﾌﾟﾛｸﾞﾗﾑ  ZUKIRA Ver.0.7  "
            u8"(C) ZUKIRA Developers 2026/12/20 ]]\r\n");
}

}  // namespace zukira::testing
