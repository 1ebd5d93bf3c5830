// Runs the whole program on a fake machine.
#pragma once

#include <string>

#include "platform/fake_dos.h"

namespace zukira::testing {

// The fake's working directory and a configuration directory in it.
inline constexpr const char* kCfgDir = "/work/cfg";

// A machine started by the wrapper with the tail given, ZUKIRA set to kCfgDir,
// and ZUKIRA.CFG holding the bytes given (none: no file).
platform::FakeDos DispatchMachine(const std::string& tail,
                                  const std::string* config = nullptr);
void SetConfig(platform::FakeDos& dos, const std::string& bytes);

// Runs the program; returns its exit status.
// (Named RunOn: inside a TEST body the name Run is GoogleTest's own.)
int RunOn(platform::FakeDos& dos);

}  // namespace zukira::testing
