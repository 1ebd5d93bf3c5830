/*
 * Prints the help lines in order, then returns once WaitKey does.
 */
#include "flow/help.h"

#include "flow/texts.h"
#include "runtime/key_wait.h"
#include "runtime/print.h"

namespace zukira {
void ShowHelp(Run& run) {
  for (std::string_view line : texts::kHelpScreen) PrintLine(run, line);
  WaitKey(run);
}

}  // namespace zukira
