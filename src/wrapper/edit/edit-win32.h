// How --edit starts the editor on Windows.
#pragma once

#include <functional>
#include <string>

#include "wrapper/edit/edit.h"
#include "wrapper/system/process-win32.h"

namespace zukira::wrapper {

struct EditorStart {
  // Starts the editor's command line (cmd.exe the application) in the
  // directory and waits for it, as the wrapper starts a command.
  std::function<ChildEnd(const std::string& application, const std::string& line,
                         const std::string& directory)>
      run;
};

}  // namespace zukira::wrapper
