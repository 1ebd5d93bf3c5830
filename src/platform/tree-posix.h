// The host file system for the path resolver: stat(2) and readdir(3).
#pragma once

#include <cstddef>
#include <memory>

#include "platform/dos_path.h"

namespace zukira::platform {

class PosixTree final : public HostTree {
 public:
  Kind KindOf(const std::string& host_path) override;
  void ForEachName(const std::string& host_dir,
                   const std::function<void(std::string_view)>& each) override;
  std::string CurrentDirectory() override;

 private:
  static constexpr std::size_t kEntryBytes = 32 * 1024;
  std::unique_ptr<char[]> entries_;  // the block of entries, made once
};

}  // namespace zukira::platform
