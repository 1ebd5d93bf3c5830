/*
 * Runs each console output call as one Step, so a BasicError from it reaches Settle; if the trap
 * resumes, the output is not retried.
 */
#include "runtime/print.h"

#include "runtime/step.h"

namespace zukira {

void PrintLine(Run& run, std::string_view text) {
  Step(run, [&] { run.con.Line(text); });
}

void PrintText(Run& run, std::string_view text) {
  Step(run, [&] { run.con.Text(text); });
}

void PrintZoned(Run& run, std::string_view text) {
  Step(run, [&] { run.con.Zoned(text); });
}

void PrintNumberLine(Run& run, std::int16_t number) {
  Step(run, [&] { run.con.NumberLine(number); });
}

}  // namespace zukira
