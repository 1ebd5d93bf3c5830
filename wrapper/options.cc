/*
 * Turns the argument list into an Invocation or an error, and prints nothing itself. Options are
 * read until a name, "--" or a mode such as --check ends them; what remains is then checked
 * against that mode or joined into the name. On an error, invocation stays absent, which is what
 * RunWrapper tests.
 */
#include "wrapper/options.h"

#include <string_view>

#include "wrapper/i18n.h"

namespace zukira::wrapper {
namespace {

ParsedArguments Wrong(const char* message, std::string detail = {}) {
  ParsedArguments parsed;
  parsed.error = {message, std::move(detail)};
  return parsed;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  Invocation inv;
  bool help = false;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // "-" alone, and anything without a leading "-", is the name.
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "-h" || arg == "--help") {
      help = true;
    } else if (arg == "-n" || arg == "--dry-run") {
      inv.dry_run = true;
    } else if (arg == "--raw") {
      inv.raw = true;
    } else if (arg == "--check" || arg.starts_with("--check=")) {
      inv.mode = Mode::kCheck;
      // Cuts off the eight characters of "--check=". "--check=" alone gives an empty file name,
      // which still counts as given.
      if (arg != "--check") inv.check_file = std::string(arg.substr(8));
      // The mode ends the options: "--check --raw" checks a file called --raw, while "--raw
      // --check" is refused below.
      ++i;
      break;
    } else if (arg == "--init" || arg == "--edit") {
      inv.mode = arg == "--init" ? Mode::kInit : Mode::kEdit;
      ++i;
      break;
    } else {
      return Wrong(N_("unknown option %s"), std::string(arg));
    }
  }
  std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

  if (inv.mode == Mode::kCheck || inv.mode == Mode::kInit || inv.mode == Mode::kEdit) {
    const char* option = inv.mode == Mode::kCheck  ? "--check"
                         : inv.mode == Mode::kInit ? "--init"
                                                   : "--edit";
    if (help || inv.dry_run || inv.raw) {
      return Wrong(N_("%s takes no other option"), option);
    }
    if (inv.mode == Mode::kCheck) {
      if (!inv.check_file && !rest.empty() && rest.front() == "--") rest.erase(rest.begin());
      if (!inv.check_file && rest.size() == 1) {
        inv.check_file = rest.front();
        rest.clear();
      }
    }
    if (!rest.empty()) return Wrong(N_("too many arguments for %s"), option);
    return {inv, {}};
  }

  // Help wins over a name given with it.
  if (help) inv.mode = Mode::kHelp;
  if (!rest.empty()) {
    std::string name;
    // The arguments A and B become the name "A B", so a name with single blanks needs no quotes.
    for (std::size_t k = 0; k < rest.size(); ++k) {
      if (k > 0) name += ' ';
      name += rest[k];
    }
    inv.name = std::move(name);
  }
  return {inv, {}};
}

}  // namespace zukira::wrapper
