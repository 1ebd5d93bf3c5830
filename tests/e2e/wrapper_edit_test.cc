// zukira --edit, run as a user runs it, with a small sh script for the
// editor: the configuration that the program reads opened as UTF-8 with LF
// line ends in a private directory, written back in CP932 with CR LF when it
// changed, and left byte for byte as it was whenever it cannot be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Cp;
using test::Lines;
using test::Readable;

const std::string kExample = std::string(ZUKIRA_EXAMPLES) + "/ZUKIRA.CFG";

// A scratch tree: cfg/ (ZUKIRA), tmp/ (TMPDIR, where the private directory
// is made) and editors in bin/ that record what they were given in seen/.
class EditRun {
 public:
  EditRun() {
    dir_.Mkdir("cfg");
    dir_.Mkdir("tmp");
    dir_.Mkdir("seen");
    options_ = OptionsIn(dir_, {"--edit"},
                         {{"ZUKIRA", dir_ / "cfg"}, {"TMPDIR", dir_ / "tmp"}});
    options_.program = ZUKIRA_WRAPPER;
    options_.stdin_null = true;
  }

  const TempDir& dir() const { return dir_; }
  Options& options() { return options_; }
  std::string cfg() const { return dir_ / "cfg/ZUKIRA.CFG"; }
  void Config(const std::string& bytes) const { dir_.Write("cfg/ZUKIRA.CFG", bytes); }

