/*
 * Parses a compiled gettext catalog into a map from msgid to translation and answers lookups from
 * it. Load reads through a Reader, whose bounds checks turn a bad offset into a refusal. The
 * lookups return pointers into the map, which the next Load clears; a missing message comes back
 * as the caller's own pointer.
 */
#include "wrapper/text/mo_catalog.h"

#include <cstdint>
#include <optional>

namespace zukira::wrapper {
namespace {

constexpr std::uint32_t kMagic = 0x950412DE;

struct Reader {
  std::string_view bytes;
  bool swapped = false;

  std::optional<std::uint32_t> Word(std::size_t at) const {
    // Subtracting after the first test cannot wrap, where at + 4 could: with 10 bytes, 6 is the
    // last offset that can be read.
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    std::uint32_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(bytes[at + i]);
    return swapped ? (b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3])
                   : (b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0]);
  }

  // The string that the table entry at 'at' points to.
  std::optional<std::string_view> String(std::size_t at) const {
    auto length = Word(at);
    auto offset = Word(at + 4);
    if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset < *length) {
      return std::nullopt;
    }
    return bytes.substr(*offset, *length);
  }
};

}  // namespace

bool MoCatalog::Load(std::string_view bytes) {
  messages_.clear();
  one_form_ = false;
  Reader reader{bytes};
  auto magic = reader.Word(0);
  if (!magic) return false;
  if (*magic != kMagic) {
    reader.swapped = true;
    if (reader.Word(0) != kMagic) return false;
  }
  auto count = reader.Word(8);
  auto originals = reader.Word(12);
  auto translations = reader.Word(16);
  if (!count || !originals || !translations) return false;
  std::unordered_map<std::string, std::string> messages;
  for (std::uint32_t i = 0; i < *count; ++i) {
    // A table entry takes 8 bytes, length then offset, so entry 2 of a table at 28 is at 44.
    auto original = reader.String(std::size_t{*originals} + 8 * std::size_t{i});
    auto translation = reader.String(std::size_t{*translations} + 8 * std::size_t{i});
    if (!original || !translation) return false;
    // A plural message's msgid is its singular, a NUL, and its plural.
    std::string_view id = original->substr(0, original->find('\0'));
    if (id.empty()) {
      one_form_ = translation->find("nplurals=1") != std::string_view::npos;
      continue;
    }
    // emplace keeps the first translation of a repeated msgid.
    messages.emplace(std::string(id), std::string(*translation));
  }
  // Only a catalog read to its end is stored; an earlier return leaves the map empty.
  messages_ = std::move(messages);
  return true;
}

const char* MoCatalog::Translate(const char* message) const {
  auto found = messages_.find(message);
  return found == messages_.end() ? message : found->second.c_str();
}

const char* MoCatalog::TranslatePlural(const char* one, const char* many,
                                       unsigned long n) const {
  auto found = messages_.find(one);
  if (found == messages_.end()) return n == 1 ? one : many;
  const std::string& forms = found->second;
  std::size_t index = one_form_ ? 0 : (n == 1 ? 0 : 1);
  std::size_t start = 0;
  // With the forms "file", NUL, "files" and n = 5, index is 1, the NUL is at 4 and start becomes
  // 5. Without that NUL the English form is returned.
  for (std::size_t i = 0; i < index; ++i) {
    std::size_t nul = forms.find('\0', start);
    if (nul == std::string::npos) return n == 1 ? one : many;
    start = nul + 1;
  }
  return forms.c_str() + start;
}

}  // namespace zukira::wrapper
