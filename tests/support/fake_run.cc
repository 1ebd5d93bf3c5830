/*
 * Scripts a fake machine with a tail, an environment and an optional configuration file, then runs
 * the whole program on it; the output and log stay in the machine for checking.
 */
#include "support/fake_run.h"

#include <algorithm>

#include "flow/program.h"

namespace zukira::test {

void SetConfig(platform::FakeDos& dos, const std::string& bytes) {
  dos.tree.AddFile(std::string(kCfgDir) + "/ZUKIRA.CFG", bytes);
}

platform::FakeDos DispatchMachine(const std::string& tail,
                                  const std::string* config) {
  platform::FakeDos dos;
  dos.tail = tail;
  dos.environment = {"PATH=/bin", std::string("ZUKIRA=") + kCfgDir};
  dos.tree.AddDirectory(kCfgDir);
  // An empty text still makes a file; only null leaves it out.
  if (config != nullptr) SetConfig(dos, *config);
  return dos;
}

const std::vector<Streams>& RedirectedStreams() {
  static const std::vector<Streams> kStreams = {
      {"standard output redirected", true, false},
      {"standard input redirected", false, true},
      {"both redirected", false, false},
  };
  return kStreams;
}

std::ptrdiff_t IndexIn(const std::vector<std::string>& log, const std::string& entry,
                       std::ptrdiff_t from) {
  // from must lie within 0 and the log's size. The result counts from the log's start: "a" sought
  // from 1 in {"a", "b", "a"} gives 2.
  auto it = std::find(log.begin() + from, log.end(), entry);
  return it == log.end() ? -1 : it - log.begin();
}

int RunOn(platform::FakeDos& dos) { return RunProgram(dos); }

}  // namespace zukira::test
