// The wrapper's messages on Windows: the compiled catalog of the language
// that LANGUAGE, LC_ALL, LC_MESSAGES or LANG names, as gettext chooses it,
// else of the user's Windows language; read once, at the start.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "wrapper/text/i18n.h"
#include "wrapper/text/i18n_check.h"
#include "wrapper/text/mo_catalog.h"
#include "platform/host_rules-win32.h"

namespace zukira::wrapper {
namespace {

using platform::win::Utf8FromWide;
using platform::win::WideFromUtf8Shown;

// The catalog belongs to the process, as gettext's bindings do: the
// translation calls reach it from everywhere, and nothing changes it after
// BindCatalogs.
MoCatalog& Catalog() {
  static MoCatalog catalog;
  return catalog;
}

std::optional<std::string> Setting(const wchar_t* name) {
  wchar_t value[512];
  DWORD n = GetEnvironmentVariableW(name, value, 512);
  if (n == 0 || n >= 512) return std::nullopt;
  return Utf8FromWide(std::wstring_view(value, n));
}

// "ja_JP.UTF-8@x" gives "ja_JP" and "ja"; "C" and "POSIX" give nothing.
void AddLanguage(std::string name, std::vector<std::string>& languages) {
  std::size_t cut = name.find_first_of(".@");
  if (cut != std::string::npos) name.resize(cut);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  if (name.empty() || name == "C" || name == "POSIX") return;
  languages.push_back(name);
  std::size_t underscore = name.find('_');
  if (underscore != std::string::npos) languages.push_back(name.substr(0, underscore));
}

std::vector<std::string> Languages() {
  std::vector<std::string> languages;
  std::optional<std::string> locale;
  for (const wchar_t* name : {L"LC_ALL", L"LC_MESSAGES", L"LANG"}) {
    locale = Setting(name);
    if (locale && !locale->empty()) break;
    locale.reset();
  }
  // LANGUAGE, a list, is honoured unless the locale is C, as gettext does.
  // Only the names of languages in it: an entry that names a directory
  // would lead to a catalog anywhere.
  std::optional<std::string> list = Setting(L"LANGUAGE");
  if (list) list = CatalogLanguages(*list);
  if (list && !(locale && (*locale == "C" || *locale == "POSIX"))) {
    std::size_t start = 0;
    while (start <= list->size()) {
      std::size_t end = list->find(':', start);
      if (end == std::string::npos) end = list->size();
      AddLanguage(list->substr(start, end - start), languages);
      start = end + 1;
    }
  }
  if (locale) {
    AddLanguage(*locale, languages);
  } else {
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    int n = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (n > 1) AddLanguage(Utf8FromWide(std::wstring_view(name, static_cast<std::size_t>(n - 1))),
                           languages);
  }
  return languages;
}

std::optional<std::string> ReadFile(const std::string& path) {
  HANDLE file = CreateFileW(WideFromUtf8Shown(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[16384];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
    if (bytes.size() > (16u << 20)) break;  // no catalog is this large
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace

void BindCatalogs(const std::string& locale_dir) {
  for (const std::string& language : Languages()) {
    if (language == "en" || language.starts_with("en_")) return;
    auto bytes = ReadFile(locale_dir + "\\" + language + "\\LC_MESSAGES\\" + kTextDomain + ".mo");
    if (bytes && Catalog().Load(*bytes)) return;
  }
}

// A translation is used only when it takes the English text's arguments.
const char* Translate(const char* message) {
  return CheckedTranslation(message, Catalog().Translate(message));
}

const char* TranslatePlural(const char* one, const char* many, unsigned long n) {
  return CheckedPluralTranslation(one, many, n, Catalog().TranslatePlural(one, many, n));
}

}  // namespace zukira::wrapper
