// The host file system for the path resolver on Windows.
#pragma once

#include <string>
#include <vector>

#include "platform/dos_path.h"

namespace zukira::platform {

// The Win32 file system for the path resolver: GetFileAttributesW and
// FindFirstFileW. Host paths are UTF-8.
class WindowsTree final : public HostTree {
 public:
  Kind KindOf(const std::string& host_path) override;
  void ForEachName(const std::string& host_dir,
                   const std::function<void(std::string_view)>& each) override;
  std::string CurrentDirectory() override;
};

}  // namespace zukira::platform
