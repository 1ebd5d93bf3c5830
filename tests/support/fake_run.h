// Runs the whole program on a fake machine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/fake_dos.h"

namespace zukira::test {

// The fake's working directory and a configuration directory in it.
inline constexpr const char* kCfgDir = "/work/cfg";

// A machine started by the wrapper with the tail given, ZUKIRA set to kCfgDir,
// and ZUKIRA.CFG holding the bytes given (none: no file).
platform::FakeDos DispatchMachine(const std::string& tail,
                                  const std::string* config = nullptr);
void SetConfig(platform::FakeDos& dos, const std::string& bytes);

// Standard streams of a run that are not both the console, as the FakeDos
// fields of the same names set them.
struct Streams {
  const char* name;
  bool stdin_console;
  bool stdout_console;
};
// Standard output redirected, standard input redirected, and both.
const std::vector<Streams>& RedirectedStreams();

// Where entry first stands in the machine's log, from the index given on;
// -1 when it is not there.
std::ptrdiff_t IndexIn(const std::vector<std::string>& log, const std::string& entry,
                       std::ptrdiff_t from = 0);

// Runs the program; returns its exit status.
// (Named RunOn: inside a TEST body the name Run is GoogleTest's own.)
int RunOn(platform::FakeDos& dos);

}  // namespace zukira::test
