// DOS paths on the host: drive C: as the host root, mapped drives, both
// separators, names matched without regard to case, and the DOS outcome of
// every way an open can fail, from the resolver up to the program's error
// number.
#include "platform/dos_path.h"
#include "platform/posix_drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_dos.h"
#include "support/fake_run.h"
#include "support/texts.h"

namespace zukira::platform {
namespace {

using test::Cp;
using test::NotFoundLine;
using test::Readable;
using test::StopReportHead;
using test::TrapLine;

// Turns an outcome into its enumerator's spelling, so that a failed expectation shows a name and
// not a bare number. The switch has no default label, which lets a compiler that checks switches
// over enums point out an enumerator added later and not listed here.
const char* ErrorName(DosError e) {
  switch (e) {
    case DosError::kFileNotFound: return "kFileNotFound";
    case DosError::kPathNotFound: return "kPathNotFound";
    case DosError::kAccessDenied: return "kAccessDenied";
    case DosError::kSharingViolation: return "kSharingViolation";
    case DosError::kBadFileName: return "kBadFileName";
    case DosError::kDevice: return "kDevice";
    case DosError::kInvalidDrive: return "kInvalidDrive";
    case DosError::kNotReady: return "kNotReady";
    case DosError::kUnknownMedium: return "kUnknownMedium";
    case DosError::kIoError: return "kIoError";
    case DosError::kDeviceTimeout: return "kDeviceTimeout";
    case DosError::kWriteFault: return "kWriteFault";
    case DosError::kOutOfPaper: return "kOutOfPaper";
    case DosError::kNotEnoughMemory: return "kNotEnoughMemory";
    case DosError::kProgramRefused: return "kProgramRefused";
  }
  // Reached only by a value that none of the labels covers; it also gives the function a return on
  // every path.
  return "?";
}

// Reads the value only of a result that is ok and the error only of one that is not, so it can be
// streamed into a message for either. A hit gives "ok /work/MEMO.TXT", a miss "error
// kFileNotFound".
std::string Describe(const DosResult<std::string>& r) {
  return r.ok() ? "ok " + *r.value : std::string("error ") + ErrorName(r.error);
}

// A tree that lists its entries in reverse byte order, so that taking the
// first entry listed differs from taking the first in byte order.
class ReverseListing final : public HostTree {
 public:
  // Keeps a reference, so the tree must outlive the wrapper; files added to it later show up in
  // the next listing.
  explicit ReverseListing(FakeTree& tree) : tree_(tree) {}
  Kind KindOf(const std::string& p) override { return tree_.KindOf(p); }
  void ForEachName(const std::string& d,
                   const std::function<void(std::string_view)>& each) override {
    // Sorts through reverse iterators, which leaves the names in descending byte order: Abc, aBc,
    // abC are handed out as abC, aBc, Abc.
    auto names = tree_.List(d);
    std::sort(names.rbegin(), names.rend());
    for (const std::string& name : names) each(name);
  }
  std::string CurrentDirectory() override { return tree_.CurrentDirectory(); }

 private:
  FakeTree& tree_;
};

// Gives each test a fresh tree, an unmapped set of drives and helpers that resolve one DOS path
// and check its outcome. Tests change tree and drives directly, then call the helpers again.
class PathTest : public ::testing::Test {
 protected:
  PathTest() {
    tree.AddFile("/work/MEMO.TXT", "memo");
    tree.AddFile("/work/sub/IN.TXT", "in");
    tree.AddFile("/etc/zukira/ZUKIRA.CFG", "cfg");
    tree.AddFile("/mnt/d/DATA/ZUKIRA.CFG", "d");
  }

  // Builds a new resolver for each call, so a test may change drives or the tree's current
  // directory between two calls without caring what a resolver keeps from its construction.
  DosResult<std::string> Resolve(std::string_view dos_path) {
    return PathResolver(model, drives, tree, HostCharset::Utf8()).ResolveExisting(dos_path);
  }

  // The node the path leads to is the node at want.
  void ExpectFound(std::string_view dos_path, const std::string& want) {
    auto r = Resolve(dos_path);
    // Guards the dereference below. An ASSERT leaves only this helper, not the test that called
    // it, so a loop over cases goes on with its next path.
    ASSERT_TRUE(r.ok()) << Readable(dos_path) << ": " << Describe(r);
    // Compares nodes and not path strings, because one file has many host spellings: a result that
    // still holds sub/../ is as good as the short form if both lead to the same node.
    FakeTree::Node* got = tree.Find(*r.value);
    // Without this check a path that leads nowhere would equal a mistyped want, both being null,
    // and the comparison below would pass.
    ASSERT_NE(got, nullptr) << Readable(dos_path) << ": " << *r.value;
    EXPECT_EQ(got, tree.Find(want))
        << Readable(dos_path) << ": " << *r.value << ", want " << want;
  }

  void ExpectError(std::string_view dos_path, DosError want) {
    auto r = Resolve(dos_path);
    EXPECT_FALSE(r.ok()) << Readable(dos_path) << ": " << Describe(r);
    // The error has a meaning only when the resolve failed; an unexpected success is already
    // reported by the line above with the path it found.
    if (!r.ok()) {
      EXPECT_EQ(r.error, want) << Readable(dos_path) << ": got " << ErrorName(r.error)
                               << ", want " << ErrorName(want);
    }
  }

