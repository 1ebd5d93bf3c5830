// A compiled message catalog (the .mo files that msgfmt makes from po/),
// read where the C library has no gettext: the Windows build looks its
// messages up here, from the same catalogs as the Unix build.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace zukira::wrapper {

class MoCatalog {
 public:
  // Takes the bytes of a .mo file, either byte order. False, and an empty
  // catalog, when they are not one.
  bool Load(std::string_view bytes);
  bool empty() const { return messages_.empty(); }

  // The translation of a message, or the message itself when there is none.
  const char* Translate(const char* message) const;
  // The plural form for n, by the catalog's Plural-Forms (one form for all n,
  // or the English two); the English form for n when there is no translation.
  const char* TranslatePlural(const char* one, const char* many, unsigned long n) const;
  // Every message (a plural one by its singular) and its translation, the
  // forms of a plural one separated by NUL bytes.
  const std::unordered_map<std::string, std::string>& messages() const { return messages_; }

 private:
  // By msgid; for a plural message the msgid is the singular, and the
  // translation holds the forms separated by NUL bytes.
  std::unordered_map<std::string, std::string> messages_;
  bool one_form_ = false;  // nplurals=1: the first form for every n
};

}  // namespace zukira::wrapper
