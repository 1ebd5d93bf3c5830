// zukira --edit, run as a user runs it, with a small sh script for the
// editor: the configuration that the program reads opened as UTF-8 with LF
// line ends in a private directory, written back in CP932 with CR LF when it
// changed, and left byte for byte as it was whenever it cannot be.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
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
  bool copy_kept;      // the edited text is kept beside the file
};

class WrapperEditKeeps : public ::testing::TestWithParam<KeptCase> {};

// Each of these leaves ZUKIRA.CFG byte for byte as it was.
TEST_P(WrapperEditKeeps, TheFileAsItWas) {
  const KeptCase& c = GetParam();
  EditRun run;
  run.Config(c.file);
  chmod(run.cfg().c_str(), 0640);
  run.options().env["VISUAL"] = run.Editor("editor", c.editor);
  Result r = run.Run();
  EXPECT_EQ(r.status, c.status) << r.err;
  std::string err = std::regex_replace(c.err, std::regex("@"), run.cfg());
  EXPECT_TRUE(std::regex_match(r.err, std::regex(err))) << r.err;
  EXPECT_EQ(ReadFile(run.cfg()), c.file);
  EXPECT_EQ(run.Seen("args").has_value(), !c.editor.empty());
  // The private directory goes whole, whatever the editor left in it.
  EXPECT_EQ(run.LeftInTmp(), std::vector<std::string>{});
  const std::string kept = run.cfg() + ".edited";
  if (!c.copy_kept) {
    EXPECT_FALSE(std::filesystem::exists(kept));
    return;
  }
  // The text as the editor left it is kept beside the file, with its mode,
  // and the message names it.
  EXPECT_EQ(ReadFile(kept), run.Seen("text").value_or("") + Utf8(u8"X,café 😀\n"));
  struct stat st {};
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

const std::string kTwoLines = Lines({"MEMO,cat", Cp(u8"メモ,less")});
const std::string kKeptAt = "zukira: the edited copy is kept in @\\.edited\n";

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
                        "left as it is\n" +
                        std::regex_replace(kKeptAt, std::regex("@"), run.cfg()))))
      << r.err;
  EXPECT_EQ(ReadFile(run.cfg()), theirs);
  EXPECT_EQ(run.LeftInTmp(), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(run.cfg() + ".edited"),
            run.Seen("text").value_or("") + Utf8(u8"メモ,cat\n"));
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

// A relative TMPDIR would put the copy in the user's directory: it is
// passed over.
TEST(WrapperEdit, ARelativeTmpdirIsNoPlaceForTheCopy) {
  EditRun run;
  run.Config(kTwoLines);
  run.dir().Mkdir("work/tmp");
  run.options().cwd = run.dir() / "work";
  run.options().env["TMPDIR"] = "tmp";
  run.options().env["VISUAL"] = run.Editor("record", "");
  Result r = run.Run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(run.Seen("args").value_or("").starts_with("/tmp/zukira-edit.")) << r.err;
  EXPECT_EQ(LeftIn(run.dir() / "work/tmp"), std::vector<std::string>{});
}

// An extended attribute, as the test sets it on a file.
void SetAttribute(const std::string& path, const std::string& name, std::string_view value) {
  ASSERT_EQ(setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
      << name << ": " << std::strerror(errno);
}

std::optional<std::string> Attribute(const std::string& path, const std::string& name) {
  char buffer[256];
  ssize_t n = getxattr(path.c_str(), name.c_str(), buffer, sizeof buffer);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

// An access control list as the system keeps it: the owner rw, user A r,
// the group r, the mask r, others nothing.
std::string AccessList() {
  std::string acl;
  auto add = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  add(2, 4);  // the version
  const std::uint32_t nobody = 0xFFFFFFFF;
  for (auto [tag, perm, id] : {std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>{1, 6, nobody},
                               {2, 4, kUserA}, {4, 4, nobody}, {0x10, 4, nobody}, {0x20, 0, nobody}}) {
    add(tag, 2);
    add(perm, 2);
    add(id, 4);
  }
  return acl;
}

struct KeepsCase {
  const char* label;
  std::function<void(const EditRun&)> setup;  // on the file, as root
  bool as_user_a;      // the edit is user A's (the file and its directory A's)
  std::string refused; // why the file is not replaced; empty: it is written
  std::function<void(const EditRun&)> check = {};  // what the new file keeps
};

class WrapperEditReplaces : public ::testing::TestWithParam<KeepsCase> {};

// The file written back keeps the owner, the group, the mode, the extended
// attributes and the access control list of the one it replaces. Where one
// of them cannot be kept (a group the user is not in, an attribute that the
// user may not set, a second name of the file), the file stays as it was,
// the reason is said, and the edited text is kept beside it.
TEST_P(WrapperEditReplaces, KeepingWhatTheFileWasOrNotAtAll) {
  const KeepsCase& c = GetParam();
  if (c.as_user_a && !CanChangeUser()) {
    GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  }
  if (!c.as_user_a && geteuid() != 0) GTEST_SKIP() << "skipped: giving a file away needs root";
  EditRun run;
  run.Config(kTwoLines);
  chmod(run.dir().path().c_str(), 0755);
  run.options().env["VISUAL"] = run.Editor("append", "printf 'X,y\\n' >> \"$1\"");
  if (c.as_user_a) {
    run.options().program = WrapperForAnyUser(run.dir());
    for (const char* name : {"cfg", "cfg/ZUKIRA.CFG", "tmp", "seen"}) {
      chown((run.dir() / name).c_str(), kUserA, kUserA);
    }
  }
  c.setup(run);
  struct stat before {};
  ASSERT_EQ(stat(run.cfg().c_str(), &before), 0);
  Result r = RunPiped(c.as_user_a ? AsUser(kUserA, run.options()) : run.options());
  struct stat after {};
  ASSERT_EQ(stat(run.cfg().c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(LeftIn(run.dir() / "tmp"), std::vector<std::string>{});
  if (c.refused.empty()) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "zukira: wrote " + run.cfg() + " in CP932 with CR LF line ends\n");
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(run.cfg()), kTwoLines + Lines({"X,y"}));
    if (c.check) c.check(run);
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zukira: cannot replace " + run.cfg() + ": " + c.refused +
                       "\nzukira: the edited copy is kept in " + run.cfg() + ".edited\n");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(run.cfg()), kTwoLines);
  EXPECT_EQ(ReadFile(run.cfg() + ".edited"), run.Seen("text").value_or("") + "X,y\n");
}

