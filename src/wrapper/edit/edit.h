// zukira --edit: the configuration that the program reads (the example put
// there first when there is none) opened in the user's editor as UTF-8 with
// LF line ends, written back in CP932 with CR LF line ends when it changed,
// then checked as zukira --check checks it.
#pragma once

#include <optional>
#include <string>

#include "platform/charset.h"
#include "wrapper/system/run_dir.h"

namespace zukira::wrapper {

// How the editor starts beside the wrapper, each host's own: on a Unix host
// with the signal dispositions that the wrapper found at its start
// (edit-posix.h), on Windows through the wrapper's own start of a child,
// which gives it the console as the user had it (edit-win32.h).
struct EditorStart;

// wrapper_dir is the directory of the running wrapper (where the example is
// found, as for --init); quiet: none of the lines that only say that all
// went well. Returns the exit status: 0 when the file was written or
// nothing changed, 1 when the file is not CP932 text, or the editor failed,
// or its text could not be converted or written, 125 when there is no file
// to edit and none could be put there.
int RunEdit(const std::string& wrapper_dir, bool quiet, const EditorStart& start);

// The directory for the edited copy, the user's alone (edit.cc); nothing,
// with the reason said, when none can be made.
std::optional<RunDirectory> DirectoryForTheCopy(const platform::HostCharset& charset);

}  // namespace zukira::wrapper
