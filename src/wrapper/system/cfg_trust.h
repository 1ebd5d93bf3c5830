// Which configuration files zukira runs nothing from: one that another user
// can change (the file, or the directory that holds it, is another user's,
// or others may write it), and one too large to read in a moment. The
// checks are the host's (cfg_trust-posix.h); what they found is told here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/charset.h"

namespace zukira::wrapper {

// The largest configuration that zukira runs a command from. The program
// reads a line whole before a break can end its step, so a larger file (a
// hole of a sparse file counts as NUL bytes) could keep it busy for hours.
inline constexpr std::int64_t kMaxCfgBytes = std::int64_t{1} << 20;

struct CfgRefusal {
  enum class Why {
    kOwner,       // it belongs to another user than this one or root
    kWritable,    // its group (not the user's own private group) or others may write it
    kAccessList,  // an entry of its access list lets another user write it
    kTooLarge,    // more than kMaxCfgBytes
    kMoved,       // it was moved or replaced while it was looked at
  } why = Why::kOwner;
  bool directory = false;  // about the directory that holds ZUKIRA.CFG
  std::string path = {};   // host text: the file, or that directory
  std::string owner = {};  // host text: the owner's name, or number
  unsigned mode = 0;       // its permission bits
  std::int64_t size = 0;   // kTooLarge: the file's size
  // Its file system makes owners and modes up (FAT, SMB): they cannot be
  // mended with chmod.
  bool made_up_modes = false;
};

// The refusal in words: which file, whose it is, and what to do.
std::string DescribeRefusal(const CfgRefusal& refusal, const platform::HostCharset& charset);

}  // namespace zukira::wrapper
