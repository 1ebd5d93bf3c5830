// The host file system for the path resolver: stat(2) and readdir(3).
#pragma once

#include "platform/dos_path.h"

namespace zukira::platform {

class PosixTree final : public HostTree {
 public:
  Kind KindOf(const std::string& host_path) override;
  std::vector<std::string> List(const std::string& host_dir) override;
  std::string CurrentDirectory() override;
};

}  // namespace zukira::platform
