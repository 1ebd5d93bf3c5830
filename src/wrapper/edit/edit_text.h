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

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "wrapper/system/cfg_location.h"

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

// The steps of zukira --edit that are the same on every host; each host does
// the calls (edit-posix.cc, edit-win32.cc).

// The exit status when the file is not CP932 text, or no editor could be
// started (no private directory for the copy, or no copy there), or the
// editor failed, or its text could not be converted or written.
inline constexpr int kEditFailed = 1;

// The configuration that the program reads (where), or, when there is none
// and the example may be put in its place, the path that put_example gives:
// it puts the example in the directory that it is handed (made as --init
// makes it), says why when it cannot, and gives nothing then. The example
// goes in the directory that ZUKIRA names when that exists, and on drive
// A: also when its directory is missing. Nothing, with the reason said, when
// neither is there.
std::optional<std::string> ConfigurationToEdit(
    const CfgLocation& where, const platform::HostCharset& charset,
    const std::function<std::optional<std::string>(const std::string& dir)>& put_example);

// The editor: the user's VISUAL, else EDITOR (an empty one counts as unset),
// else the host's own.
std::string ChooseEditor(const std::optional<std::string>& visual,
                         const std::optional<std::string>& editor, std::string_view own);

// Whether a file of this text is opened; when it is not, says why (name is
// the file as it is shown).
bool OpensForEditing(FileText text, const std::string& name);

// What a host does once its editor has ended with status 0.
class EditedCopy {
 public:
  virtual ~EditedCopy() = default;
  // The bytes of the edited copy; nothing when it cannot be read.
  virtual std::optional<std::string> Text() = 0;
  // Whether the file is still the one that was read.
  virtual bool FileUnchanged() = 0;
  // Replaces the file by one that holds the bytes, whole or not at all,
  // with the file's owner, group, mode and what else of it the host keeps;
  // false, with the host's reason in *why, when it cannot, and the file is
  // left as it was.
  virtual bool Replace(std::string_view bytes, std::string* why) = 0;
  // Writes the text into a new file beside the file, named as the file and
  // then suffix, with the file's mode: its path as shown. Nothing when it
  // cannot; *taken then says whether a file of that name is there already,
  // and otherwise *why holds the host's reason.
  virtual std::optional<std::string> WriteBeside(std::string_view suffix, std::string_view text,
                                                 bool* taken, std::string* why) = 0;
  // Removes the private directory, or with keep_copy all in it but the
  // edited copy.
  virtual void CleanUp(bool keep_copy) = 0;
  // Prints what --check finds in the file (quiet: only the findings).
  virtual void Check(bool quiet) = 0;
};

// Nothing changes: the reason said, the private directory gone; kEditFailed.
int LeftAsItWas(EditedCopy& host, const std::string& why);

// The edited copy (shown as edited) taken back into the file (shown as name):
// nothing written when it is as it was handed to the editor (copy), else
// converted to the file's bytes against the original and written, unless a
// character has no CP932 form, the file changed meanwhile or cannot be
// replaced. Then the edited text is kept beside the file, as FILE.edited
// (FILE.edited.2 to FILE.edited.9 when that is taken), and said where; only
// when it cannot be put there is the edited copy kept where the editor left
// it. quiet: no line that says that the file was written or is unchanged,
// and only the findings of its check. Returns the exit status.
int TakeBack(EditedCopy& host, const std::string& name, const std::string& edited,
             const EditableCopy& copy, std::string_view original, bool quiet);

}  // namespace zukira::wrapper