  // An editor that keeps a copy of the file it got (its last argument), its
  // arguments and the mode of the file's directory in seen/, then runs body
  // (on "$1" when the setting is the editor's path alone).
  std::string Editor(const std::string& name, const std::string& body) const {
    std::string seen = dir_ / "seen";
    std::string path = dir_.Write(
        "bin/" + name, "#!/bin/sh\nfor f; do :; done\ncp \"$f\" '" + seen +
                           "/text'\nprintf '%s\\n' \"$@\" > '" + seen +
                           "/args'\nstat -c %a \"$(dirname \"$f\")\" > '" + seen + "/mode'\n" +
                           body + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  std::optional<std::string> Seen(const std::string& what) const {
    return ReadFile(dir_ / ("seen/" + what));
  }

  Result Run() {
    Result result = RunPiped(options_);
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.exited);
    return result;
  }

  // What is left in tmp/: the private directories and the files in them.
  std::vector<std::string> LeftInTmp() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / "tmp")) {
      names.push_back(entry.path().lexically_relative(dir_ / "tmp").string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  TempDir dir_;
  Options options_;
};

const std::string kAppendMemo = Utf8(u8"printf 'メモ,cat\\n' >> \"$1\"");

TEST(WrapperEdit, AnEntryAddedInUtf8IsWrittenInCp932AndTheProgramTakesIt) {
  EditRun run;
  const std::string before = Lines({"' " + Cp(u8"説明"), "README,less"});
  run.Config(before);
  chmod(run.cfg().c_str(), 0640 | S_ISUID);
  run.options().env["VISUAL"] = run.Editor("append", kAppendMemo);
  Result r = run.Run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zukira: wrote " + run.cfg() + " in CP932 with CR LF line ends\n");
  EXPECT_EQ(r.out, run.cfg() + ": no findings\n");
  EXPECT_EQ(ReadFile(run.cfg()), before + Lines({Cp(u8"メモ,cat")}))
      << Readable(ReadFile(run.cfg()).value_or(""));
  struct stat st {};
  ASSERT_EQ(stat(run.cfg().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // The editor got UTF-8 with LF line ends, as ZUKIRA.CFG of a directory of
  // its own under TMPDIR, which is gone afterwards.
  EXPECT_EQ(run.Seen("text"), Utf8(u8"' 説明\nREADME,less\n"));
  EXPECT_EQ(run.Seen("mode"), "700\n");
  std::string arg = run.Seen("args").value_or("");
  EXPECT_TRUE(arg.starts_with(run.dir() / "tmp/zukira-edit.")) << arg;
  EXPECT_TRUE(arg.ends_with("/ZUKIRA.CFG\n")) << arg;
  EXPECT_EQ(run.LeftInTmp(), std::vector<std::string>{});

  TempDir work;
  work.Write(Utf8(u8"メモ.txt"), "memo\n");
  Options dry = OptionsIn(work, {"-n", Utf8(u8"メモ.txt")}, {{"ZUKIRA", run.dir() / "cfg"}});
  dry.program = ZUKIRA_WRAPPER;
  dry.stdin_null = true;
  Result taken = RunPiped(dry);
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_TRUE(taken.out.ends_with(Utf8(u8"cat 'メモ.txt'\n"))) << taken.out;
}

struct KeptCase {
  std::string label;
  std::string file;    // ZUKIRA.CFG before the run
  std::string editor;  // the editor's body; empty: no editor may run
  int status;
  std::string err;     // standard error, a regular expression; @ is the file
  bool copy_kept;      // the edited copy is left in the private directory
};

class WrapperEditKeeps : public ::testing::TestWithParam<KeptCase> {};

// Each of these leaves ZUKIRA.CFG byte for byte as it was.
TEST_P(WrapperEditKeeps, TheFileAsItWas) {
  const KeptCase& c = GetParam();
  EditRun run;
  run.Config(c.file);
  run.options().env["VISUAL"] = run.Editor("editor", c.editor);
  Result r = run.Run();
  EXPECT_EQ(r.status, c.status) << r.err;
  std::string err = std::regex_replace(c.err, std::regex("@"), run.cfg());
  EXPECT_TRUE(std::regex_match(r.err, std::regex(err))) << r.err;
  EXPECT_EQ(ReadFile(run.cfg()), c.file);
  EXPECT_EQ(run.Seen("args").has_value(), !c.editor.empty());
  std::vector<std::string> left = run.LeftInTmp();
  if (!c.copy_kept) {
    EXPECT_EQ(left, std::vector<std::string>{});
    return;
  }
  // Only the copy is kept, with the text as the editor left it, and the
  // message names it.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1], left[0] + "/ZUKIRA.CFG");
  EXPECT_NE(r.err.find(run.dir() / "tmp/" + left[1]), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(run.dir() / "tmp/" + left[1]),
            run.Seen("text").value_or("") + Utf8(u8"X,café 😀\n"));
}

const std::string kTwoLines = Lines({"MEMO,cat", Cp(u8"メモ,less")});
const std::string kKeptAt = "zukira: the edited copy is kept in .*/ZUKIRA\\.CFG\n";

const KeptCase kWrapperEditKeepsCases[] = {
    KeptCase{"CharacterCp932Lacks", kTwoLines,
             Utf8(u8"printf 'X,café 😀\\n' >> \"$1\"; mkdir -p \"$1.d\"; : > \"$1~\""), 1,
             "zukira: line 3, column 6 of the edited text holds a character that CP932 "
             "does not have; @ is left as it is\n" + kKeptAt,
             true},
    KeptCase{"EditorFails", kTwoLines, kAppendMemo + "; exit 3", 1,
             "zukira: the editor ended with status 3; @ is left as it is\n", false},
    // An editor told to give up (vi's :cq) ends with 1.
    KeptCase{"EditorGivesUp", kTwoLines, kAppendMemo + "; exit 1", 1,
             "zukira: the editor ended with status 1; @ is left as it is\n", false},
    // An editor that writes the text back as it was.
    KeptCase{"Unchanged", "MEMO,cat\nREADME,less\rX,y", "cp \"$1\" \"$1.new\"; mv \"$1.new\" \"$1\"",
             0, "zukira: @ is unchanged\n", false},
    KeptCase{"NotCp932", Lines({"MEMO,cat", "X,\xFF"}), "", 1,
             "zukira: @ is not CP932 text: it is not opened \\(`zukira --check` shows "
             "where\\)\n",
             false},
    KeptCase{"Utf8", Utf8(u8"MEMO,cat\r\nメモ,less\r\n"), "", 1,
             "zukira: @ is UTF-8 text, not CP932: it is not opened \\(`zukira --check` "
             "tells more\\)\n",
             false},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapperEditKeeps,
    ::testing::ValuesIn(kWrapperEditKeepsCases),
    ByLabel());

TEST(WrapperEdit, TheLineAndColumnAreToldInTheUsersLanguage) {
  EditRun run;
  run.Config(kTwoLines);
  run.options().env["LANGUAGE"] = "ja";
  run.options().env["VISUAL"] = run.Editor("editor", Utf8(u8"printf '\\tメモ,é\\n' >> \"$1\""));
  Result r = run.Run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            Utf8(u8"zukira: 編集した文字列の 3 行目 5 文字目に CP932 にない文字があります。") +
                run.cfg() + Utf8(u8" はそのままです\n"));
  EXPECT_EQ(ReadFile(run.cfg()), kTwoLines);
}

// A file that another writer changed while the editor ran is theirs: the
// edited text is kept aside instead.
TEST(WrapperEdit, AFileChangedDuringTheEditIsNotOverwritten) {
  EditRun run;
  run.Config(kTwoLines);
  const std::string theirs = Lines({"OTHER,vi"});
  run.options().env["VISUAL"] = run.Editor(
      "editor", "printf 'OTHER,vi\\r\\n' > '" + run.cfg() + "'\n" + kAppendMemo);
  Result r = run.Run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::regex_match(
      r.err, std::regex("zukira: " + run.cfg() + " changed while it was being edited; it is "
                        "left as it is\n" + kKeptAt)))
      << r.err;
  EXPECT_EQ(ReadFile(run.cfg()), theirs);
  EXPECT_EQ(run.LeftInTmp().size(), 2u);
}

TEST(WrapperEdit, NoConfigurationYetTakesTheExampleFirst) {
  EditRun run;
  run.options().env.erase("ZUKIRA");
  run.options().env["VISUAL"] = "true";
  const std::string target = run.dir() / ".config/zukira/ZUKIRA.CFG";
  Result r = run.Run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zukira: there was no ZUKIRA.CFG: put the example configuration in " +
                       target + " first\nzukira: " + target + " is unchanged\n");
  EXPECT_EQ(r.out, target + ": no findings\n");
  EXPECT_EQ(ReadFile(target), ReadFile(kExample));

  // A directory that ZUKIRA names and that does not exist is not made.
  run.options().env["ZUKIRA"] = run.dir() / "missing";
  Result missing = run.Run();
  EXPECT_EQ(missing.status, 125);
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "missing"));

  // Nor does a directory whose name ends in a character with the second
  // byte 0x5C get it, nor the directory above it: the program reads neither.
  run.dir().Mkdir(Utf8(u8"ソフト表"));
  run.options().env["ZUKIRA"] = run.dir() / Utf8(u8"ソフト表");
  Result glued = run.Run();
  EXPECT_EQ(glued.status, 125);
  EXPECT_NE(glued.err.find("which it cannot open"), std::string::npos) << glued.err;
  EXPECT_TRUE(std::filesystem::is_empty(run.dir() / Utf8(u8"ソフト表")));
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "ZUKIRA.CFG"));
}

