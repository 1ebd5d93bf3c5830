// The console's output operations as steps of the program: each makes the
// break check before it runs, and an error it raises (a failing printer echo)
// goes to the error trap like that of any other step.
#pragma once

#include <cstdint>
#include <string_view>

namespace zukira {

struct Run;

// The text, then a line end; the empty text gives an empty line.
void PrintLine(Run& run, std::string_view text);
// The text; the next output follows it on the same line.
void PrintText(Run& run, std::string_view text);
// The text, then an advance to the next print zone.
void PrintZoned(Run& run, std::string_view text);
// The number item (sign, digits, one blank), then a line end.
void PrintNumberLine(Run& run, std::int16_t number);

}  // namespace zukira
