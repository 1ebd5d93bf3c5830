// The host file system for the path resolver: stat(2) and readdir(3).
#pragma once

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
  std::vector<std::string> List(const std::string& host_dir) override;
  std::string CurrentDirectory() override;
  std::string CurrentDirectoryReached() override {
    return here_ == Here::kThroughDot ? "." : CurrentDirectory();
  }

 private:
  Here here_;
};

}  // namespace zukira::platform
