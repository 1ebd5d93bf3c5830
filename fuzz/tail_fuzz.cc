// A fuzzed command tail through the whole main sequence.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zukira::platform::FakeDos dos;
  dos.tail.assign(reinterpret_cast<const char*>(data), size);
  // The parity of the input size picks whether standard output is a console.
  dos.stdout_console = (size & 1) != 0;
  dos.environment = {"ZUKIRA=/work/cfg"};
  // One comment line and four entries, so LoadCfg cannot end the run with its empty-table report.
  dos.tree.AddFile("/work/cfg/ZUKIRA.CFG",
                   "' heads\r\nA,CMDA\r\nMEMO,cat\r\n\x82\xa0,kana\r\n!OTHER!,file\r\n");
  dos.TypeDuringWait(std::string("x"));
  zukira::fuzz::RunAndCheck(dos);
  return 0;
}
