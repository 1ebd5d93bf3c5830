#include "wrapper/run/options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "wrapper/text/i18n.h"

namespace zukira::wrapper {
namespace {

// The keys of the options that have no letter.
enum : int {
  kRawKey = 256,
  kVersionKey,
  kDosHelpKey,
  kCheckKey,
  kInitKey,
  kEditKey,
  kPauseKey,
};

constexpr std::string_view kLetters = "hnq";
constexpr LongOption kLongOptions[] = {
    {"dry-run", false, 'n'},   {"quiet", false, 'q'},           {"raw", false, kRawKey},
    {"pause", true, kPauseKey}, {"check", true, kCheckKey},      {"edit", false, kEditKey},
    {"init", false, kInitKey}, {"dos-help", false, kDosHelpKey}, {"help", false, 'h'},
    {"version", false, kVersionKey},
};

// The options that make the mode: each is the whole run.
struct ModeOption {
  int key;
  Mode mode;
};
constexpr ModeOption kModeOptions[] = {
    {'h', Mode::kHelp},         {kVersionKey, Mode::kVersion}, {kDosHelpKey, Mode::kDosHelp},
    {kCheckKey, Mode::kCheck}, {kInitKey, Mode::kInit},       {kEditKey, Mode::kEdit},
};

ParsedArguments Wrong(const char* message, std::string detail = {}, std::string more = {}) {
  ParsedArguments parsed;
  parsed.error = {message, std::move(detail), std::move(more)};
  return parsed;
}

const LongOption* LongOptionOf(int key) {
  for (const LongOption& o : kLongOptions) {
    if (o.key == key) return &o;
  }
  return nullptr;
}

// An option as the user knows it: its letter when it came as one, else its
// long name whole.
std::string OptionName(const ScannedOption& found, const std::vector<std::string>& args) {
  const LongOption* long_option = LongOptionOf(found.key);
  if (!args[found.element].starts_with("--") && kLetters.find(static_cast<char>(found.key)) !=
                                                    std::string_view::npos) {
    return std::string("-") + static_cast<char>(found.key);
  }
  return long_option != nullptr ? "--" + std::string(long_option->name) : std::string();
}

// Why the scanner refused an option: an unknown letter, a beginning that no
// long option has or that several have, or a value for an option that takes
// none.
ParsedArguments Refusal(const ScannedOption& found, const std::vector<std::string>& args) {
  if (found.letter != 0) return Wrong(N_("unknown option %s"), std::string("-") + found.letter);
  std::string_view word = args[found.element];
  const std::size_t equals = word.find('=');
  const std::string_view typed = word.substr(0, equals);
  const std::string_view name = typed.substr(2);
  std::vector<const LongOption*> candidates;
  for (const LongOption& o : kLongOptions) {
    if (std::string_view(o.name) == name) {
      candidates = {&o};
      break;
    }
    if (std::string_view(o.name).starts_with(name)) candidates.push_back(&o);
  }
  if (candidates.size() > 1) {
    std::sort(candidates.begin(), candidates.end(), [](const LongOption* a, const LongOption* b) {
      return std::string_view(a->name) < std::string_view(b->name);
    });
    std::string names;
    for (const LongOption* o : candidates) {
      if (!names.empty()) names += ", ";
      names += "--" + std::string(o->name);
    }
    return Wrong(N_("the option %s is ambiguous: it begins %s"), std::string(typed), names);
  }
  if (candidates.size() == 1 && equals != std::string_view::npos) {
    return Wrong(N_("the option %s takes no value"), "--" + std::string(candidates[0]->name));
  }
  return Wrong(N_("unknown option %s"), std::string(typed));
}

}  // namespace

bool KeepsScreen(const Invocation& invocation, bool pauses) {
  return invocation.mode == Mode::kRun &&
         (invocation.quiet || (pauses && invocation.pause != PauseWhen::kNever));
}

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  Invocation inv;
  std::string alone;  // the option that makes the mode, as the user knows it
  std::optional<ParsedArguments> wrong;
  const std::size_t end = ScanOptions(args, kLetters, kLongOptions, [&](const ScannedOption& found) {
    if (found.key == ScannedOption::kRefused) {
      wrong = Refusal(found, args);
      return false;
    }
    switch (found.key) {
      case 'n':
        inv.dry_run = true;
        return true;
      case 'q':
        inv.quiet = true;
        return true;
      case kRawKey:
        inv.raw = true;
        return true;
      case kPauseKey:
        if (!found.value || *found.value == "error") {
          inv.pause = PauseWhen::kError;
        } else if (*found.value == "always") {
          inv.pause = PauseWhen::kAlways;
        } else {
          wrong = Wrong(N_("--pause takes error or always, not %s"), *found.value);
          return false;
        }
        return true;
      default:
        break;
    }
    const std::string name = OptionName(found, args);
    if (!alone.empty()) {
      wrong = Wrong(N_("%s takes no other option"), name);
      return false;
    }
    alone = name;
    for (const ModeOption& m : kModeOptions) {
      if (m.key == found.key) inv.mode = m.mode;
    }
    if (inv.mode == Mode::kCheck) {
      inv.check_file = found.value;
      // The argument after --check is its FILE, whatever it begins with.
      return false;
    }
    return true;
  });
  if (wrong) return *wrong;
  std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(end), args.end());

  if (inv.mode == Mode::kRun) {
    inv.names = std::move(rest);
    return {inv, {}};
  }
  // The other modes take none of the run's options but -q, and --raw is for
  // the program's help screen alone.
  if (inv.dry_run || inv.pause != PauseWhen::kNever ||
      (inv.raw && inv.mode != Mode::kDosHelp)) {
    return Wrong(N_("%s takes no other option"), alone);
  }
  if (inv.mode == Mode::kCheck) {
    if (!inv.check_file && !rest.empty() && rest.front() == "--") rest.erase(rest.begin());
    if (!inv.check_file && rest.size() == 1) {
      inv.check_file = rest.front();
      rest.clear();
    }
  }
  if (!rest.empty()) return Wrong(N_("too many arguments for %s"), alone);
  return {inv, {}};
}

}  // namespace zukira::wrapper
