// Shared checks of the fuzz targets: every run on the fake machine ends with
// exit status 0, the console restored and no file left open.
#pragma once

#include <cstdlib>
#include <string>

#include "flow/program.h"
#include "support/fake_dos.h"

namespace zukira::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

inline void RunAndCheck(platform::FakeDos& dos) {
  int status = RunProgram(dos);
  Check(status == 0);
  Check(!dos.keyboard_handler_installed);
  Check(!dos.function_keys_saved);
  Check(dos.open_files == 0);
}

}  // namespace zukira::fuzz
