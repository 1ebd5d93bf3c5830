// The drives and paths of a POSIX host, for the wrapper's look at them.
#pragma once

#include "platform/charset.h"
#include "platform/dos_path.h"
#include "platform/posix_drives.h"
#include "platform/tree-posix.h"
#include "wrapper/system/cfg_location.h"

namespace zukira::wrapper {

// The drives and paths of this host as the program started here sees them:
// its drive model, the drives of this process's settings, and the resolver.
struct HostPaths {
  explicit HostPaths(const platform::HostCharset& charset)
      : resolver(model, drives, tree, charset) {}
  HostPaths(const HostPaths&) = delete;
  HostPaths& operator=(const HostPaths&) = delete;

  platform::PosixDrives model;
  const platform::DriveMap& drives = HostDrives();
  platform::PosixTree tree;
  platform::PathResolver resolver;
};

}  // namespace zukira::wrapper
