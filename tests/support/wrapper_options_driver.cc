// zukira --check [FILE] and zukira --init on their own, as the wrapper runs
// them, for the end-to-end tests:
//   driver --check [FILE]
//   driver --init WRAPPER_DIR
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "wrapper/check.h"
#include "wrapper/init.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::string option = argc > 1 ? argv[1] : "";
  if (option == "--check" && argc <= 3) {
    return zukira::wrapper::RunCheck(argc == 3 ? std::optional<std::string>(argv[2])
                                               : std::nullopt);
  }
  if (option == "--init" && argc == 3) return zukira::wrapper::RunInit(argv[2]);
  std::fprintf(stderr, "usage: %s --check [FILE] | --init WRAPPER_DIR\n", argv[0]);
  return 2;
}
