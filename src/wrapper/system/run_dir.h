// A directory of one wrapper run's own, where the program is started and
// writes its launch script, or where --edit puts the copy that the editor
// gets, so that no other user, run or file of the user's directory can meet
// them. Made for the user alone, then held: from the moment it is made, the
// wrapper reaches it and all in it only through the host's hold on it (a
// descriptor, a handle), never by its path, which another process could
// since have renamed or swapped for a link to elsewhere. Removed with all it
// holds when the object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "wrapper/system/script_file.h"

namespace zukira::wrapper {

class RunDirectory {
 public:
  enum class Purpose {
    kRun,   // the program's: a later run removes one that a killed run left
    kEdit,  // the edited copy of --edit
  };

  // What has become of the directory since it was made.
  enum class State {
    kThere,
    kVanished,       // removed (or renamed away from its place)
    kCannotEnter,    // its permissions no longer let this user in
  };

  // The host's hold on a directory that it made (run_dir-posix.cc,
  // run_dir-win32.cc), or a test's fake of one: when it goes, the directory
  // goes with all it holds, but the entry kept.
  class Hold {
   public:
    virtual ~Hold() = default;
    // An open descriptor on a Unix host, a HANDLE on Windows.
    virtual std::intptr_t handle() const = 0;
    virtual State Look() const = 0;
    virtual std::optional<ScriptBytes> Read(std::string_view name, std::size_t limit) const = 0;
    virtual bool WriteNew(std::string_view name, std::string_view bytes,
                          std::string* why) const = 0;
    virtual void Keep(std::string_view name) = 0;
  };

  // Made in the user's place for temporary files. Nothing, with the reason
  // in *why (host text; every place refused and why), when no such
  // directory can be made. Each host's (run_dir-posix.cc, run_dir-win32.cc):
  // the wrapper's rules have theirs made by the host (WrapperHost).
  static std::optional<RunDirectory> Make(Purpose purpose, std::string* why);

  RunDirectory(std::string path, std::unique_ptr<Hold> hold)
      : path_(std::move(path)), hold_(std::move(hold)) {}
  // A moved-from object holds nothing, and removes nothing.
  RunDirectory(RunDirectory&& other) noexcept = default;
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;
  RunDirectory& operator=(RunDirectory&&) = delete;
  ~RunDirectory() = default;

  // The host path of the directory, without a separator at its end: what
  // messages show and what an outside program (the editor, and on Windows
  // the program's start) is given.
  const std::string& path() const { return path_; }
  // The host's hold on it: an open descriptor on a Unix host, a HANDLE on
  // Windows.
  std::intptr_t held() const { return hold_->handle(); }

  State Look() const { return hold_->Look(); }

  // The file of that name in it, read as ReadScript reads a file.
  std::optional<ScriptBytes> Read(std::string_view name, std::size_t limit) const {
    return hold_->Read(name, limit);
  }
  // A new file of that name in it (readable by the user alone) that holds
  // the bytes; false, with the host's reason in *why, when not written whole.
  bool WriteNew(std::string_view name, std::string_view bytes, std::string* why) const {
    return hold_->WriteNew(name, bytes, why);
  }
  // When the object goes, the file of that name stays, and the directory
  // with it; all else in it goes.
  void Keep(std::string_view name) { hold_->Keep(name); }

 private:
  std::string path_;
  std::unique_ptr<Hold> hold_;
};

}  // namespace zukira::wrapper
