/*
 * Turns a DOS path in CP932 bytes into a host path, or into the DOS error that the path earns.
 * Parse splits the text into drive, names and flags without asking the host tree. Resolve then
 * picks a starting directory from the drive map or, for C:, from the model or the current
 * directory, and walks the names through Match, which finds each one on the host whatever its
 * letter case. The test for the built-in interpreter shares Parse but works on names alone, so it
 * looks up no entry.
 */
#include "platform/dos_path.h"

#include <cctype>

#include "platform/utf8.h"

namespace zukira::platform {

// A variable set to nothing counts as one that is not set.
std::optional<std::string> NonEmptySetting(const DriveModel::Setting& setting,
                                           const std::string& name) {
  auto value = setting(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// C: takes no setting, because Resolve finds its root through the drive model. A root that is not
// absolute is dropped and only flagged in relative, so the drive then resolves like one that has
// no root.
DriveMap DrivesFromSettings(const DriveModel::Setting& setting,
                            bool (*is_absolute)(const std::string& host_path)) {
  DriveMap map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (letter == 'C') continue;
    const auto index = static_cast<std::size_t>(letter - 'A');
    auto root = NonEmptySetting(setting, std::string("ZUKIRA_DRIVE_") + letter);
    if (root && !is_absolute(*root)) {
      map.relative[index] = true;
      root.reset();
    }
    map.roots[index] = std::move(root);
  }
  return map;
}

std::vector<std::string> HostTree::List(const std::string& host_dir) {
  std::vector<std::string> names;
  ForEachName(host_dir, [&](std::string_view name) { names.emplace_back(name); });
  return names;
}

namespace {

constexpr std::size_t kMaxHostName = 255;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// Only the beginning is compared, colon included: "COM1:X" is a device name here, while "COM1" is
// not.
bool BeginsWithDeviceName(std::string_view dos_path) {
  constexpr std::string_view kDeviceNames[] = {
      "KYBD:", "SCRN:", "CONS:", "COM1:", "COM2:",
      "LPT1:", "LPT2:", "LPT3:", "PIPE:"};
  for (std::string_view device : kDeviceNames) {
    if (dos_path.size() >= device.size() &&
        UpperCasesTo(dos_path.substr(0, device.size()), device)) {
      return true;
    }
  }
  return false;
}

// Gives nothing on success, with the result in parsed. The device test has to come first: the
// colon in "COM1:" would otherwise end as kBadFileName instead of kDevice.
std::optional<DosError> PathResolver::Parse(std::string_view path,
                                            Parsed& parsed) {
  if (BeginsWithDeviceName(path)) return DosError::kDevice;
  std::size_t start = 0;
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    parsed.drive = static_cast<char>(
        std::toupper(static_cast<unsigned char>(path[0])));
    start = 2;
  }
  std::string name;
  bool separator_last = false;
  for (std::size_t i = start; i < path.size(); ++i) {
    auto b = static_cast<unsigned char>(path[i]);
    if (b < 0x20) return DosError::kBadFileName;
    // A double-byte character is copied whole, because its second byte may be 5Ch, the code of the
    // backslash: 83h 5Ch must not split a name. A lead byte that ends the path has no partner and
    // is handled as a single byte below.
    if (IsLeadByte(b) && i + 1 < path.size()) {
      if (static_cast<unsigned char>(path[i + 1]) < 0x20) {
        return DosError::kBadFileName;
      }
      name.append(path.substr(i, 2));
      ++i;
      separator_last = false;
      continue;
    }
    // The drive's own colon was skipped through start, so one met here is misplaced.
    if (b == '*' || b == '?' || b == ':') return DosError::kBadFileName;
    if (IsSeparator(path[i])) {
      if (i == start) parsed.absolute = true;
      // Empty names are not kept, so doubled separators count as one: "A\\B" gives A and B.
      if (!name.empty()) parsed.names.push_back(std::move(name));
      name.clear();
      separator_last = true;
      continue;
    }
    name += path[i];
    separator_last = false;
  }
  if (!name.empty()) parsed.names.push_back(std::move(name));
  // "DIR\" names a directory by its last separator; "C:" and an empty path do so by having no
  // names.
  parsed.names_directory = parsed.names.empty() || separator_last;
  // The limit holds for the name in the host's charset, where it can be longer: 86 half-width
  // katakana are 86 bytes in CP932 but 258 in UTF-8.
  for (const std::string& n : parsed.names) {
    if (charset_.FromCp932(n).size() > kMaxHostName) {
      return DosError::kBadFileName;
    }
  }
  return std::nullopt;
}

// The name as typed is tried first, so an exact entry wins over others that differ in case, and
// the directory is listed only when there is none.
std::optional<PathResolver::Found> PathResolver::Match(
    const std::string& host_dir, const std::string& name) {
  std::string exact = charset_.FromCp932(name);
  HostTree::Kind kind = tree_.KindOf(model_.Join(host_dir, exact));
  if (kind != HostTree::Kind::kMissing) return Found{std::move(exact), kind};
  // Several entries may fold alike: the first in byte order is taken.
  std::string folded = UpperCaseHalfWidthLetters(name);
  // An entry is compared where it lies, and converted only when it could
  // fold alike: in CP932 a host name is never longer than it is, an ASCII
  // entry is itself, and the only other characters that become ASCII bytes
  // are U+00A5 and U+203E (\ and ~). An ASCII name holds no \ (that is a
  // separator), so for an ASCII name without ~ only an ASCII entry of the
  // same length can fold alike.
  const bool wide_entries_may_match =
      !IsAscii(folded) || folded.find('~') != std::string::npos;
  std::optional<std::string> best;
  const std::size_t longest = wide_entries_may_match ? kMaxHostName : folded.size();
  tree_.ForEachNameOfLength(host_dir, folded.size(), longest, [&](std::string_view entry) {
    if (IsAscii(entry)) {
      if (entry.size() != folded.size() || !UpperCasesTo(entry, folded)) return;
    } else if (!wide_entries_may_match ||
               !UpperCasesTo(charset_.ToCp932(entry), folded)) {
      return;
    }
    // Keeping the smallest name makes the choice independent of the order in which the host lists
    // entries.
    if (!best || entry < *best) best = std::string(entry);
  });
  if (!best) return std::nullopt;
  // The entry may have gone since it was listed, so callers must be ready for kMissing here too.
  kind = tree_.KindOf(model_.Join(host_dir, *best));
  return Found{std::move(*best), kind};
}

// The modes differ only when the last name is missing: kExisting fails, kWrite gives the path
// where the file would go. Every directory before it must exist in both.
DosResult<std::string> PathResolver::Resolve(std::string_view dos_path,
                                             Mode mode) {
  using Kind = HostTree::Kind;
  auto fail = [](DosError e) { return DosResult<std::string>{std::nullopt, e}; };

  Parsed parsed;
  if (auto error = Parse(dos_path, parsed)) return fail(*error);

  std::string dir;
  bool empty_disk = false;  // drive A: by its default mapping, not yet made
  if (parsed.drive == 'C') {
    dir = parsed.absolute ? model_.RootOfC() : tree_.CurrentDirectoryReached();
  } else {
    const auto& root = drives_.roots[static_cast<std::size_t>(parsed.drive - 'A')];
    if (!root) {
      return fail(parsed.absolute ? DosError::kPathNotFound
                                  : DosError::kInvalidDrive);
    }
    Kind kind = tree_.KindOf(*root);
    if (kind == Kind::kMissing) {
      if (!(parsed.drive == 'A' && drives_.a_by_default)) {
        return fail(DosError::kNotReady);
      }
      empty_disk = true;
    } else if (kind == Kind::kDenied || kind == Kind::kError) {
      return fail(DosError::kNotReady);
    } else if (kind != Kind::kDirectory) {
      return fail(DosError::kUnknownMedium);
    }
    dir = *root;
  }

  // The last name is left out when it is a file's. The subtraction cannot wrap, since a path
  // without names always has names_directory set.
  std::size_t directories =
      parsed.names.size() - (parsed.names_directory ? 0 : 1);
  for (std::size_t i = 0; i < directories; ++i) {
    if (empty_disk) return fail(DosError::kPathNotFound);
    auto found = Match(dir, parsed.names[i]);
    if (!found) return fail(DosError::kPathNotFound);
    std::string next = model_.Join(dir, found->name);
    switch (found->kind) {
      case Kind::kDirectory: break;
      case Kind::kDenied: return fail(DosError::kAccessDenied);
      case Kind::kTooLong: return fail(DosError::kBadFileName);
      case Kind::kError: return fail(DosError::kIoError);
      // A file or other non-directory in the middle of a path makes the path wrong, not the file
      // missing.
      default: return fail(DosError::kPathNotFound);
    }
    dir = std::move(next);
  }
  if (parsed.names_directory) {
    // The path names a directory, not a file.
    return fail(empty_disk ? DosError::kFileNotFound : DosError::kAccessDenied);
  }
  const std::string& last = parsed.names.back();
  if (empty_disk) {
    return fail(mode == Mode::kExisting ? DosError::kFileNotFound
                                        : DosError::kPathNotFound);
  }
  auto found = Match(dir, last);
  if (!found) {
    if (mode == Mode::kExisting) return fail(DosError::kFileNotFound);
    // A new file gets its name as typed, with no change of case; nothing is created here.
    return {model_.Join(dir, charset_.FromCp932(last)), DosError::kIoError};
  }
  std::string target = model_.Join(dir, found->name);
  switch (found->kind) {
    case Kind::kFile: return {target, DosError::kIoError};
    case Kind::kMissing:
      if (mode == Mode::kWrite) return {target, DosError::kIoError};
      return fail(DosError::kFileNotFound);
    case Kind::kDirectory:
    case Kind::kDenied: return fail(DosError::kAccessDenied);
    case Kind::kSpecial: return fail(DosError::kDevice);
    case Kind::kTooLong: return fail(DosError::kBadFileName);
    case Kind::kError: return fail(DosError::kIoError);
  }
  return fail(DosError::kIoError);
}

DosResult<std::string> PathResolver::ResolveExisting(std::string_view dos_path) {
  return Resolve(dos_path, Mode::kExisting);
}

DosResult<std::string> PathResolver::ResolveForWrite(std::string_view dos_path) {
  return Resolve(dos_path, Mode::kWrite);
}

// For a relative path the current directory's names go in front. From \WORK on C:,
// "..\command.com" becomes WORK, "..", command.com; the ".." removes WORK, and COMMAND.COM alone
// in the root remains, so the answer is true.
bool PathResolver::NamesBuiltInInterpreter(std::string_view dos_path) {
  Parsed parsed;
  if (Parse(dos_path, parsed) || parsed.drive != 'C' || parsed.names_directory) {
    return false;
  }
  std::vector<std::string> names;
  if (!parsed.absolute) {
    for (const std::string& name :
         model_.NamesFromRootOfC(tree_.CurrentDirectory())) {
      names.push_back(charset_.ToCp932(name));
    }
  }
  for (const std::string& name : parsed.names) names.push_back(name);
  std::vector<std::string> resolved;
  for (const std::string& name : names) {
    if (name == ".") continue;
    if (name == "..") {
      // In the root ".." has nothing to remove and stays there, so "C:\..\COMMAND.COM" matches as
      // well.
      if (!resolved.empty()) resolved.pop_back();
      continue;
    }
    resolved.push_back(UpperCaseHalfWidthLetters(name));
  }
  return resolved.size() == 1 && resolved[0] == "COMMAND.COM";
}

}  // namespace zukira::platform