const KeepsCase kWrapperEditReplacesCases[] = {
    {"AGroupOfItsOwn",
     [](const EditRun& run) {
       chown(run.cfg().c_str(), 0, 50);
       chmod(run.cfg().c_str(), 0640);
     },
     false, ""},
    {"TheUsersOwnGroup",
     [](const EditRun& run) { chmod(run.cfg().c_str(), 0604); }, true, ""},
    {"AGroupTheUserIsNotIn",
     [](const EditRun& run) {
       chown(run.cfg().c_str(), kUserA, 50);
       chmod(run.cfg().c_str(), 0640);
     },
     true,
     "the new file cannot be given its owner 61001 and group 50: Operation not permitted"},
    {"AnExtendedAttribute",
     [](const EditRun& run) { SetAttribute(run.cfg(), "user.zukira", "kept"); }, false, "",
     [](const EditRun& run) { EXPECT_EQ(Attribute(run.cfg(), "user.zukira"), "kept"); }},
    {"AnAccessControlList",
     [](const EditRun& run) {
       chmod(run.cfg().c_str(), 0640);
       SetAttribute(run.cfg(), "system.posix_acl_access", AccessList());
     },
     false, "",
     [](const EditRun& run) {
       EXPECT_EQ(Attribute(run.cfg(), "system.posix_acl_access"), AccessList());
     }},
    {"AnAttributeTheUserMayNotSet",
     [](const EditRun& run) { SetAttribute(run.cfg(), "security.zukira", "root's"); }, true,
     "its extended attribute security.zukira cannot be kept: Operation not permitted"},
    {"ASecondName",
     [](const EditRun& run) {
       ASSERT_EQ(link(run.cfg().c_str(), (run.dir() / "cfg/other.cfg").c_str()), 0);
     },
     false,
     "it has 2 names (hard links), and a new file in its place would part it from the "
     "others"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WrapperEditReplaces, ::testing::ValuesIn(kWrapperEditReplacesCases),
                         ByLabel());

// One traced --edit whose text is written back: once the private directory
// is made, no call of the wrapper (the editor aside) names it, or anything
// in it, by its path.
TEST(WrapperEdit, ThePrivateDirectoryIsNeverNamedByItsPathOnceMade) {
  EditRun run;
  run.Config(kTwoLines);
  const std::string editor = run.Editor("append", kAppendMemo);
  run.options().env["VISUAL"] = editor;
  Result result;
  std::optional<std::vector<std::string>> calls = TracedFileCalls(run.options(), &result);
  if (!calls) GTEST_SKIP() << "skipped: no strace";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(run.cfg()), kTwoLines + Lines({Cp(u8"メモ,cat")}));
  std::optional<Made> made = MadeDirectory(*calls, run.dir() / "tmp", "zukira-edit.");
  ASSERT_TRUE(made) << "no mkdir of a private directory was traced";
  const std::vector<std::string> after(calls->begin() + static_cast<std::ptrdiff_t>(made->call) + 1,
                                       calls->end());
  const std::vector<std::string> ours = WithoutProcessesOf(after, editor);
  EXPECT_LT(ours.size(), after.size()) << "the editor's calls were not told apart";
  EXPECT_EQ(CallsByPathInside(ours, made->path), std::vector<std::string>{});
}