  PosixDrives model;
  FakeTree tree;
  // Roots are indexed by letter minus 'A', so D: is entry 3. No drive is mapped until a test sets
  // its root; C: needs none.
  DriveMap drives;
};

TEST_F(PathTest, DriveCIsTheHostRootAndTheCurrentDrive) {
  // Three rules meet in this table: a drive letter without a separator starts from the current
  // directory, a run of separators counts as one even at the start of the path, and the
  // directories on the way match without regard to case, as the last line shows with \ETC for
  // /etc.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\work\\MEMO.TXT", "/work/MEMO.TXT"},
      {"c:\\work\\MEMO.TXT", "/work/MEMO.TXT"},
      {"\\work\\MEMO.TXT", "/work/MEMO.TXT"},
      {"/work/MEMO.TXT", "/work/MEMO.TXT"},
      {"C:/work/MEMO.TXT", "/work/MEMO.TXT"},
      {"\\work/sub\\IN.TXT", "/work/sub/IN.TXT"},
      {"MEMO.TXT", "/work/MEMO.TXT"},
      {"C:MEMO.TXT", "/work/MEMO.TXT"},
      {"sub\\IN.TXT", "/work/sub/IN.TXT"},
      {"C:sub/IN.TXT", "/work/sub/IN.TXT"},
      {"\\\\work\\\\\\MEMO.TXT", "/work/MEMO.TXT"},
      {"//work//sub/\\IN.TXT", "/work/sub/IN.TXT"},
      {"\\ETC\\ZUKIRA\\/ZUKIRA.CFG", "/etc/zukira/ZUKIRA.CFG"},
  };
  for (const auto& [dos_path, host] : cases) ExpectFound(dos_path, host);
}

TEST_F(PathTest, CurrentDirectoryFollowsTheTree) {
  tree.cwd = "/work/sub";
  ExpectFound("IN.TXT", "/work/sub/IN.TXT");
  ExpectFound("..\\MEMO.TXT", "/work/MEMO.TXT");
  // The file exists one level up, in /work, so a miss here shows that the resolver looks in the
  // current directory alone and has no fallback to its parent.
  ExpectError("MEMO.TXT", DosError::kFileNotFound);
}

// A host that stands in C:'s current directory reaches its files through
// ".": every path of the current directory that the resolver asks about or
// gives begins there, and none names the directory by its path, which may
// since lead elsewhere. Absolute paths and the interpreter's test, which
// needs the names from the root, are as before.
class ThroughDot final : public HostTree {
 public:
  // Passes the questions on to the wrapped tree, and notes the path of each KindOf and ForEachName
  // call first. The tree is not owned and must outlive the wrapper.
  explicit ThroughDot(FakeTree& tree) : tree_(tree) {}
  Kind KindOf(const std::string& p) override {
    asked.push_back(p);
    return tree_.KindOf(p);
  }
  void ForEachName(const std::string& d,
                   const std::function<void(std::string_view)>& each) override {
    asked.push_back(d);
    tree_.ForEachName(d, each);
  }
  std::string CurrentDirectory() override { return tree_.CurrentDirectory(); }
  // The one answer that differs from the wrapped tree's. CurrentDirectory above still gives the
  // path from the root, so the two can be told apart by what the resolver builds from each.
  std::string CurrentDirectoryReached() override { return "."; }

  // Paths asked about, in order of the calls; the test clears it before each resolve so that a
  // stray path is blamed on the right case.
  std::vector<std::string> asked;

