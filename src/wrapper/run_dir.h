// A directory of one wrapper run's own, where the program is started and
// writes its launch script, so that no other user, run or file of the user's
// directory can meet the script. Made for the user alone; removed with all
// it holds when the object goes.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zukira::wrapper {

class RunDirectory {
 public:
  // Made under the user's place for temporary files. Nothing, with the
  // reason in *why (host text), when no such directory can be made.
  static std::optional<RunDirectory> Make(std::string* why);
  RunDirectory(RunDirectory&& other) noexcept;
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;
  RunDirectory& operator=(RunDirectory&&) = delete;
  ~RunDirectory();

  // The host path of the directory, without a separator at its end.
  const std::string& path() const { return path_; }
  // The directory is no longer removed when the object goes; its path.
  std::string Release() { return std::exchange(path_, std::string()); }

 private:
  explicit RunDirectory(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace zukira::wrapper
