// The program on the POSIX host.
#include "flow/program.h"
#include "platform/host_dos.h"

int main(int argc, char** argv) {
  zukira::platform::HostDos dos(argc, argv);
  return zukira::RunProgram(dos);
}
