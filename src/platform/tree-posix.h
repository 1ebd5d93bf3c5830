// The host file system for the path resolver: stat(2) and readdir(3).
#pragma once

#include <cstddef>
#include <memory>

#include "platform/dos_path.h"

namespace zukira::platform {

class PosixTree final : public HostTree {
 public:
  // How the files of the current directory are reached.
  enum class Here {
    kByPath,     // by the directory's full path, as messages name them
    kThroughDot, // through ".", the directory that the process stands in
  };
  explicit PosixTree(Here here = Here::kByPath) : here_(here) {}

  Kind KindOf(const std::string& host_path) override;
  void ForEachName(const std::string& host_dir,
                   const std::function<void(std::string_view)>& each) override;
  void ForEachNameOfLength(const std::string& host_dir, std::size_t shortest,
                           std::size_t longest,
                           const std::function<void(std::string_view)>& each) override;
  std::string CurrentDirectory() override;
  std::string CurrentDirectoryReached() override {
    return here_ == Here::kThroughDot ? "." : CurrentDirectory();
  }

 private:
  Here here_;
  static constexpr std::size_t kEntryBytes = 32 * 1024;
  std::unique_ptr<char[]> entries_;  // the block of entries, made once
};

}  // namespace zukira::platform
