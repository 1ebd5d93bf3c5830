// zukira --edit: the configuration that the program reads (the example put
// there first when there is none) opened in the user's editor as UTF-8 with
// LF line ends, written back in CP932 with CR LF line ends when it changed,
// then checked as zukira --check checks it.
#pragma once

#include <string>

#include "wrapper/system/signals-posix.h"

namespace zukira::wrapper {

// wrapper_dir is the directory of the running wrapper (where the example is
// found, as for --init); found are the signal dispositions that the wrapper
// found at its start, which the editor gets back; quiet: none of the lines
// that only say that all went well. Returns the exit status:
// 0 when the file was written or nothing changed, 1 when the file is not
// CP932 text, or the editor failed, or its text could not be converted or
// written, 125 when there is no file to edit and none could be put there.
int RunEdit(const std::string& wrapper_dir, const signals::Found& found, bool quiet);

}  // namespace zukira::wrapper
