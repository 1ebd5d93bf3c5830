// The program's output made readable where it does not go to a terminal:
// CP932 with CR LF line ends becomes the host charset with LF line ends, and
// every control byte but TAB becomes its picture, as on the screen, so that
// no byte of a name or a configuration reaches a terminal as a command.
//
// The program itself always writes CP932 to a pipe or a file; the wrapper
// reads it through a pipe and writes the converted text, so that
// "zukira memo.txt 2> run.log" reads like a screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace zukira::wrapper {

class OutputConverter {
 public:
  explicit OutputConverter(platform::HostCharset charset) : charset_(charset) {}

  // The text of every line that the bytes complete; the rest waits for more.
  std::string Feed(std::string_view bytes);
  // What remains at the end of the output.
  std::string Finish();
  // A whole output at once.
  std::string FeedAll(std::string_view bytes) {
    std::string text = Feed(bytes);
    text += Finish();
    return text;
  }

 private:
  // One line without its line end: converted where it is valid CP932, one
  // U+FFFD for each byte of a character that is not.
  std::string Convert(std::string_view line) const;

  platform::HostCharset charset_;
  std::string pending_;
};

}  // namespace zukira::wrapper
