#include "support/fake_run.h"

#include "flow/program.h"

namespace zukira::testing {

void SetConfig(platform::FakeDos& dos, const std::string& bytes) {
  dos.tree.AddFile(std::string(kCfgDir) + "/ZUKIRA.CFG", bytes);
}

platform::FakeDos DispatchMachine(const std::string& tail,
                                  const std::string* config) {
  platform::FakeDos dos;
  dos.tail = tail;
  dos.environment = {"PATH=/bin", std::string("ZUKIRA=") + kCfgDir};
  dos.tree.AddDirectory(kCfgDir);
  if (config != nullptr) SetConfig(dos, *config);
  return dos;
}

int RunOn(platform::FakeDos& dos) { return RunProgram(dos); }

}  // namespace zukira::testing
