// The configuration as zukira --edit hands it to an editor, and back: CP932
// with CR LF line ends in the file, UTF-8 with LF line ends in the editor.
// Host-free, the same on every host.
//
// Line ends. The program ends a line at a CR, and takes the LF of a CR LF
// with it; a LF alone is a byte of its line. The editor is given the lines as
// an editor counts them (and as --check numbers them): a CR LF, a CR alone
// and a LF alone each end one line and become one LF. Written back, every
// line ends in CR LF. A file with CR LF throughout, or with CR alone, keeps
// the lines the program reads; a LF alone, which the program would have read
// as a byte of the line (--check reports it), becomes the line end that the
// editor showed. The last line keeps having a line end or none, as it was
// saved.
//
// A line left as it was keeps its bytes: the converter maps some characters
// to one of several CP932 forms (the NEC and IBM rows), and an untouched line
// must not change under the user's feet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zukira::wrapper {

enum class FileText {
  kCp932,     // CP932 text: it can be edited
  kUtf8,      // UTF-8 text outside ASCII: saved in the wrong charset
  kNotCp932,  // bytes that are not CP932 text
};

struct EditableCopy {
  FileText text = FileText::kCp932;
  std::string utf8;  // with kCp932: the text for the editor
};

// The bytes of the file as the editor gets them.
EditableCopy ToEditable(std::string_view cp932);

struct BackToCp932 {
  std::optional<std::string> cp932;  // the bytes of the file to write
  // Without cp932: the first character that CP932 cannot hold, its line and
  // column counted from 1 (the column in characters), and whether it is not
  // even UTF-8.
  int line = 0;
  int column = 0;
  bool not_utf8 = false;
};

// The editor's text as the file's bytes; original is the file as it was
// read, whose lines keep their bytes where the text still holds them.
BackToCp932 FromEditable(std::string_view utf8, std::string_view original);

}  // namespace zukira::wrapper
