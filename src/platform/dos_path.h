// DOS paths on the host: drives, both separators, names matched without
// regard to case, and the DOS outcome of every way an open can fail.
//
// The resolver is the same on every host. It works on a HostTree, so that the
// host implementation (stat and readdir) and the fake (an in-memory tree) give
// the same outcomes, and on a DriveModel, the host's layout of its paths and
// drives (PosixDrives in posix_drives.h).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/dos_error.h"
#include "platform/shift_jis.h"

namespace zukira::platform {

// The host file system as the resolver sees it. Paths are host byte strings.
class HostTree {
 public:
  enum class Kind {
    kMissing,    // nothing there (or a dangling link)
    kDirectory,
    kFile,       // a regular file
    kSpecial,    // a character or block device, a FIFO or a socket
    kDenied,     // the host refuses to look
    kTooLong,    // the host path is longer than the host allows
    kError,      // any other failure
  };

  virtual ~HostTree() = default;
  // What is at the path, following symbolic links.
  virtual Kind KindOf(const std::string& host_path) = 0;
  // Hands each name in a directory to `each`, "." and ".." left out, in the
  // order the host lists them; a name's bytes last only for its call, so a
  // walk over a large directory makes no copy of the names it passes over.
  virtual void ForEachName(const std::string& host_dir,
                           const std::function<void(std::string_view)>& each) = 0;
  // The same for the names from shortest to longest bytes long: a host that
  // knows an entry's length before it reads the name passes over the others
  // without looking at them.
  virtual void ForEachNameOfLength(const std::string& host_dir, std::size_t shortest,
                                   std::size_t longest,
                                   const std::function<void(std::string_view)>& each) {
    ForEachName(host_dir, [&](std::string_view name) {
      if (name.size() >= shortest && name.size() <= longest) each(name);
    });
  }
  // The names in a directory, copied.
  std::vector<std::string> List(const std::string& host_dir);
  // The host path of drive C:'s current directory.
  virtual std::string CurrentDirectory() = 0;
  // The host path by which the files of C:'s current directory are reached.
  // Where that directory is the process's own current directory, the host
  // gives ".": the directory the process stands in, whatever has become of
  // the path that led there (renamed, or swapped for a link to another
  // directory), so no file of it is ever looked for elsewhere.
  virtual std::string CurrentDirectoryReached() { return CurrentDirectory(); }
};

// Drive C: always exists; the other drives exist where they are mapped.
struct DriveMap {
  std::array<std::optional<std::string>, 26> roots{};  // by letter, A first
  bool a_by_default = false;  // drive A: has its default mapping
  // ZUKIRA_DRIVE_<letter> is set to a path that is not absolute: it maps no
  // drive (the program's current directory is no place to take it from),
  // and no default takes its place.
  std::array<bool, 26> relative{};
};

// The host's side of the drives: how host paths are joined, which host
// directory is the root of drive C:, and which are the roots of the other
// drives. C:'s current directory is the HostTree's.
class DriveModel {
 public:
  using Setting =
      std::function<std::optional<std::string>(const std::string&)>;

  virtual ~DriveModel() = default;
  // host_dir joined with one name.
  virtual std::string Join(const std::string& host_dir,
                           const std::string& name) const = 0;
  // The host directory that is the root of drive C:.
  virtual std::string RootOfC() const = 0;
  // The names that lead from the root of C: down to a host directory on it.
  virtual std::vector<std::string> NamesFromRootOfC(
      const std::string& host_dir) const = 0;
  // The mapped drives from the host's settings (a setting that is set but
  // empty counts as unset).
  virtual DriveMap Map(const Setting& setting) const = 0;
};

// A host setting, where one that is set but empty counts as unset.
std::optional<std::string> NonEmptySetting(const DriveModel::Setting& setting,
                                           const std::string& name);
// The drives that ZUKIRA_DRIVE_<letter> maps, for every letter but C:, which
// is always the host's own; each host adds its defaults. A value that the
// host does not take for an absolute path maps nothing.
DriveMap DrivesFromSettings(const DriveModel::Setting& setting,
                            bool (*is_absolute)(const std::string& host_path));

// Whether a DOS path begins with one of the device names KYBD: SCRN: CONS:
// COM1: COM2: LPT1: LPT2: LPT3: PIPE: (either case): opening it reaches a
// device, never a file.
bool BeginsWithDeviceName(std::string_view dos_path);

class PathResolver {
 public:
  PathResolver(const DriveModel& model, const DriveMap& drives, HostTree& tree,
               HostCharset charset)
      : model_(model), drives_(drives), tree_(tree), charset_(charset) {}

  // The host path of an existing regular file to open for reading.
  DosResult<std::string> ResolveExisting(std::string_view dos_path);
  // The host path of a file to create or rewrite: its directories must exist;
  // an existing file whose name differs only in case is the one rewritten,
  // and a new file gets the name as written.
  DosResult<std::string> ResolveForWrite(std::string_view dos_path);
  // Whether the path, resolved as a DOS path, is C:\COMMAND.COM.
  bool NamesBuiltInInterpreter(std::string_view dos_path);

 private:
  struct Parsed {
    char drive = 'C';
    bool absolute = false;         // begins with a separator after the drive
    bool names_directory = false;  // no final name, or a separator after it
    std::vector<std::string> names;
  };
  enum class Mode { kExisting, kWrite };

  std::optional<DosError> Parse(std::string_view dos_path, Parsed& parsed);
  DosResult<std::string> Resolve(std::string_view dos_path, Mode mode);
  // A name of a directory as the host spells it, and what is there.
  struct Found {
    std::string name;
    HostTree::Kind kind;
  };
  std::optional<Found> Match(const std::string& host_dir,
                             const std::string& name);

  const DriveModel& model_;
  const DriveMap& drives_;
  HostTree& tree_;
  HostCharset charset_;
};

}  // namespace zukira::platform