 private:
  FakeTree& tree_;
};

TEST_F(PathTest, TheCurrentDirectoryIsReachedAsTheHostReachesIt) {
  tree.AddFile("/work/zukiraex.bat", "old");
  ThroughDot here(tree);
  PathResolver resolver(model, drives, here, HostCharset::Utf8());
  // The expected strings are compared exactly, not by node, since the spelling is the point here.
  // The path's own dot is kept behind the host's, which gives ././MEMO.TXT, and .. is left for the
  // host to follow.
  const std::pair<const char*, const char*> existing[] = {
      {"MEMO.TXT", "./MEMO.TXT"},
      {"C:memo.txt", "./MEMO.TXT"},
      {".\\MEMO.TXT", "././MEMO.TXT"},
      {"sub\\in.txt", "./sub/IN.TXT"},
      {"..\\work\\MEMO.TXT", "./../work/MEMO.TXT"},
      {"\\work\\MEMO.TXT", "/work/MEMO.TXT"},
  };
  for (const auto& [dos_path, host] : existing) {
    here.asked.clear();
    auto r = resolver.ResolveExisting(dos_path);
    ASSERT_TRUE(r.ok()) << dos_path << ": " << Describe(r);
    EXPECT_EQ(*r.value, host) << dos_path;
    for (const std::string& asked : here.asked) {
      // Applies only to cases whose result starts with a dot. The last case names \work itself
      // from the root, so there a question about /work is right.
      EXPECT_FALSE(asked.starts_with("/work") && host[0] == '.') << dos_path << ": " << asked;
    }
  }
  // The launch script: an existing one in another case is the one
  // rewritten, a new one gets the name as written.
  auto script = resolver.ResolveForWrite("ZUKIRAEX.BAT");
  ASSERT_TRUE(script.ok());
  EXPECT_EQ(*script.value, "./zukiraex.bat");
  auto temp = resolver.ResolveForWrite("NEW.BAT");
  ASSERT_TRUE(temp.ok());
  EXPECT_EQ(*temp.value, "./NEW.BAT");
  EXPECT_EQ(resolver.ResolveExisting("NONE.TXT").error, DosError::kFileNotFound);
  // With the root as current directory a bare COMMAND.COM names the interpreter. That can only be
  // known from CurrentDirectory, as "." does not tell where it stands.
  tree.cwd = "/";
  EXPECT_TRUE(resolver.NamesBuiltInInterpreter("COMMAND.COM"));
}

TEST_F(PathTest, DotAndDotDotKeepTheirMeaning) {
  const std::pair<const char*, const char*> cases[] = {
      {".\\MEMO.TXT", "/work/MEMO.TXT"},
      {"sub\\..\\MEMO.TXT", "/work/MEMO.TXT"},
      {"\\work\\.\\sub\\.\\IN.TXT", "/work/sub/IN.TXT"},
      {"..\\work\\MEMO.TXT", "/work/MEMO.TXT"},
      {"sub\\..\\sub\\IN.TXT", "/work/sub/IN.TXT"},
  };
  for (const auto& [dos_path, host] : cases) ExpectFound(dos_path, host);
  // IN.TXT exists in sub but not in /work. A resolver that dropped the .. would look in sub and
  // find it, so the miss proves that the step back is taken.
  ExpectError("sub\\..\\IN.TXT", DosError::kFileNotFound);
}

TEST_F(PathTest, SecondByte0x5CIsNoSeparator) {
  // ソ is 0x83 0x5C and 表 is 0x95 0x5C in CP932.
  tree.AddFile("/work/\xE3\x82\xBD/\xE8\xA1\xA8.CFG", "so");
  ExpectFound("\\work\\\x83\x5C\\\x95\x5C.CFG", "/work/\xE3\x82\xBD/\xE8\xA1\xA8.CFG");
  ExpectFound("\x83\x5C/\x95\x5C.CFG", "/work/\xE3\x82\xBD/\xE8\xA1\xA8.CFG");
  // A name ending in ソ directly followed by the file name is one name.
  tree.AddFile("/work/\xE3\x82\xBDZUKIRA.CFG", "one name");
  ExpectFound("\x83\x5CZUKIRA.CFG", "/work/\xE3\x82\xBDZUKIRA.CFG");
}

TEST_F(PathTest, NamesMatchWithoutRegardToCase) {
  tree.AddFile("/home/me/zukira/zukira.cfg", "lower");
  // Each part of the path is matched on its own: HOME finds home, ME finds me, and so on down to
  // the file. Folding just the last name would already fail at /home.
  ExpectFound("\\HOME\\ME\\ZUKIRA\\ZUKIRA.CFG", "/home/me/zukira/zukira.cfg");
  ExpectFound("\\home\\ME\\Zukira\\ZuKiRa.CfG", "/home/me/zukira/zukira.cfg");
  tree.AddFile("/home/me/ZUKIRA.CFG", "upper");
  ExpectFound("/HOME/ME/\\ZUKIRA.CFG", "/home/me/ZUKIRA.CFG");
  ExpectFound("memo.txt", "/work/MEMO.TXT");
  ExpectFound("SUB\\in.txt", "/work/sub/IN.TXT");
}

TEST_F(PathTest, ExactNameComesBeforeFolding) {
  tree.AddFile("/work/case/ABC", "upper");
  tree.AddFile("/work/case/Abc", "mixed");
  tree.AddFile("/work/case/abc", "lower");
  // All three names fold alike, so folding first would give one and the same entry for all of
  // them. Each path must reach the entry spelled exactly as asked.
  ExpectFound("case\\abc", "/work/case/abc");
  ExpectFound("case\\Abc", "/work/case/Abc");
  ExpectFound("case\\ABC", "/work/case/ABC");
}

TEST_F(PathTest, FirstInByteOrderWhenSeveralFoldAlike) {
  tree.AddFile("/work/case/aBc", "1");
  tree.AddFile("/work/case/abC", "2");
  tree.AddFile("/work/case/Abc", "3");
  // In byte order Abc comes first, as A is 0x41 and a is 0x61, and this wrapper lists it last. No
  // entry is spelled ABC, so the exact match cannot help, and a resolver that took the first
  // listed match would return abC.
  ReverseListing reversed(tree);
  auto r = PathResolver(model, drives, reversed, HostCharset::Utf8()).ResolveExisting("case\\ABC");
  ASSERT_TRUE(r.ok()) << Describe(r);
  EXPECT_EQ(tree.Find(*r.value), tree.Find("/work/case/Abc")) << *r.value;
  // The same for a directory of the path.
  tree.AddFile("/work/Dir/X", "upper dir");
  tree.AddFile("/work/dIR/X", "lower dir");
  // Dir and dIR differ from DIR too, and both hold an X, so a wrong choice of directory would
  // still succeed. The node comparison below is what tells them apart.
  auto d = PathResolver(model, drives, reversed, HostCharset::Utf8()).ResolveExisting("DIR\\X");
  ASSERT_TRUE(d.ok()) << Describe(d);
  EXPECT_EQ(tree.Find(*d.value), tree.Find("/work/Dir/X")) << *d.value;
}

// Entries that hold bytes above 0x7F are converted before they are compared
// only where they could fold alike: U+203E (overline) is ~ in iconv's CP932
// (Windows' code page 932 has no form for it), U+00A5 (yen) is the byte
// 0x5C, and every other character of theirs is no ASCII.
TEST_F(PathTest, EntriesBeyondAsciiFoldOnlyWhereTheirCp932Can) {
  const std::string overline = "\xE2\x80\xBE", yen = "\xC2\xA5";
  // Asks the converter itself, because its answer for the overline depends on the host. The
  // expectations below follow this answer, so the test holds on either kind.
  const bool overline_is_tilde = Utf8ToCp932(overline) == "~";
  const std::string entries[] = {
      overline + "memo.txt", "memo" + overline + ".txt", yen + "memo.txt", "memo" + yen + "txt",
      "\xE3\x83\xA1\xE3\x83\xA2.txt", "memo.txt" + overline, "zz~.txt", "zz" + overline + ".txt",
      "memo.txt"};
  // Each file's content is its own entry name, and all of them lie in one directory, so every
  // lookup has the other entries as rivals.
  for (const std::string& entry : entries) tree.AddFile("/work/wide/" + entry, entry);
  const std::pair<const char*, std::string> by_overline[] = {
      {"wide\\~MEMO.TXT", "/work/wide/" + overline + "memo.txt"},
      {"wide\\memo~.TXT", "/work/wide/memo" + overline + ".txt"},
      {"wide\\MEMO.TXT~", "/work/wide/memo.txt" + overline},
  };
  for (const auto& [dos_path, want] : by_overline) {
    if (overline_is_tilde) {
      ExpectFound(dos_path, want);
    } else {
      ExpectError(dos_path, DosError::kFileNotFound);
    }
  }
  const std::pair<const char*, std::string> found[] = {
      {"wide\\MEMO.TXT", "/work/wide/memo.txt"},
      // Both may fold to ZZ~.TXT: the first in byte order, ~ (0x7E) before 0xE2.
      {"wide\\ZZ~.TXT", "/work/wide/zz~.txt"},
      // メモ.TXT in CP932.
      {"wide\\\x83\x81\x83\x82.TXT", "/work/wide/\xE3\x83\xA1\xE3\x83\xA2.txt"},
  };
  for (const auto& [dos_path, want] : found) ExpectFound(dos_path, want);
  // The yen sign is a 0x5C, a separator in a DOS path: no name reaches it.
  for (const char* dos_path : {"wide\\MEMOTXT", "wide\\~MEMO.TX", "wide\\MEMO.TXT~~"}) {
    // Near misses: the yen entry with its sign left out, a name one letter short, and one tilde
    // too many. A special character must count as exactly one byte, neither skipped nor matched
    // loosely.
    ExpectError(dos_path, DosError::kFileNotFound);
  }
  // The path is split before names are compared, so this asks for a directory MEMO, which does not
  // exist. Hence the path, not the file, is what is not found.
  ExpectError("wide\\MEMO\\TXT", DosError::kPathNotFound);
  // The overline alone now folds to ZZ~.TXT, where it is a ~; a Shift-JIS
  // host takes entries byte for byte, and there it is no ~.
  tree.Remove("/work/wide/zz~.txt");
  if (overline_is_tilde) ExpectFound("wide\\ZZ~.TXT", "/work/wide/zz" + overline + ".txt");
  auto sjis = PathResolver(model, drives, tree, HostCharset::ShiftJis()).ResolveExisting(
      "wide\\ZZ~.TXT");
  EXPECT_FALSE(sjis.ok()) << Describe(sjis);
}

TEST_F(PathTest, SecondBytesAreNeverFolded) {
  // ビ is 0x83 0x72 ("r" as its second byte), コ is 0x83 0x52 ("R").
  tree.AddFile("/work/kana/\xE3\x83\x93", "bi");
  // Folding byte by byte would turn 0x72 into 0x52 and so make one kana into another. Only the
  // first exists here, so asking for the second must miss.
  ExpectError("kana\\\x83\x52", DosError::kFileNotFound);
  ExpectFound("kana\\\x83\x72", "/work/kana/\xE3\x83\x93");
  tree.AddFile("/work/kana/\xE3\x82\xB3x", "ko x");
  // The entry differs from the name asked for in the kana's second byte and in the case of the x.
  // Only the x may be folded, so this stays a miss.
  ExpectError("kana\\\x83\x72X", DosError::kFileNotFound);
  // A letter after a double-byte character folds as usual.
  ExpectFound("kana\\\x83\x52X", "/work/kana/\xE3\x82\xB3x");
}

TEST_F(PathTest, DeviceNamesInEitherCase) {
  for (const char* path : {"KYBD:", "SCRN:", "CONS:", "COM1:", "COM2:", "LPT1:",
                           "LPT2:", "LPT3:", "PIPE:", "cons:", "Lpt1:",
                           "CONS:\\ZUKIRA.CFG", "pipe:x", "CONS:*"}) {
    // What follows the colon does not matter, not even a separator or a wildcard: the device name
    // is recognised before the rest is looked at.
    ExpectError(path, DosError::kDevice);
  }
  // Without its colon, or not at the start, it is an ordinary name.
  ExpectError("CONS", DosError::kFileNotFound);
  ExpectError("\\work\\CONS", DosError::kFileNotFound);
  // COM3: is not among the device names, so its colon is judged as part of a name. A colon is
  // accepted only after a single drive letter, which makes this a bad name and not a missing file.
  ExpectError("COM3:", DosError::kBadFileName);
}

TEST_F(PathTest, BadFileNames) {
  // Held as std::string because one name contains a NUL: built with its length of 5 it stays
  // whole, while a plain C string would end after ME and test an ordinary missing file. The run of
  // 256 letters is one byte over the longest name accepted.
  const std::string cases[] = {
      "*.CFG",
      "ZUKIRA.?FG",
      "\\work\\*\\MEMO.TXT",
      "MEMO\x01.TXT",
      "MEMO\t.TXT",
      std::string("ME\0MO", 5),
      "\x1F",
      "C:\\work:\\MEMO.TXT",
      "MEMO.TXT:",
      "AB:MEMO.TXT",
      "C:C:MEMO.TXT",
      "\\work\\" + std::string(256, 'A'),
      // 86 katakana: 172 bytes in CP932, 258 on the host.
      [] {
        // The length limit counts the name as the host stores it, at three bytes for each
        // katakana. The CP932 form alone would pass, so a check made before the conversion would
        // miss this.
        std::string s;
        for (int i = 0; i < 86; ++i) s += "\x83\x41";
        return s;
      }(),
  };
  for (const std::string& path : cases) ExpectError(path, DosError::kBadFileName);
}

TEST_F(PathTest, HostAllowsWhatDosWouldRefuse) {
  for (const char* name : {"A=B", "A+B", "A,B", "A;B", "[A]", "A<B>", "A|B",
                           "A.B.C", "LONGER-THAN-EIGHT.CFGX", "\"Q\"", "A B", " A",
                           "A\x7F"}) {
    // Creates the entry and then asks for it under the same name, so a refusal by the name check
    // shows up as an error and not as a missing file.
    tree.AddFile(std::string("/work/ok/") + name, "x");
    ExpectFound(std::string("ok\\") + name, std::string("/work/ok/") + name);
  }
  // A blank in a directory's name, as a configuration directory may have.
  tree.AddFile("/work/my cfg/ZUKIRA.CFG", "x");
  ExpectFound("\\WORK\\MY CFG\\ZUKIRA.CFG", "/work/my cfg/ZUKIRA.CFG");
  // The longest name still accepted: it passes the name check and fails only because no such file
  // exists. One letter more, in BadFileNames, changes the outcome.
  ExpectError("\\work\\" + std::string(255, 'A'), DosError::kFileNotFound);
  std::string katakana;
  // 85 characters of three bytes make exactly 255 on the host, the other side of the limit that 86
  // of them cross.
  for (int i = 0; i < 85; ++i) katakana += "\x83\x41";
  ExpectError(katakana, DosError::kFileNotFound);
}

TEST_F(PathTest, UnmappedDrives) {
  // The separator decides which error an unmapped drive gives: without it the drive is invalid,
  // with it the path is not found. The program later turns the two into different error numbers,
  // 68 and 76, so they must not be merged.
  ExpectError("D:ZUKIRA.CFG", DosError::kInvalidDrive);
  ExpectError("D:", DosError::kInvalidDrive);
  ExpectError("d:ZUKIRA.CFG", DosError::kInvalidDrive);
  ExpectError("D:\\ZUKIRA.CFG", DosError::kPathNotFound);
  ExpectError("Z:/ZUKIRA.CFG", DosError::kPathNotFound);
  ExpectError("A:\\ZUKIRA.CFG", DosError::kPathNotFound);
  // A: gets no special treatment here, since nothing has mapped it or set its default flag.
  ExpectError("A:ZUKIRA.CFG", DosError::kInvalidDrive);
}

TEST_F(PathTest, MappedDrives) {
  drives.roots['D' - 'A'] = "/mnt/d";
  ExpectFound("D:\\DATA\\ZUKIRA.CFG", "/mnt/d/DATA/ZUKIRA.CFG");
  ExpectFound("d:/data/zukira.cfg", "/mnt/d/DATA/ZUKIRA.CFG");
  // The current directory of a mapped drive is its root.
  ExpectFound("D:DATA\\ZUKIRA.CFG", "/mnt/d/DATA/ZUKIRA.CFG");
  // The pair shows where the search stops: the root is there and only the file is missing, while
  // in the next line a directory on the way is missing.
  ExpectError("D:\\ZUKIRA.CFG", DosError::kFileNotFound);
  ExpectError("D:\\NONE\\ZUKIRA.CFG", DosError::kPathNotFound);

  // A root that does not exist means a drive that is not ready, with or without a separator after
  // the colon, unlike the unmapped drives above.
  drives.roots['E' - 'A'] = "/mnt/missing";
  ExpectError("E:\\ZUKIRA.CFG", DosError::kNotReady);
  ExpectError("E:ZUKIRA.CFG", DosError::kNotReady);

  // The root exists but is a file, so it cannot serve as a disk.
  drives.roots['F' - 'A'] = "/work/MEMO.TXT";
  ExpectError("F:\\ZUKIRA.CFG", DosError::kUnknownMedium);

  // A: named by its own variable behaves like any mapped drive.
  drives.roots[0] = "/mnt/missing";
  // With the flag off, a missing root is a drive that is not ready. With it on, the same root
  // would count as an empty disk, as DefaultDriveA shows.
  drives.a_by_default = false;
  ExpectError("A:\\ZUKIRA.CFG", DosError::kNotReady);
}

TEST_F(PathTest, DefaultDriveA) {
  drives.roots[0] = "/home/me/.config/zukira";
  drives.a_by_default = true;
  // Its directory not made yet: an empty disk.
  ExpectError("A:\\ZUKIRA.CFG", DosError::kFileNotFound);
  ExpectError("A:ZUKIRA.CFG", DosError::kFileNotFound);
  ExpectError("A:\\SUB\\ZUKIRA.CFG", DosError::kPathNotFound);
  // Adding the file also brings its directory into being, and from here on A: resolves like a
  // mapped drive, in either case.
  tree.AddFile("/home/me/.config/zukira/ZUKIRA.CFG", "a");
  ExpectFound("A:\\ZUKIRA.CFG", "/home/me/.config/zukira/ZUKIRA.CFG");
  ExpectFound("a:\\zukira.cfg", "/home/me/.config/zukira/ZUKIRA.CFG");
  // The flag excuses only a root that is missing. One that is a file is still an unknown medium.
  drives.roots[0] = "/work/MEMO.TXT";
  ExpectError("A:\\ZUKIRA.CFG", DosError::kUnknownMedium);
}

TEST_F(PathTest, WhatThePathFindsDecidesTheOutcome) {
  ExpectError("\\nowhere\\ZUKIRA.CFG", DosError::kPathNotFound);
  ExpectError("\\work\\nowhere\\deeper\\ZUKIRA.CFG", DosError::kPathNotFound);
  ExpectError("MEMO.TXT\\ZUKIRA.CFG", DosError::kPathNotFound);  // a file as directory
  ExpectError("NONE.CFG", DosError::kFileNotFound);
  ExpectError("sub\\NONE.CFG", DosError::kFileNotFound);
  // A directory where a file is wanted is denied, not missing. The same holds with a trailing
  // separator, for the root, and for a bare C:, which names the current directory.
  ExpectError("sub", DosError::kAccessDenied);
  ExpectError("sub\\", DosError::kAccessDenied);
  ExpectError("\\", DosError::kAccessDenied);
  ExpectError("C:", DosError::kAccessDenied);

  FakeTree::Node special;
  special.kind = HostTree::Kind::kSpecial;
  tree.AddNode("/work/FIFO", special);
  // The kind of the entry decides, after the usual name matching, so the lower-case spelling gives
  // the same outcome.
  ExpectError("FIFO", DosError::kDevice);
  ExpectError("fifo", DosError::kDevice);

  FakeTree::Node denied;
  denied.kind = HostTree::Kind::kDenied;
  tree.AddNode("/work/SECRET", denied);
  ExpectError("SECRET", DosError::kAccessDenied);
  tree.AddNode("/work/closed", denied);
  // A directory that may not be entered gives access denied at once. It must not pass for a
  // missing path, as nothing is known of what lies below it.
  ExpectError("closed\\ZUKIRA.CFG", DosError::kAccessDenied);

  FakeTree::Node broken;
  broken.kind = HostTree::Kind::kError;
  tree.AddNode("/work/BROKEN", broken);
  ExpectError("BROKEN", DosError::kIoError);
}

TEST_F(PathTest, OutcomesComeInTheirOrder) {
  // A device name wins over everything after it; a bad name over the drive.
  ExpectError("CONS:*", DosError::kDevice);
  // D: is not mapped, so a plain name would give an invalid drive, or a path not found after a
  // separator. The wildcard is found first and overrides both.
  ExpectError("D:*", DosError::kBadFileName);
  ExpectError("D:\\*", DosError::kBadFileName);
  drives.roots['E' - 'A'] = "/mnt/missing";
  // NONE does not exist either, but the root is checked before the directories below it, so the
  // drive's error is the one given.
  ExpectError("E:\\NONE\\ZUKIRA.CFG", DosError::kNotReady);
}

TEST(NamesBuiltInInterpreter, OnlyCommandComInTheRootOfC) {
  PosixDrives model;
  FakeTree tree;
  DriveMap drives;
  drives.roots['D' - 'A'] = "/";
  PathResolver resolver(model, drives, tree, HostCharset::Utf8());
  // No file is added to the tree, so the answers come from the path alone: neither COMMAND.COM nor
  // the DOS directory has to exist. Going up from the root stays there, so two steps up from /work
  // still end at it, and a trailing separator spoils the name.
  const std::pair<const char*, bool> cases[] = {
      {"\\COMMAND.COM", true},
      {"C:/command.com", true},
      {"c:\\COMMAND.COM", true},
      {"C:\\Command.Com", true},
      {"/COMMAND.COM", true},
      {"\\\\COMMAND.COM", true},
      {"C:\\DOS\\..\\COMMAND.COM", true},
      {"\\.\\COMMAND.COM", true},
      {"..\\..\\COMMAND.COM", true},  // from /work, up to the root
      {"D:\\COMMAND.COM", false},     // even when D: is the host root
      {"\\COMMAND.EXE", false},
      {"\\COMMAND.CO", false},
      {"\\COMMAND.COM\\", false},
      {"\\DOS\\COMMAND.COM", false},
      {"COMMAND.COM", false},  // the cwd is /work
      {"", false},
      {"\\COMMAND.COM*", false},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(resolver.NamesBuiltInInterpreter(path), want) << "\"" << path << "\"";
  }
  // The resolver made above is used again, so it has to ask the tree for the current directory at
  // each call and must not remember /work.
  tree.cwd = "/";
  EXPECT_TRUE(resolver.NamesBuiltInInterpreter("COMMAND.COM"));
  EXPECT_TRUE(resolver.NamesBuiltInInterpreter("C:command.com"));
}

// Each outcome through the fake machine's open.
TEST(FakeDosOpenRead, GivesTheResolverOutcomeAndTheLock) {
  FakeDos dos;
  dos.tree.AddFile("/work/OK.CFG", "ok");
  FakeTree::Node locked;
  locked.content = "locked";
  // The name resolves like any other, and in the table it is asked for in lower case; the lock
  // only shows at the open, as a sharing violation.
  locked.locked = true;
  dos.tree.AddNode("/work/LOCKED.CFG", locked);
  FakeTree::Node special;
  special.kind = HostTree::Kind::kSpecial;
  dos.tree.AddNode("/work/FIFO", special);
  dos.tree.AddFile("/work/FILE", "not a drive");
  dos.drives.roots['E' - 'A'] = "/mnt/missing";
  dos.drives.roots['F' - 'A'] = "/work/FILE";
  const std::pair<const char*, DosError> failures[] = {
      {"CONS:", DosError::kDevice},
      {"*.CFG", DosError::kBadFileName},
      {"D:X.CFG", DosError::kInvalidDrive},
      {"D:\\X.CFG", DosError::kPathNotFound},
      {"E:\\X.CFG", DosError::kNotReady},
      {"F:\\X.CFG", DosError::kUnknownMedium},
      {"\\NONE\\X.CFG", DosError::kPathNotFound},
      {"NONE.CFG", DosError::kFileNotFound},
      {"\\work", DosError::kAccessDenied},
      {"FIFO", DosError::kDevice},
      {"locked.cfg", DosError::kSharingViolation},
  };
  for (const auto& [path, want] : failures) {
    auto r = dos.OpenRead(path);
    EXPECT_FALSE(r.ok()) << path;
    if (!r.ok()) {
      EXPECT_EQ(r.error, want) << path << ": got " << ErrorName(r.error);
    }
  }
  // An open that fails must not count as an open file, or the balance checked by the runs below
  // would be wrong.
  EXPECT_EQ(dos.open_files, 0);
  auto ok = dos.OpenRead("ok.cfg");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(dos.open_files, 1);
  char buffer[8];
  auto n = dos.Read(*ok.value, buffer);
  ASSERT_TRUE(n.ok());
  // The text is cut at the count that Read returned, because the buffer is larger than the file
  // and holds no terminating NUL.
  EXPECT_EQ(std::string(buffer, *n.value), "ok");
  dos.Close(*ok.value);
  EXPECT_EQ(dos.open_files, 0);
}

// The program's error number for each outcome of the open of its
// configuration file.
TEST(ConfigOpenErrors, EachOutcomeGivesItsErrorNumber) {
  struct Case {
    const char* name;
    std::string zukira;  // the value of ZUKIRA
    // A plain function pointer, so the lambdas in the table cannot capture anything; all that a
    // case needs has to be set on the machine it is handed.
    void (*prepare)(FakeDos&);
    int number;
  };
  // Several outcomes share a number: a directory in the file's place and a denied one both give
  // 75; a device name, a drive without its separator and a special file give 68; a failed open and
  // a failed read give 57. The value D: followed by 83 5C ends in a double-byte character, not in
  // a separator, hence 68 and not 76.
  const Case cases[] = {
      {"missing directory", "C:\\NOWHERE", [](FakeDos&) {}, 76},
      {"unmapped drive with its separator", "D:\\", [](FakeDos&) {}, 76},
      {"the file is a directory", "/work/cfg",
       [](FakeDos& d) { d.tree.AddDirectory("/work/cfg/ZUKIRA.CFG"); }, 75},
      {"access denied", "/work/cfg",
       [](FakeDos& d) {
         FakeTree::Node n;
         n.kind = HostTree::Kind::kDenied;
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG", n);
       },
       75},
      {"locked", "/work/cfg",
       [](FakeDos& d) {
         FakeTree::Node n;
         n.content = "MEMO,TYPE\r\n";
         n.locked = true;
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG", n);
       },
       70},
      {"a device name", "CONS:", [](FakeDos&) {}, 68},
      {"unmapped drive without separator", "D:\x83\x5C", [](FakeDos&) {}, 68},
      {"a special file", "/work/cfg",
       [](FakeDos& d) {
         FakeTree::Node n;
         n.kind = HostTree::Kind::kSpecial;
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG", n);
       },
       68},
      {"a wildcard", "C:\\A*B", [](FakeDos&) {}, 64},
      {"a colon inside", "C:\\A:B", [](FakeDos&) {}, 64},
      {"drive not ready", "E:\\",
       [](FakeDos& d) { d.drives.roots['E' - 'A'] = "/mnt/missing"; }, 71},
      {"unknown medium", "F:\\",
       [](FakeDos& d) {
         d.tree.AddFile("/work/FILE", "x");
         d.drives.roots['F' - 'A'] = "/work/FILE";
       },
       72},
      {"read error", "/work/cfg",
       [](FakeDos& d) {
         FakeTree::Node n;
         n.content = "MEMO,TYPE\r\nDOC,EDIT\r\n";
         n.read_error_at = 0;
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG", n);
       },
       57},
      {"read error after a line", "/work/cfg",
       [](FakeDos& d) {
         FakeTree::Node n;
         n.content = "MEMO,TYPE\r\nDOC,EDIT\r\n";
         // The first line is nine characters and CR LF, 11 bytes in all, so the error falls
         // exactly between the two lines: one entry has been read by then, and the run must still
         // stop with the error.
         n.read_error_at = 11;
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG", n);
         d.max_read_chunk = 1;
       },
       57},
      {"open error", "/work/cfg",
       [](FakeDos& d) {
         FakeTree::Node n;
         n.kind = HostTree::Kind::kError;
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG", n);
       },
       57},
  };
  for (const Case& c : cases) {
    // A new machine for every case, as both the preparation and the run change it.
    FakeDos dos;
    dos.tail = "MEMO.TXT /BAT";
    dos.environment = {"ZUKIRA=" + c.zukira};
    // Made before the preparation, so that the cases under /work/cfg differ only in the file
    // itself and not in whether its directory exists.
    dos.tree.AddDirectory("/work/cfg");
    c.prepare(dos);
    // The run stops at a closing prompt that waits for a key; this supplies it.
    dos.TypeDuringWait("x");
    // Even a run stopped by an error ends with status 0, so the number has to be looked for in the
    // output. The trap line must be followed directly by the head of the stop report.
    EXPECT_EQ(zukira::test::RunOn(dos), 0) << c.name;
    EXPECT_NE(dos.out.find(TrapLine(c.number) + StopReportHead()), std::string::npos)
        << c.name << ": want error " << c.number << "\n got: " << Readable(dos.out);
    // The text of the not-found report must be absent: an open that fails in any of these ways may
    // not be taken for a missing file.
    EXPECT_EQ(dos.out.find(Cp(u8"がみつかりませんでした")), std::string::npos) << c.name;
    EXPECT_EQ(dos.closing_prompts, 1) << c.name;
    EXPECT_TRUE(dos.executed.empty()) << c.name;
    // Matters most for the read errors, where the file had been opened before the failure and must
    // be closed on the way out.
    EXPECT_EQ(dos.open_files, 0) << c.name;
  }
}

TEST(ConfigOpenErrors, FileNotFoundGivesTheReport) {
  struct Case {
    const char* name;
    std::string zukira;
    void (*prepare)(FakeDos&);
  };
  const Case cases[] = {
      {"missing file", "/work/cfg", [](FakeDos&) {}},
      {"default A: not made yet", "",
       [](FakeDos& d) {
         // The root is named but its directory is never added to the tree. With the flag set this
         // counts as an empty disk, so the outcome is the same as in the next case, where the
         // directory exists and holds nothing.
         d.drives.roots[0] = "/home/me/.config/zukira";
         d.drives.a_by_default = true;
       }},
      {"empty default A:", "",
       [](FakeDos& d) {
         d.drives.roots[0] = "/floppy";
         d.drives.a_by_default = true;
         d.tree.AddDirectory("/floppy");
       }},
  };
  for (const Case& c : cases) {
    FakeDos dos;
    dos.tail = "MEMO.TXT /BAT";
    // An empty value leaves the variable unset, not set to nothing, which sends the program to its
    // default drive A:.
    if (!c.zukira.empty()) dos.environment = {"ZUKIRA=" + c.zukira};
    dos.tree.AddDirectory("/work/cfg");
    c.prepare(dos);
    dos.TypeDuringWait("x");
    EXPECT_EQ(zukira::test::RunOn(dos), 0) << c.name;
    EXPECT_NE(dos.out.find(NotFoundLine()), std::string::npos) << c.name << Readable(dos.out);
    // The counterpart of the check in the test above: a missing file gives its own report, with no
    // error text and, as the next line shows, no closing prompt, so the typed key is not needed
    // here.
    EXPECT_EQ(dos.out.find(Cp(u8"エラーです")), std::string::npos) << c.name;
    EXPECT_EQ(dos.closing_prompts, 0) << c.name;
  }
}

}  // namespace
}  // namespace zukira::platform
