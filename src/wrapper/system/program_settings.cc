#include "wrapper/system/program_settings.h"

#include "console/text.h"
#include "platform/dos_path.h"

namespace zukira::wrapper {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The user's directory followed by one "/": "/" alone gives "/" and a
// directory whose last character ends in the byte 0x5C (表) still gets its
// separator.
std::string DirectoryPrefix(const std::string& user_dir) {
  return user_dir.ends_with('/') ? user_dir : user_dir + "/";
}

}  // namespace

std::string AbsoluteCfgDirSetting(std::string_view value, const std::string& user_dir,
                                  const platform::HostCharset& charset) {
  // An empty value is an unset one: drive A: is the directory.
  if (value.empty()) return std::string(value);
  // The value as the program reads it: its CP932 form, trimmed.
  const std::string cp932 = charset.ToCp932(value);
  std::string_view trimmed = TrimBlanks(cp932);
  if (platform::BeginsWithDeviceName(trimmed)) return std::string(value);
  if (!trimmed.empty() && IsSeparator(trimmed[0])) return std::string(value);
  if (trimmed.size() >= 2 && trimmed[1] == ':' &&
      ((trimmed[0] >= 'A' && trimmed[0] <= 'Z') || (trimmed[0] >= 'a' && trimmed[0] <= 'z'))) {
    if (trimmed[0] != 'C' && trimmed[0] != 'c') return std::string(value);
    trimmed.remove_prefix(2);
    if (!trimmed.empty() && IsSeparator(trimmed[0])) return std::string(value);
  }
  // Blanks alone, C: alone, C:name or a relative name: from the user's
  // directory. The host text of the result is the one that the program
  // turns back into these bytes: converted where that holds, else the
  // bytes as they are (a value that the program keeps unconverted).
  const std::string absolute = charset.ToCp932(DirectoryPrefix(user_dir)) + std::string(trimmed);
  std::string host = charset.FromCp932(absolute);
  if (charset.ToCp932(host) == absolute) return host;
  return DirectoryPrefix(user_dir) + charset.FromCp932(trimmed);
}

std::string AbsolutePrinterSetting(std::string_view value, const std::string& user_dir) {
  if (value.empty() || value[0] == '/') return std::string(value);
  return DirectoryPrefix(user_dir) + std::string(value);
}

std::vector<std::string> ProgramEnvironmentFrom(const std::vector<std::string>& entries,
                                                const std::optional<std::string>& user_dir,
                                                const platform::HostCharset& charset) {
  std::vector<std::string> environment;
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=');
    const std::string_view name = std::string_view(entry).substr(0, equals);
    if (name == "COMSPEC") continue;
    if (user_dir && equals != std::string::npos && (name == "ZUKIRA" || name == "ZUKIRA_PRINTER")) {
      const std::string_view value = std::string_view(entry).substr(equals + 1);
      environment.push_back(std::string(name) + "=" +
                            (name == "ZUKIRA" ? AbsoluteCfgDirSetting(value, *user_dir, charset)
                                              : AbsolutePrinterSetting(value, *user_dir)));
    } else {
      environment.push_back(entry);
    }
  }
  return environment;
}

}  // namespace zukira::wrapper
