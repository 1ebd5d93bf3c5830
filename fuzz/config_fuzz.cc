// Configuration bytes through LoadCfg and JudgeHead, with a fuzzed file name:
// the first line of the input is the name, the rest is ZUKIRA.CFG.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string name = input.substr(0, newline);
  std::string config = newline == std::string::npos ? std::string() : input.substr(newline + 1);

  zukira::platform::FakeDos dos;
  dos.stdout_console = (size & 1) != 0;  // both routes of the console
  dos.tail = name + " /BAT";
  dos.environment = {"ZUKIRA=/work/cfg"};
  dos.tree.AddFile("/work/cfg/ZUKIRA.CFG", config);
  dos.max_read_chunk = 1 + size % 7;
  dos.TypeDuringWait(std::string("x"));
  zukira::fuzz::RunAndCheck(dos);

  // A launch script exists only when the built-in interpreter wrote it.
  bool wrote = dos.FileContent("/work/ZUKIRAEX.BAT").has_value();
  zukira::fuzz::Check(!wrote || !dos.executed.empty());
  return 0;
}
