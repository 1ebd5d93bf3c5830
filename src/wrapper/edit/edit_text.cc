#include "wrapper/edit/edit_text.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "config/cfg_dir.h"
#include "platform/charset.h"
#include "platform/utf8.h"
#include "wrapper/check/check_report.h"
#include "wrapper/init/example_place.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {
namespace {

// The names that an edited copy kept beside its file may take: FILE.edited,
// then FILE.edited.2 and on.
constexpr int kKeptNames = 9;

// The lines of a text as an editor counts them, without their line ends: a
// CR LF, a CR or a LF ends one. The last piece is what follows the last line
// end, empty when the text ends with one; joined again by one line end, the
// pieces give the text back with its line ends made one kind. (Neither CR
// nor LF is ever the second byte of a CP932 character.)
std::vector<std::string_view> EditorLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The bytes of the character that begins the text, read as UTF-8: its first
// byte and the continuation bytes after it, four bytes at most.
std::size_t CharacterSize(std::string_view text) {
  std::size_t size = 1;
  while (size < text.size() && size < 4 && platform::utf8::IsContinuation(text[size])) ++size;
  return size;
}

// Whether a character so cut is one UTF-8 sequence: as many bytes as its
// first byte asks for, of the shape an editor writes.
bool IsUtf8Sequence(std::string_view character) {
  return platform::utf8::Decode(character, platform::utf8::Strictness::kShape).length ==
         character.size();
}

}  // namespace

EditableCopy ToEditable(std::string_view cp932) {
  // UTF-8 outside ASCII is taken for what it is, though much of it would
  // pass for CP932 (a katakana in UTF-8 is three CP932 characters).
  if (!platform::IsAscii(cp932) &&
      platform::utf8::IsValid(cp932, platform::utf8::Strictness::kShape)) {
    return {FileText::kUtf8, {}};
  }

  EditableCopy copy;
  bool first = true;
  for (std::string_view line : EditorLines(cp932)) {
    std::optional<std::string> text = platform::Cp932ToUtf8(line);
    if (!text) return {FileText::kNotCp932, {}};
    if (!first) copy.utf8 += '\n';
    copy.utf8 += *text;
    first = false;
  }
  return copy;
}

BackToCp932 FromEditable(std::string_view utf8, std::string_view original) {
  // The text of each line of the file, and the bytes that the file held for
  // it (the first line with that text).
  std::map<std::string, std::string_view, std::less<>> kept;
  for (std::string_view line : EditorLines(original)) {
    if (std::optional<std::string> text = platform::Cp932ToUtf8(line)) kept.emplace(*text, line);
  }

  BackToCp932 back;
  std::string out;
  int number = 0;
  for (std::string_view line : EditorLines(utf8)) {
    if (++number > 1) out += "\r\n";
    if (auto same = kept.find(line); same != kept.end()) {
      out += same->second;
      continue;
    }
    if (std::optional<std::string> bytes = platform::Utf8ToCp932(line)) {
      out += *bytes;
      continue;
    }
    back.line = number;
    back.column = 1;
    for (std::size_t i = 0; i < line.size(); ++back.column) {
      std::string_view character = line.substr(i, CharacterSize(line.substr(i)));
      back.not_utf8 = !IsUtf8Sequence(character);
      if (back.not_utf8 || !platform::Utf8ToCp932(character)) return back;
      i += character.size();
    }
    back.column = 1;  // each character alone converts: the line as a whole
    return back;
  }
  back.cp932 = std::move(out);
  return back;
}

std::optional<std::string> ConfigurationToEdit(
    const CfgLocation& where, const platform::HostCharset& charset,
    const std::function<std::optional<std::string>(const std::string& dir)>& put_example) {
  if (where.file.ok()) return where.file.value;
  std::optional<std::string> dir = ExampleDirectory(where);
  if (!dir) {
    Complain(WhyNotOpened(where, charset));
    return std::nullopt;
  }
  std::optional<std::string> path = put_example(*dir);
  if (!path) return std::nullopt;
  Complain(Format(_("there was no ZUKIRA.CFG: put the example configuration in %s first"),
                  VisibleHostText(*path, charset).c_str()));
  return path;
}

std::string ChooseEditor(const std::optional<std::string>& visual,
                         const std::optional<std::string>& editor, std::string_view own) {
  if (visual && !visual->empty()) return *visual;
  if (editor && !editor->empty()) return *editor;
  return std::string(own);
}

bool OpensForEditing(FileText text, const std::string& name) {
  if (text == FileText::kUtf8) {
    Complain(Format(_("%s is UTF-8 text, not CP932: it is not opened "
                      "(`zukira --check` tells more)"),
                    name.c_str()));
    return false;
  }
  if (text == FileText::kNotCp932) {
    Complain(Format(_("%s is not CP932 text: it is not opened "
                      "(`zukira --check` shows where)"),
                    name.c_str()));
    return false;
  }
  return true;
}

int LeftAsItWas(EditedCopy& host, const std::string& why) {
  Complain(why);
  host.CleanUp(false);
  return kEditFailed;
}

int TakeBack(EditedCopy& host, const std::string& name, const std::string& edited,
             const EditableCopy& copy, std::string_view original, bool quiet) {
  // The file as it is now, checked as --check checks it.
  auto checked = [&](const std::string& what_happened) {
    if (!quiet) Complain(what_happened);
    std::fflush(stderr);
    host.Check(quiet);
    return 0;
  };
  std::optional<std::string> text = host.Text();
  if (!text) {
    return LeftAsItWas(host, Format(_("cannot read the edited copy %s; %s is left as it is"),
                                    edited.c_str(), name.c_str()));
  }
  if (*text == copy.utf8) {
    host.CleanUp(false);
    return checked(Format(_("%s is unchanged"), name.c_str()));
  }

  BackToCp932 back = FromEditable(*text, original);
  bool written = false;
  std::string why;
  if (!back.cp932) {
    Complain(Format(back.not_utf8
                        ? _("line %d, column %d of the edited text is not UTF-8; "
                            "%s is left as it is")
                        : _("line %d, column %d of the edited text holds a character "
                            "that CP932 does not have; %s is left as it is"),
                    back.line, back.column, name.c_str()));
  } else if (!host.FileUnchanged()) {
    Complain(Format(_("%s changed while it was being edited; it is left as it is"),
                    name.c_str()));
  } else if (!host.Replace(*back.cp932, &why)) {
    Complain(Format(_("cannot replace %s: %s"), name.c_str(), why.c_str()));
  } else {
    written = true;
  }
  if (written) {
    host.CleanUp(false);
    return checked(Format(_("wrote %s in CP932 with CR LF line ends"), name.c_str()));
  }
  // The edited text is the user's work: it stays where the file is, never
  // in a place for temporary files.
  std::string beside_why;
  std::optional<std::string> beside;
  for (int n = 1; n <= kKeptNames && !beside; ++n) {
    const std::string suffix = n == 1 ? ".edited" : ".edited." + std::to_string(n);
    bool taken = false;
    beside = host.WriteBeside(suffix, *text, &taken, &beside_why);
    if (!beside && !taken) break;
    if (!beside && n == kKeptNames) beside_why = _("every name for it is taken");
  }
  host.CleanUp(!beside);
  if (beside) {
    Complain(Format(_("the edited copy is kept in %s"), beside->c_str()));
  } else {
    Complain(Format(_("cannot put the edited copy beside %s: %s; it is kept in %s"),
                    name.c_str(), beside_why.c_str(), edited.c_str()));
  }
  return kEditFailed;
}

}  // namespace zukira::wrapper
