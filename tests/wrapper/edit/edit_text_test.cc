// The text that zukira --edit hands to the editor and takes back: CP932 with
// CR LF in the file, UTF-8 with LF in the editor, untouched lines kept byte
// for byte, and the place of a character that CP932 cannot hold.
#include "wrapper/edit/edit_text.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/texts.h"

namespace zukira::wrapper {
namespace {

using test::Cp;
using test::Lines;
using test::Readable;
using test::Utf8;

TEST(EditText, TheEditorGetsUtf8WithOneLfPerLineEnd) {
  struct Case {
    std::string label;
    std::string file;
    std::string editor;
  };
  const std::vector<Case> cases = {
      {"crlf", Lines({"MEMO,cat", Cp(u8"メモ,less"), Cp(u8"ﾒﾓ,more")}),
       Utf8(u8"MEMO,cat\nメモ,less\nﾒﾓ,more\n")},
      {"no final line end", "A,x\r\nB,y", "A,x\nB,y"},
      // 0xC0 0xB1 would be a UTF-8 sequence but for its overlong form.
      {"half-width katakana", Cp(u8"ﾀｱ,cat\r\n"), Utf8(u8"ﾀｱ,cat\n")},
      {"cr alone", "A,x\rB,y\r\n", "A,x\nB,y\n"},
      {"lf alone", "A,x\nB,y\r\n", "A,x\nB,y\n"},
      {"lf cr", "A,x\n\rB,y", "A,x\n\nB,y"},
      {"cr cr lf", "A,x\r\r\nB,y", "A,x\n\nB,y"},
      {"empty", "", ""},
      {"end of file mark and nul kept", std::string("A,x\r\n\0\x1A", 7),
       std::string("A,x\n\0\x1A", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EditableCopy copy = ToEditable(c.file);
    EXPECT_EQ(copy.text, FileText::kCp932);
    EXPECT_EQ(copy.utf8, c.editor);
  }
}

TEST(EditText, FilesThatAreNotCp932TextAreNotEdited) {
  struct Case {
    std::string label;
    std::string file;
    FileText text;
  };
  // Most of these bytes are valid CP932 too: UTF-8 is told first.
  const std::vector<Case> cases = {
      {"utf-8 katakana", Utf8(u8"メモ,cat\r\n"), FileText::kUtf8},
      {"utf-8 without a cp932 form", Utf8(u8"X,café\r\n"), FileText::kUtf8},
      {"utf-8 mark", "\xEF\xBB\xBFMEMO,cat\r\n", FileText::kUtf8},
      {"byte 0xFF", "MEMO,cat\r\nX,\xFF\r\n", FileText::kNotCp932},
      {"lead byte before the line end", "X,\x82\r\n", FileText::kNotCp932},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ToEditable(c.file).text, c.text);
  }
}

TEST(EditText, BackInCp932WithCrLfAndUntouchedLinesKeepTheirBytes) {
  // Lines of the NEC and IBM rows, whose characters the converter writes in
  // another of their CP932 forms (0x8790 and 0xEEE0 come back as 0x81E0 and
  // 0xFBFC).
  const std::string nec = "X,\x87\x90\xEE\xE0";
  const std::string file = Lines({"' " + Cp(u8"説明"), nec, "MEMO,cat"});
  struct Case {
    std::string label;
    std::string original;
    std::string edited;  // empty: the text as the editor got it
    std::string want;
  };
  const std::vector<Case> cases = {
      {"unchanged", file, "", file},
      {"without its last line end", "A,x\r\nB,y", "", "A,x\r\nB,y"},
      {"a line added", file, ToEditable(file).utf8 + Utf8(u8"メモ,cat\n"),
       file + Lines({Cp(u8"メモ,cat")})},
      {"lines moved", file, "MEMO,cat\n" + ToEditable(nec).utf8 + "\n",
       Lines({"MEMO,cat", nec})},
      {"lone ends become crlf", "A,x\nB,y\rC,z\r\n", "A,x\nB,y\nC,z\nD,w\n",
       Lines({"A,x", "B,y", "C,z", "D,w"})},
      {"crlf from the editor", "A,x\r\n", "A,x\r\nB,y\r\n", Lines({"A,x", "B,y"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string edited = c.edited.empty() ? ToEditable(c.original).utf8 : c.edited;
    BackToCp932 back = FromEditable(edited, c.original);
    ASSERT_TRUE(back.cp932) << "line " << back.line << " column " << back.column;
    EXPECT_EQ(*back.cp932, c.want) << Readable(*back.cp932);
  }
}

TEST(EditText, ACharacterThatCp932LacksIsNamedByLineAndColumn) {
  struct Case {
    std::string edited;
    int line;
    int column;  // in characters
    bool not_utf8;
  };
  const std::vector<Case> cases = {
      {Utf8(u8"MEMO,cat\nX,café\n"), 2, 6, false},
      {Utf8(u8"メモ,😀\n"), 1, 4, false},
      {Utf8(u8"é"), 1, 1, false},
      {"A,x\nB,y\nC,\xFF\n", 3, 3, true},
      {Utf8(u8"メモ,") + "\xE3\x83", 1, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edited);
    BackToCp932 back = FromEditable(c.edited, Lines({"MEMO,cat"}));
    EXPECT_FALSE(back.cp932);
    EXPECT_EQ(back.line, c.line);
    EXPECT_EQ(back.column, c.column);
    EXPECT_EQ(back.not_utf8, c.not_utf8);
  }
}

// The host's side of the edit, as a test sets it up and records it.
class FakeEditedCopy final : public EditedCopy {
 public:
  std::optional<std::string> text;
  bool file_unchanged = true;
  bool replace_fails = false;
  std::optional<std::string> replaced;
  std::optional<bool> kept;  // how the private directory was cleaned up
  bool checked = false;

  std::optional<std::string> Text() override { return text; }
  bool FileUnchanged() override { return file_unchanged; }
  bool Replace(std::string_view bytes, std::string* why) override {
    if (replace_fails) {
      *why = "the disk is full";
      return false;
    }
    replaced = std::string(bytes);
    return true;
  }
  std::optional<std::string> WriteBeside(std::string_view suffix, std::string_view bytes,
                                         bool* taken_there, std::string* why) override {
    const std::string name = "F" + std::string(suffix);
    if (taken.count(name) > 0) {
      *taken_there = true;
      return std::nullopt;
    }
    if (beside_fails) {
      *why = "a read-only file system";
      return std::nullopt;
    }
    beside[name] = std::string(bytes);
    return name;
  }
  void CleanUp(bool keep_copy) override {
    EXPECT_FALSE(kept) << "cleaned up twice";
    kept = keep_copy;
  }
  void Check(bool) override { checked = true; }

  std::set<std::string> taken;  // names beside the file that are there already
  bool beside_fails = false;
  std::map<std::string, std::string> beside;  // what was written beside it
};

// An edited text that cannot be written back is kept beside the file, under
// the first free name; only where none can be written there does the copy
// stay in the private directory.
TEST(EditTakeBack, WritesOnlyAChangedTextAndKeepsTheCopyWhenItCannot) {
  const std::string file = Lines({"' " + Cp(u8"説明"), "MEMO,cat"});
  const EditableCopy copy = ToEditable(file);
  const std::string added = copy.utf8 + Utf8(u8"メモ,less\n");
  const std::string lacks = copy.utf8 + Utf8(u8"é\n");
  const std::string lacks_said =
      "zukira: line 3, column 1 of the edited text holds a character that CP932 does not "
      "have; F is left as it is\n";
  std::set<std::string> all_taken = {"F.edited"};
  for (int n = 2; n <= 9; ++n) all_taken.insert("F.edited." + std::to_string(n));
  struct Case {
    std::string label;
    std::optional<std::string> text;
    bool file_unchanged;
    bool replace_fails;
    int status;
    std::optional<std::string> replaced;
    std::optional<bool> kept;
    bool checked;
    std::string said;
    std::set<std::string> taken = {};
    bool beside_fails = false;
    std::map<std::string, std::string> beside = {};
  };
  const std::vector<Case> cases = {
      {"unchanged", copy.utf8, true, false, 0, std::nullopt, false, true,
       "zukira: F is unchanged\n"},
      {"a line added", added, true, false, 0, file + Lines({Cp(u8"メモ,less")}), false, true,
       "zukira: wrote F in CP932 with CR LF line ends\n"},
      {"the copy unreadable", std::nullopt, true, false, 1, std::nullopt, false, false,
       "zukira: cannot read the edited copy E; F is left as it is\n"},
      {"a character CP932 lacks", lacks, true, false, 1, std::nullopt, false, false,
       lacks_said + "zukira: the edited copy is kept in F.edited\n", {}, false,
       {{"F.edited", lacks}}},
      {"the file changed meanwhile", added, false, false, 1, std::nullopt, false, false,
       "zukira: F changed while it was being edited; it is left as it is\n"
       "zukira: the edited copy is kept in F.edited\n", {}, false, {{"F.edited", added}}},
      {"the replacement fails", added, true, true, 1, std::nullopt, false, false,
       "zukira: cannot replace F: the disk is full\nzukira: the edited copy is kept in F.edited\n",
       {}, false, {{"F.edited", added}}},
      {"an earlier copy beside it", lacks, true, false, 1, std::nullopt, false, false,
       lacks_said + "zukira: the edited copy is kept in F.edited.2\n", {"F.edited"}, false,
       {{"F.edited.2", lacks}}},
      {"every name beside it taken", lacks, true, false, 1, std::nullopt, true, false,
       lacks_said + "zukira: cannot put the edited copy beside F: every name for it is taken; "
                    "it is kept in E\n",
       all_taken},
      {"nothing can be written beside it", lacks, true, false, 1, std::nullopt, true, false,
       lacks_said + "zukira: cannot put the edited copy beside F: a read-only file system; "
                    "it is kept in E\n",
       {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeEditedCopy host;
    host.text = c.text;
    host.file_unchanged = c.file_unchanged;
    host.replace_fails = c.replace_fails;
    host.taken = c.taken;
    host.beside_fails = c.beside_fails;
    ::testing::internal::CaptureStderr();
    int status = TakeBack(host, "F", "E", copy, file, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(host.replaced, c.replaced);
    EXPECT_EQ(host.kept, c.kept);
    EXPECT_EQ(host.checked, c.checked);
    EXPECT_EQ(host.beside, c.beside);
  }
}

}  // namespace
}  // namespace zukira::wrapper