struct EditSwapCase {
  const char* label;
  bool another_user;  // the attacker is another user, who owns the place
  const char* delay;  // the swap comes this late: microseconds, or LOW-HIGH
};

class WrapperEditSwapped : public ::testing::TestWithParam<EditSwapCase> {};

// 300 edits, each of whose private directory is exchanged for a link to a
// directory of the user's as soon as it appears, or at a moment up to 6 ms
// later; the editor adds a character that CP932 lacks to the file it is given, when
// that file is there, so that the text cannot be written back. Another
// user's sticky place is refused: nothing is made there. In a place of the
// user's own the descriptor leads the copy, its reading back and the
// removal to the directory that was made. After every round the user's
// directory and ZUKIRA.CFG are as they were.
TEST_P(WrapperEditSwapped, LeavesTheUsersFilesAsTheyWere) {
  const EditSwapCase& c = GetParam();
  if (c.another_user && !CanChangeUser()) {
    GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  }
  EditRun run;
  run.Config(kTwoLines);
  chmod(run.dir().path().c_str(), 0755);
  const uid_t victim = c.another_user ? kUserA : geteuid();
  std::string important = run.dir().Mkdir("important");
  run.dir().Write("important/thesis.tex", "\\begin{document}\n");
  run.dir().Write("important/sub/data.csv", "1,2\n");
  std::string place = run.dir() / "tmp";
  if (c.another_user) {
    place = run.dir().Mkdir("shared");
    chown(place.c_str(), kUserB, kUserB);
    chmod(place.c_str(), 01777);
    run.options().program = WrapperForAnyUser(run.dir());
    for (const std::string& name : {std::string("cfg"), std::string("cfg/ZUKIRA.CFG"),
                                    std::string("seen")}) {
      chown((run.dir() / name).c_str(), victim, victim);
    }
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(important)) {
    chown(entry.path().c_str(), victim, victim);
  }
  chown(important.c_str(), victim, victim);
  const std::vector<std::string> before = Snapshot(important);
  run.options().env["TMPDIR"] = place;
  // An editor that opens the file it is given, without making one.
  const std::string editor = run.dir().Write(
      "bin/emoji",
      "#!/bin/sh\nprintf 'X,\\360\\237\\230\\200\\n' | "
      "dd of=\"$1\" oflag=append conv=notrunc,nocreat status=none\n");
  chmod(editor.c_str(), 0755);
  chmod((run.dir() / "bin").c_str(), 0755);
  run.options().env["VISUAL"] = editor;
  Options options = c.another_user ? AsUser(kUserA, run.options()) : run.options();
  Swapper swapper(place, "zukira-edit.", important, c.delay,
                  c.another_user ? std::optional<uid_t>(kUserB) : std::nullopt);
  ASSERT_TRUE(swapper.ready());
  int kept = 0;
  for (int round = 0; round < 300; ++round) {
    Result r = RunPiped(options);
    ASSERT_FALSE(r.timed_out);
    // The editor found no file where it was sent, or its text is kept
    // beside the file, or the directory was swapped before it was opened;
    // the copy that is read back is always the one the wrapper made.
    ASSERT_TRUE(r.status == 1 || r.status == 125) << "round " << round << ": " << r.err;
    if (r.status == 125) {
      EXPECT_TRUE(r.err.starts_with("zukira: cannot make a private directory for the edited "
                                    "copy: "))
          << "round " << round << ": " << r.err;
    }
    EXPECT_EQ(r.err.find("cannot read the edited copy"), std::string::npos)
        << "round " << round << ": " << r.err;
    ASSERT_EQ(Snapshot(important), before) << "round " << round << ": " << r.err;
    ASSERT_EQ(ReadFile(run.cfg()), kTwoLines) << "round " << round;
    if (std::filesystem::remove(run.cfg() + ".edited")) ++kept;
  }
  const std::string& report = swapper.Report();
  if (c.another_user) {
    EXPECT_EQ(kept, 300);
    EXPECT_EQ(LeftIn(place), std::vector<std::string>{});
    EXPECT_EQ(report, "ready\n");
  } else {
    EXPECT_GT(Count(report, "swapped"), 0) << report;
  }
}

const EditSwapCase kEditSwapCases[] = {
    {"AnotherUserAtOnce", true, "0"},
    {"AnotherUserLater", true, "100-6000"},
    {"TheSameUserAtOnce", false, "0"},
    {"TheSameUserLater", false, "100-6000"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WrapperEditSwapped, ::testing::ValuesIn(kEditSwapCases),
                         ByLabel());

}  // namespace
}  // namespace zukira::e2e
