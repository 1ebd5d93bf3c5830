// Where the example configuration goes when the program finds no ZUKIRA.CFG:
// where the program would read it, the directory that ZUKIRA names when it
// exists, else drive A:'s (made as needed). zukira --init puts it there on
// every host; zukira --edit puts it there before it opens it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/charset.h"
#include "wrapper/system/cfg_location.h"

namespace zukira::wrapper {

// The host directory that gets the example, when the program would read a
// ZUKIRA.CFG made there: nothing when ZUKIRA names no existing directory
// (WhyNotOpened tells why), or drive A: has none.
std::optional<std::string> ExampleDirectory(const CfgLocation& where);

// Puts the example in a host directory and returns the file's path, or
// nothing with the reason said.
using PutExample = std::function<std::optional<std::string>(const std::string& dir)>;

// zukira --init: the example where the program looks, never over a
// configuration there and never anywhere else; no_drive_a says that drive
// A: has no directory on this host; quiet: no line that says where it went.
// Returns the exit status.
int InitExample(const CfgLocation& where, const platform::HostCharset& charset, bool quiet,
                const PutExample& put, const char* no_drive_a);

}  // namespace zukira::wrapper
