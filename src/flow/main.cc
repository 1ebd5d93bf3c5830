// The program's entry, the same on every host.
#include "flow/program.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  auto dos = zukira::platform::MakeHostDos(argc, argv);
  return zukira::RunProgram(*dos);
}
