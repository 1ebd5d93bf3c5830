#include "console/sjis.h"

#include "platform/charset.h"

namespace zukira {

std::string Sjis(std::u8string_view utf8) {
  std::string_view bytes(reinterpret_cast<const char*>(utf8.data()),
                         utf8.size());
  if (auto cp932 = platform::Utf8ToCp932(bytes)) return *cp932;
  return std::string(bytes);  // never reached for the program's own texts
}

}  // namespace zukira
