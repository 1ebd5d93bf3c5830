// What --check knows of a Unix host that the wrapper's run uses too.
#pragma once

#include "platform/charset.h"
#include "wrapper/check/cfg_check.h"

namespace zukira::wrapper {

// How sh finds a command's first word on a Unix host: along PATH (the
// system's default path when it is unset), an executable regular file.
CommandSearch ShellCommandSearch(const platform::HostCharset& charset);

}  // namespace zukira::wrapper
