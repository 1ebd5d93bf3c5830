/*
 * Turns the argument list into either an Invocation or a UsageError, never both. One pass reads
 * the leading options and stops at the first name, at "--" or after a check option; what remains
 * is then judged by the mode. Run options may stand before or after a stand-alone option, so their
 * conflict is tested only after the pass.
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

// The options that stand alone: each is the whole run.
struct Alone {
  std::string_view option;
  Mode mode;
};
constexpr Alone kAlone[] = {
    {"-h", Mode::kHelp},         {"--help", Mode::kHelp},   {"--version", Mode::kVersion},
    {"--dos-help", Mode::kDosHelp}, {"--init", Mode::kInit}, {"--edit", Mode::kEdit},
};

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  Invocation inv;
  std::string_view alone;  // the option that makes the mode
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // "-" alone, and anything without a leading "-", is a name.
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "-n" || arg == "--dry-run") {
      inv.dry_run = true;
      continue;
    }
    if (arg == "-q" || arg == "--quiet") {
      inv.quiet = true;
      continue;
    }
    if (arg == "--raw") {
      inv.raw = true;
      continue;
    }
    Mode mode = Mode::kRun;
    bool known = false;
    for (const Alone& a : kAlone) {
      if (arg == a.option) {
        mode = a.mode;
        known = true;
      }
    }
    if (arg == "--check" || arg.starts_with("--check=")) {
      mode = Mode::kCheck;
      known = true;
      // "--check=" has 8 characters, so "--check=my.cfg" gives "my.cfg"; nothing after the sign
      // gives an empty name, which still counts as a file given.
      if (arg != "--check") inv.check_file = std::string(arg.substr(8));
    }
    if (!known) return Wrong(N_("unknown option %s"), std::string(arg));
    // A repeated stand-alone option is refused too, even the same one twice.
    if (!alone.empty()) return Wrong(N_("%s takes no other option"), std::string(arg));
    alone = arg.substr(0, arg.find('='));
    inv.mode = mode;
    // Option reading ends here, so in "--check -n" the "-n" is the file to check.
    if (mode == Mode::kCheck) {
      ++i;
      break;
    }
  }
  std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

  if (inv.mode == Mode::kRun) {
    inv.names = std::move(rest);
    return {inv, {}};
  }
  // The other modes take none of the run's options.
  if (inv.dry_run || inv.quiet || (inv.raw && inv.mode != Mode::kDosHelp)) {
    return Wrong(N_("%s takes no other option"), std::string(alone));
  }
  if (inv.mode == Mode::kCheck) {
    // The pass stopped before this "--", so it is still in the rest and is dropped here; "--check
    // -- FILE" then equals "--check FILE".
    if (!inv.check_file && !rest.empty() && rest.front() == "--") rest.erase(rest.begin());
    if (!inv.check_file && rest.size() == 1) {
      inv.check_file = rest.front();
      rest.clear();
    }
  }
  if (!rest.empty()) return Wrong(N_("too many arguments for %s"), std::string(alone));
  return {inv, {}};
}

}  // namespace zukira::wrapper
