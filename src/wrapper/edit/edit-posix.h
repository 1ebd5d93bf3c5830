// How --edit starts the editor on a Unix host.
#pragma once

#include "wrapper/edit/edit.h"
#include "wrapper/system/signals-posix.h"

namespace zukira::wrapper {

struct EditorStart {
  // The signal dispositions that the wrapper found at its start, which the
  // editor gets back.
  signals::Found found;
};

}  // namespace zukira::wrapper