// A directory where drive A:'s ZUKIRA.CFG belongs is no place for the
// example: it is named, and no editor starts.
TEST(WrapperEdit, ADirectoryInPlaceOfDriveAsConfigurationIsNamed) {
  EditRun run;
  run.options().env.erase("ZUKIRA");
  run.options().env["VISUAL"] = run.Editor("editor", "");
  const std::string drive_a = run.dir().Mkdir(".config/zukira");
  run.dir().Mkdir(".config/zukira/ZUKIRA.CFG");
  Result r = run.Run();
  EXPECT_EQ(r.status, 125);
  EXPECT_EQ(r.err, "zukira: cannot read ZUKIRA.CFG in " + drive_a +
                       " (drive A:): it is a directory, or access is denied\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(run.Seen("args").has_value());
  EXPECT_TRUE(std::filesystem::is_empty(drive_a + "/ZUKIRA.CFG"));
}

// The file that a link names is replaced; the link stays.
TEST(WrapperEdit, AConfigurationReachedThroughALinkStaysALink) {
  EditRun run;
  const std::string real = run.dir().Write("real/ZUKIRA.CFG", kTwoLines);
  std::filesystem::create_symlink(real, run.cfg());
  run.options().env["VISUAL"] = run.Editor("append", kAppendMemo);
  Result r = run.Run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(run.cfg()));
  EXPECT_EQ(ReadFile(real), kTwoLines + Lines({Cp(u8"メモ,cat")}));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(run.dir() / "real")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"ZUKIRA.CFG"});
}

// VISUAL, else EDITOR, else vi: the setting is shell text, and the path of
// the copy reaches the editor as one argument, whatever TMPDIR holds.
TEST(WrapperEdit, TheEditorIsVisualElseEditorAndTheCopyIsOneArgument) {
  EditRun run;
  run.Config(kTwoLines);
  const std::string tmp = run.dir().Mkdir("tmp dir $(touch pwned) 'q");
  const std::string editor = run.Editor("record", "");
  struct Case {
    Env env;
    std::string args;  // as the editor got them, before the path
  };
  const Case cases[] = {
      {{{"VISUAL", "'" + editor + "' --visual"}, {"EDITOR", "false"}}, "--visual\n"},
      {{{"VISUAL", ""}, {"EDITOR", editor + " --editor"}}, "--editor\n"},
      {{{"EDITOR", editor}, {"XDG_RUNTIME_DIR", run.dir() / "no such dir"}}, ""},
  };
  for (const Case& c : cases) {
    Options& options = run.options();
    options.env.erase("VISUAL");
    for (const auto& [name, value] : c.env) options.env[name] = value;
    options.env["TMPDIR"] = tmp;
    Result r = run.Run();
    EXPECT_EQ(r.status, 0) << r.err;
    std::string args = run.Seen("args").value_or("");
    EXPECT_TRUE(args.starts_with(c.args + tmp + "/zukira-edit.")) << args;
    EXPECT_TRUE(args.ends_with("/ZUKIRA.CFG\n")) << args;
  }
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "pwned"));

  // Without either, vi: found on PATH.
  run.options().env.erase("VISUAL");
  run.options().env.erase("EDITOR");
  run.dir().Write("vi-bin/vi", "#!/bin/sh\nexec '" + editor + "' --vi \"$@\"\n");
  chmod((run.dir() / "vi-bin/vi").c_str(), 0755);
  run.options().env["PATH"] = run.dir() / "vi-bin" + ":/usr/bin:/bin";
  Result r = run.Run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(run.Seen("args").value_or("").starts_with("--vi\n")) << r.err;
  EXPECT_EQ(ReadFile(run.cfg()), kTwoLines);
}

}  // namespace
}  // namespace zukira::e2e
