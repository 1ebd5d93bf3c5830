// DOS paths on the host: drives, both separators, names matched without
// regard to case, and the DOS outcome of every way an open can fail.
//
// The resolver works on a HostTree, so that the host implementation (stat and
// readdir) and the fake (an in-memory tree) give the same outcomes.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/dos.h"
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
  // The names in a directory, "." and ".." left out.
  virtual std::vector<std::string> List(const std::string& host_dir) = 0;
  // The host path of drive C:'s current directory.
  virtual std::string CurrentDirectory() = 0;
};

// Drive C: is the host root; the other drives exist where they are mapped.
struct DriveMap {
  std::array<std::optional<std::string>, 26> roots{};  // by letter, A first
  bool a_by_default = false;  // drive A: has its default mapping

  // From ZUKIRA_DRIVE_<letter>, with the default for A: from XDG_CONFIG_HOME
  // or HOME. A variable that is set but empty counts as unset.
  static DriveMap FromSettings(
      const std::function<std::optional<std::string>(const std::string&)>&
          setting);
};

class PathResolver {
 public:
  PathResolver(const DriveMap& drives, HostTree& tree, HostCharset charset)
      : drives_(drives), tree_(tree), charset_(charset) {}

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
  std::optional<std::string> Match(const std::string& host_dir,
                                   const std::string& name);

  const DriveMap& drives_;
  HostTree& tree_;
  HostCharset charset_;
};

// host_dir joined with one name.
std::string JoinHostPath(const std::string& host_dir, const std::string& name);

}  // namespace zukira::platform
