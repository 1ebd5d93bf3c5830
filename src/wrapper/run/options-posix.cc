// The options read by the C library's getopt_long(3). mingw-w64 has the same
// function, so the Windows build uses this file too.
#include <getopt.h>

#include <string>
#include <vector>

#include "wrapper/run/options.h"

namespace zukira::wrapper {

std::size_t ScanOptions(const std::vector<std::string>& args, std::string_view letters,
                        std::span<const LongOption> longs,
                        const std::function<bool(const ScannedOption&)>& take) {
  // getopt_long reads argv as main gets it: the command's name first.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back("zukira");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<option> table;
  for (const LongOption& o : longs) {
    table.push_back({o.name, o.takes_value ? optional_argument : no_argument, nullptr, o.key});
  }
  table.push_back({nullptr, 0, nullptr, 0});
  // "+": the options end at the first name, as POSIX has it, so that a name
  // after it that begins with "-" is a name.
  std::string shorts = "+";
  shorts += letters;
  const int argc = static_cast<int>(words.size());

  opterr = 0;
  optind = 0;  // a scan of its own, whatever scans came before
  while (true) {
    // The argument that this call reads (or goes on reading, in a bundle).
    const int at = optind == 0 ? 1 : optind;
    const int key = getopt_long(argc, argv.data(), shorts.c_str(), table.data(), nullptr);
    if (key == -1) break;
    ScannedOption found;
    found.element = static_cast<std::size_t>(at - 1);
    if (key == '?' || key == ':') {
      found.key = ScannedOption::kRefused;
      const std::string& word = args[found.element];
      if (!word.starts_with("--")) found.letter = static_cast<char>(optopt);
    } else {
      found.key = key;
      if (optarg != nullptr) found.value = optarg;
    }
    if (!take(found)) break;
  }
  return optind > 0 ? static_cast<std::size_t>(optind - 1) : 0;
}

}  // namespace zukira::wrapper
