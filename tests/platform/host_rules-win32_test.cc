// The Windows host's own pieces: its drives, the command tail from the
// UTF-16 command line, the quoting of one argument, the DOS outcomes of
// Win32 errors and of real files on disk, and the code page's byte 0x80.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "platform/charset.h"
#include "platform/dos-win32.h"
#include "platform/drives-win32.h"
#include "platform/host_rules-win32.h"

namespace zukira::platform {
namespace {

// Bit 0 stands for A, so Letters("ACDZ") sets bits 0, 2, 3 and 25 and gives 0x0200000D. Capitals
// only: a lower-case letter would shift by 32 or more, which a 32-bit value does not allow.
constexpr std::uint32_t Letters(std::string_view letters) {
  std::uint32_t mask = 0;
  for (char c : letters) mask |= 1U << (c - 'A');
  return mask;
}

TEST(WindowsDrives, MapsTheHostLettersAndTheDriveVariables) {
  struct Case {
    const char* name;
    std::uint32_t host_letters;
    std::map<std::string, std::string> settings;
    std::map<char, std::string> roots;  // every other drive unmapped
    // True just where A: comes from APPDATA; a root from ZUKIRA_DRIVE_A leaves it false, and so
    // does a row with no A: at all.
    bool a_by_default;
  };
  const Case cases[] = {
      {"nothing", Letters("C"), {}, {}, false},
      {"the host's letters are drives", Letters("ACDZ"), {},
       {{'D', "D:\\"}, {'Z', "Z:\\"}}, false},
      {"A: by default in APPDATA", Letters("C"),
       {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"}},
       {{'A', "C:\\Users\\me\\AppData\\Roaming\\zukira"}}, true},
      {"APPDATA with its separator", Letters("C"), {{"APPDATA", "C:\\cfg\\"}},
       {{'A', "C:\\cfg\\zukira"}}, true},
      {"A: by its own variable", Letters("AC"),
       {{"ZUKIRA_DRIVE_A", "D:\\floppy"}, {"APPDATA", "C:\\x"}},
       {{'A', "D:\\floppy"}}, false},
      {"empty A: variable falls to the default", Letters("C"),
       {{"ZUKIRA_DRIVE_A", ""}, {"APPDATA", "C:\\x"}}, {{'A', "C:\\x\\zukira"}}, true},
      {"empty APPDATA: no A:", Letters("C"), {{"APPDATA", ""}}, {}, false},
      {"a variable maps over a host letter", Letters("CD"),
       {{"ZUKIRA_DRIVE_D", "E:\\disk"}, {"ZUKIRA_DRIVE_Q", "C:\\q"}},
       {{'D', "E:\\disk"}, {'Q', "C:\\q"}}, false},
      {"C: is never mapped", Letters("C"), {{"ZUKIRA_DRIVE_C", "D:\\c"}}, {}, false},
      {"empty counts as unset", Letters("C"), {{"ZUKIRA_DRIVE_E", ""}}, {}, false},
      // A drive is never taken from the current folder: a setting that is
      // not a full path maps nothing, A: not even its default.
      {"a relative A: maps no drive", Letters("C"),
       {{"ZUKIRA_DRIVE_A", "floppy"}, {"APPDATA", "C:\\x"}}, {}, false},
      // A host letter too: its setting, not a full path, unmaps it.
      {"a path from the current drive's root is relative", Letters("CD"),
       {{"ZUKIRA_DRIVE_D", "\\disk"}, {"ZUKIRA_DRIVE_E", "D:disk"}}, {}, false},
      {"full paths: a drive's, a network's", Letters("C"),
       {{"ZUKIRA_DRIVE_E", "D:/disk"}, {"ZUKIRA_DRIVE_F", "\\\\server\\share"}},
       {{'E', "D:/disk"}, {'F', "\\\\server\\share"}}, false},
  };
  for (const Case& c : cases) {
    // Both the host's letters and the settings come from the row, so the result does not hang on
    // the drives or the environment of the machine that runs the test.
    DriveMap map = WindowsDrives(c.host_letters).Map(
        [&](const std::string& name) -> std::optional<std::string> {
          auto it = c.settings.find(name);
          // Not set and set to an empty string are different answers here; the rows with "" expect
          // Map to treat the second like the first.
          if (it == c.settings.end()) return std::nullopt;
          return it->second;
        });
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      // C: is left out of this comparison; its root is asked of the model itself, through RootOfC,
      // in the next test.
      if (letter == 'C') continue;
      auto want = c.roots.find(letter);
      const auto& got = map.roots[static_cast<std::size_t>(letter - 'A')];
      // An unmapped drive is given a text of its own, so that both sides are strings and a failure
      // prints which root was found or missed.
      EXPECT_EQ(got.value_or("(unmapped)"),
                want == c.roots.end() ? "(unmapped)" : want->second)
          << c.name << ": drive " << letter;
    }
    EXPECT_EQ(map.a_by_default, c.a_by_default) << c.name;
  }
}

// Join adds a backslash only when the directory does not already end in a separator: "C:\work"
// gets one, while "C:\" and "C:\work/" are used as they stand.
TEST(WindowsDrives, JoinsWithBackslashAndNamesTheWayFromC) {
  WindowsDrives model(Letters("C"));
  EXPECT_EQ(model.RootOfC(), "C:\\");
  EXPECT_EQ(model.Join("C:\\", "A.TXT"), "C:\\A.TXT");
  EXPECT_EQ(model.Join("C:\\work", "A.TXT"), "C:\\work\\A.TXT");
  EXPECT_EQ(model.Join("C:\\work/", "A.TXT"), "C:\\work/A.TXT");
  using Names = std::vector<std::string>;
  EXPECT_EQ(model.NamesFromRootOfC("C:\\"), Names{});
  // The drive letter is compared without regard to case, and the names keep their spelling.
  EXPECT_EQ(model.NamesFromRootOfC("c:\\Users\\me"), (Names{"Users", "me"}));
  // Another drive's directory is no directory of C:: COMMAND.COM there is
  // not C:\COMMAND.COM.
  EXPECT_EQ(model.NamesFromRootOfC("Z:\\work"), (Names{"Z:", "work"}));
  // The two backslashes come first as a name of their own, so that a network path cannot be taken
  // for C:\server\share.
  EXPECT_EQ(model.NamesFromRootOfC("\\\\server\\share"),
            (Names{"\\\\", "server", "share"}));
}

// ArgumentsOf leaves out the program's name, quoted or not, and puts one blank between the
// arguments. Blanks inside quotes belong to an argument and stay as they are. In the row with
// backslashes, \" gives a plain quote, the doubled backslash before a closing quote gives one
// backslash, and the one in d\e is left alone.
TEST(WindowsCommandLine, TheTailIsTheArgumentsJoinedByOneBlank) {
  struct Case {
    const wchar_t* line;
    const char* tail;
  };
  const Case cases[] = {
      {L"zukira.exe MEMO.TXT /BAT", "MEMO.TXT /BAT"},
      {L"zukira.exe \"MEMO.TXT /BAT\"", "MEMO.TXT /BAT"},
      {L"\"C:\\Program Files\\z\\zukira.exe\" MEMO.TXT /BAT", "MEMO.TXT /BAT"},
      {L"C:\\z\\zukira.exe   MEMO.TXT\t /BAT  ", "MEMO.TXT /BAT"},
      {L"zukira.exe \"two  blanks /BAT\"", "two  blanks /BAT"},
      {L"zukira.exe a\\\"b \"c\\\\\" d\\e", "a\"b c\\ d\\e"},
      {L"zukira.exe", ""},
      {L"zukira.exe   ", ""},
      {L"", ""},
      {L"zukira.exe \"\"", ""},
      {L"zukira.exe \u30E1\u30E2.TXT /BAT", "\xE3\x83\xA1\xE3\x83\xA2.TXT /BAT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win::ArgumentsOf(c.line), c.tail) << win::Utf8FromWide(c.line);
  }
  // Converted as every host text is: to CP932 where it has a form.
  EXPECT_EQ(HostCharset::Utf8().ToCp932(win::ArgumentsOf(L"z \u30E1\u30E2.TXT /BAT")),
            "\x83\x81\x83\x82.TXT /BAT");
}

// The quoted form itself is not fixed here; what counts is that ArgumentsOf undoes QuoteArgument.
TEST(WindowsCommandLine, OneQuotedArgumentIsReadBackWhole) {
  const std::wstring arguments[] = {
      L"", L"plain", L"two words", L"ECHO cat MEMO.TXT>ZUKIRAEX.BAT",
      L"a\"b", L"ends in\\", L"C:\\dir\\", L"\\\\\"", L"\t tab", L"%PATH% & | <>",
      L"\u30E1\u30E2 \u8868",
  };
  for (const std::wstring& argument : arguments) {
    // ArgumentsOf drops the first word as the program's name, so the line needs one before the
    // argument.
    std::wstring line = L"zukira.exe " + win::QuoteArgument(argument);
    EXPECT_EQ(win::ArgumentsOf(line), win::Utf8FromWide(argument))
        << win::Utf8FromWide(line);
  }
}

TEST(WindowsErrors, Win32ErrorsOfAnOpenAsDosOutcomes) {
  // Bare error numbers go in, so outcomes that are hard to bring about on a real disk, such as
  // ERROR_CRC or ERROR_NOT_READY, are covered too. Several errors may share one outcome: a sharing
  // violation and a lock violation are the same to DOS.
  const std::pair<DWORD, DosError> cases[] = {
      {ERROR_FILE_NOT_FOUND, DosError::kFileNotFound},
      {ERROR_PATH_NOT_FOUND, DosError::kPathNotFound},
      {ERROR_BAD_NETPATH, DosError::kPathNotFound},
      {ERROR_DIRECTORY, DosError::kPathNotFound},
      {ERROR_ACCESS_DENIED, DosError::kAccessDenied},
      {ERROR_SHARING_VIOLATION, DosError::kSharingViolation},
      {ERROR_LOCK_VIOLATION, DosError::kSharingViolation},
      {ERROR_INVALID_NAME, DosError::kBadFileName},
      {ERROR_FILENAME_EXCED_RANGE, DosError::kBadFileName},
      {ERROR_NOT_READY, DosError::kNotReady},
      {ERROR_INVALID_DRIVE, DosError::kInvalidDrive},
      {ERROR_CRC, DosError::kIoError},
      {ERROR_GEN_FAILURE, DosError::kIoError},
  };
  for (const auto& [error, outcome] : cases) {
    EXPECT_EQ(win::DosErrorOfOpen(error), outcome) << "Win32 error " << error;
  }
}

TEST(WindowsErrors, DeviceNamesWhereverTheyStand) {
  // Case does not count, nor does anything from the first period on, nor blanks before it: "nul
  // .txt" is judged as "nul".
  for (const char* name : {"CON", "con", "Nul", "NUL.TXT", "aux.c", "PRN ", "COM1",
                           "lpt9.log", "CONIN$", "conout$", "CON.", "nul  .txt"}) {
    EXPECT_TRUE(win::IsDeviceName(name)) << name;
  }
  // The name must match as a whole, and the digit after COM or LPT is a single one from 1 up:
  // COM0, COM10 and LPT are ordinary names. ".CON" has nothing before its period, so it names no
  // device.
  for (const char* name : {"CONS", "NULL", "COM0", "COM10", "LPT", "XCON", "MEMO.TXT",
                           "CON1", ".CON", ""}) {
    EXPECT_FALSE(win::IsDeviceName(name)) << name;
  }
}

TEST(WindowsCharset, ByteEightyIsNoCharacterThoughWindowsMapsIt) {
  // Windows' own table maps 0x80; the program's converter refuses it, as
  // iconv does on POSIX.
  wchar_t wide = 0;
  // One wide character comes back even with MB_ERR_INVALID_CHARS, so that flag alone would not
  // refuse the byte; the refusals below are the converter's own.
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x80", 1, &wide, 1), 1);
  EXPECT_FALSE(Cp932ToUtf8("\x80").has_value());
  // The literal is split because a hexadecimal escape takes every hex digit that follows: "\x80B"
  // would read B as part of the number.
  EXPECT_FALSE(Cp932ToUtf8("A\x80" "B").has_value());
  // These two bytes are U+0080 in UTF-8; it is refused in this direction too, so the byte cannot
  // come in from the host's side.
  EXPECT_FALSE(Utf8ToCp932("\xC2\x80").has_value());
  EXPECT_EQ(Cp932ToUtf8("\x83\x81").value_or(""), "\xE3\x83\xA1");
}

// A directory of its own on the disk, removed at the end.
class Disk {
 public:
  // The process number in the name keeps test programs that run at the same time apart. Within one
  // process every Disk has the same root, so only one may exist at a time: the first to end would
  // remove the other's files.
  Disk() {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW gives a path that ends in a backslash, so none is added before the name.
    root_ = win::Utf8FromWide(temp) + "zukira-test-" + std::to_string(GetCurrentProcessId());
    Mkdir("");
  }
  // Runs also when a failed ASSERT leaves the test early, so the files do not outlive it.
  ~Disk() { RemoveTree(*win::WideFromUtf8(root_)); }
  const std::string& root() const { return root_; }
  // A name may have several parts, such as "Sub\Memo.txt"; an empty one gives the root itself,
  // without a separator at its end. The constructor uses that to make the root.
  std::string Path(const std::string& name) const {
    return name.empty() ? root_ : root_ + "\\" + name;
  }
  // Makes one level only: the parent must be there already, so a test makes "Sub" before it writes
  // into it.
  void Mkdir(const std::string& name) const {
    CreateDirectoryW(win::WideFromUtf8(Path(name))->c_str(), nullptr);
  }
  // Writes the bytes as given, with no change to line ends, and replaces a file that is already
  // there. The handle shares with nobody, so it must be closed before the host can open the file.
  void Write(const std::string& name, std::string_view bytes) const {
    HANDLE file = CreateFileW(win::WideFromUtf8(Path(name))->c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(file);
  }

 private:
  // Works from the bottom up, because RemoveDirectoryW takes only an empty directory: files and
  // subdirectories go first, then the directory itself.
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        // Following "." would never end, and ".." would lead out of the test's root and delete
        // what lies beside it. In a do-while loop, continue still goes through FindNextFileW, so
        // the search moves on.
        if (name == L"." || name == L"..") continue;
        std::wstring path = dir + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(path);
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(find, &found) != 0);
      // The search must be closed before the directory is removed, since an open search holds on
      // to it.
      FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
  }
  std::string root_;
};

// Sets environment variables for one test and puts them back.
class Variables {
 public:
  void Set(const wchar_t* name, const std::string& value) {
    wchar_t old[4096];
    DWORD n = GetEnvironmentVariableW(name, old, 4096);
    // A length of zero, as for a variable that is not set, is saved as nothing, and the destructor
    // then removes the variable instead of giving it a value.
    saved_.emplace_back(name, n == 0 ? std::nullopt : std::optional<std::wstring>(old));
    SetEnvironmentVariableW(name, win::WideFromUtf8(value)->c_str());
  }
  void Unset(const wchar_t* name) {
    // Goes through Set only to have the old value saved; the null pointer on the next line is what
    // deletes the variable.
    Set(name, "");
    SetEnvironmentVariableW(name, nullptr);
  }
  // Goes backwards, so that a name changed more than once ends with the value it had first.
  // ZUKIRA_PRINTER is set, unset and set again in one test: the entry saved first is the last one
  // put back.
  ~Variables() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      SetEnvironmentVariableW(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }
  }

 private:
  // One entry for each call of Set, in order, and not one for each name.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

// A file's bytes (up to 64) as the program reads them; nothing when it
// cannot be opened.
std::optional<std::string> ReadThrough(WindowsDos& dos, const std::string& path) {
  auto opened = dos.OpenRead(path);
  if (!opened.ok()) return std::nullopt;
  char buffer[64];
  auto n = dos.Read(*opened.value, buffer);
  // Closed before the outcome of the read is looked at, so a failed read leaves no handle open.
  dos.Close(*opened.value);
  if (!n.ok()) return std::nullopt;
  return std::string(buffer, *n.value);
}

TEST(WindowsTree, KindsNamesAndTheCurrentDirectory) {
  Disk disk;
  disk.Mkdir("Sub");
  disk.Write("Sub\\Memo.txt", "x");
  WindowsTree tree;
  using Kind = HostTree::Kind;
  EXPECT_EQ(tree.KindOf(disk.Path("Sub")), Kind::kDirectory);
  EXPECT_EQ(tree.KindOf(disk.Path("Sub\\Memo.txt")), Kind::kFile);
  EXPECT_EQ(tree.KindOf(disk.Path("SUB\\MEMO.TXT")), Kind::kFile);  // no case
  EXPECT_EQ(tree.KindOf(disk.Path("Sub\\none")), Kind::kMissing);
  EXPECT_EQ(tree.KindOf(disk.Path("none\\none")), Kind::kMissing);
  // No entry of that name was made in Sub: a device name is special in whatever directory it
  // stands, and with an extension too.
  EXPECT_EQ(tree.KindOf(disk.Path("Sub\\NUL")), Kind::kSpecial);
  EXPECT_EQ(tree.KindOf(disk.Path("Sub\\con.txt")), Kind::kSpecial);
  EXPECT_EQ(tree.KindOf(std::string("C:\\\xFF")), Kind::kMissing);  // not UTF-8
  // The name comes back as it is spelt on disk, and "." and ".." are not in the list.
  EXPECT_EQ(tree.List(disk.Path("Sub")), std::vector<std::string>{"Memo.txt"});
  EXPECT_FALSE(tree.CurrentDirectory().empty());
  EXPECT_EQ(tree.CurrentDirectory()[1], ':');
}

// Each drive stands for one state of a disk: D: is a directory with a file, E: a directory that
// does not exist, F: a file where a directory should be, A: the default under APPDATA, and B: is
// not mapped.
TEST(WindowsFiles, OpenOutcomesOnDisk) {
  Disk disk;
  disk.Mkdir("cfg");
  disk.Write("cfg\\ZUKIRA.CFG", "MEMO,cat\r\n");
  disk.Mkdir("appdata");  // holds no zukira directory: an empty disk
  disk.Write("held.txt", "held");
  Variables variables;
  variables.Set(L"ZUKIRA_DRIVE_D", disk.Path("cfg"));
  variables.Set(L"ZUKIRA_DRIVE_E", disk.Path("missing"));
  variables.Set(L"ZUKIRA_DRIVE_F", disk.Path("held.txt"));
  variables.Unset(L"ZUKIRA_DRIVE_A");
  variables.Set(L"APPDATA", disk.Path("appdata"));
  // Clears what the machine may have set for these letters; the rows for B: count on that drive
  // having no root.
  for (char letter : std::string("BGHIJKLMNOPQRSTUVWXY")) {
    std::wstring name = L"ZUKIRA_DRIVE_";
    name += static_cast<wchar_t>(letter);
    variables.Unset(name.c_str());
  }
  // Built only after the variables are in place, so the rows hold whether the host reads them now
  // or at an open.
  WindowsDos dos;
  std::string root = disk.root();  // ASCII: the temporary directory
  struct Case {
    std::string path;
    std::optional<DosError> error;  // nothing: opened
  };
  // Rows that look alike differ on purpose. The directories of A: and E: are both missing, but the
  // default A: counts as an empty disk (file not found), while E:, named by its variable, is not
  // ready. On the unmapped B:, a name without a backslash gives an invalid drive, and one from the
  // root gives a path not found.
  const Case cases[] = {
      {"D:\\ZUKIRA.CFG", std::nullopt},
      {"d:/zukira.cfg", std::nullopt},
      {root + "\\CFG\\zukira.cfg", std::nullopt},
      {"D:\\NONE.CFG", DosError::kFileNotFound},
      {"D:\\NONE\\X.CFG", DosError::kPathNotFound},
      {"D:\\ZUKIRA.CFG\\X", DosError::kPathNotFound},
      {root + "\\cfg", DosError::kAccessDenied},
      {"D:\\", DosError::kAccessDenied},
      {"D:\\NUL", DosError::kDevice},
      {"D:\\con.txt", DosError::kDevice},
      {"KYBD:", DosError::kDevice},
      {"D:\\A*.CFG", DosError::kBadFileName},
      {"D:\\" + std::string(300, 'X'), DosError::kBadFileName},
      {"E:\\ZUKIRA.CFG", DosError::kNotReady},
      {"F:\\ZUKIRA.CFG", DosError::kUnknownMedium},
      {"A:\\ZUKIRA.CFG", DosError::kFileNotFound},  // an empty disk
      {"B:ZUKIRA.CFG", DosError::kInvalidDrive},
      {"B:\\ZUKIRA.CFG", DosError::kPathNotFound},
  };
  for (const Case& c : cases) {
    auto opened = dos.OpenRead(c.path);
    if (!c.error) {
      // Must stop the test on failure, since the lines below use opened.value. The outcome is cast
      // to a number so that it can be printed.
      ASSERT_TRUE(opened.ok()) << c.path << ": " << static_cast<int>(opened.error);
      char buffer[64];
      auto n = dos.Read(*opened.value, buffer);
      ASSERT_TRUE(n.ok()) << c.path;
      EXPECT_EQ(std::string(buffer, *n.value), "MEMO,cat\r\n") << c.path;
      dos.Close(*opened.value);
    } else {
      EXPECT_FALSE(opened.ok()) << c.path;
      EXPECT_EQ(static_cast<int>(opened.error), static_cast<int>(*c.error)) << c.path;
    }
  }
  // Held by another without sharing, or locked: a sharing violation.
  HANDLE held = CreateFileW(win::WideFromUtf8(disk.Path("held.txt"))->c_str(),
                            GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // Share mode 0 keeps everyone else out while this handle is open. Without a valid handle the
  // refusal below would prove nothing.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto refused = dos.OpenRead(root + "\\held.txt");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(static_cast<int>(refused.error), static_cast<int>(DosError::kSharingViolation));
  CloseHandle(held);
  // This handle shares reading and writing, so it does not itself keep a second reader out; only
  // the lock on the bytes is left to cause the refusal.
  held = CreateFileW(win::WideFromUtf8(disk.Path("held.txt"))->c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  // All zero, so the locked range starts at offset 0. UnlockFileEx must be given the same start
  // and length.
  OVERLAPPED at{};
  ASSERT_NE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                       MAXDWORD, MAXDWORD, &at), 0);
  // Windows lets a file with locked bytes be opened and fails the read instead; OpenRead has to
  // report the lock itself, before any call of Read.
  refused = dos.OpenRead(root + "\\held.txt");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(static_cast<int>(refused.error), static_cast<int>(DosError::kSharingViolation));
  UnlockFileEx(held, 0, MAXDWORD, MAXDWORD, &at);
  CloseHandle(held);
  // With both holds gone the same path opens, so the refusals came from the holds and not from the
  // path.
  auto opened = dos.OpenRead(root + "\\held.txt");
  EXPECT_TRUE(opened.ok());
  if (opened.ok()) dos.Close(*opened.value);
}

TEST(WindowsFiles, TheBuiltInInterpreterReplacesItsTarget) {
  Disk disk;
  disk.Write("ZUKIRAEX.BAT", "old\r\n");
  WindowsDos dos;
  std::string tail = "/C ECHO cat MEMO.TXT>" + disk.Path("zukiraex.bat") + "\r";
  // A DOS command tail begins with its length in one byte, which does not count the closing
  // carriage return: "/C X" and its return are 5 bytes, so the count is 4. It is worked out before
  // the insertion makes the string longer.
  tail.insert(tail.begin(), static_cast<char>(tail.size() - 1));
  EXPECT_FALSE(dos.Execute("C:\\COMMAND.COM", tail).has_value());
  // Nothing of "old" is left: the file is replaced, not added to. The redirection spelt the name
  // in lower case and still reached the same file.
  EXPECT_EQ(ReadThrough(dos, disk.Path("ZUKIRAEX.BAT")), "cat MEMO.TXT\r\n");
  WindowsTree tree;
  // Exactly one name, in its first spelling: no second or temporary file stays behind.
  EXPECT_EQ(tree.List(disk.root()), std::vector<std::string>{"ZUKIRAEX.BAT"});
  // A COMSPEC that names nothing is refused.
  EXPECT_EQ(dos.Execute(disk.Path("NONE.EXE"), tail), DosError::kProgramRefused);
  EXPECT_EQ(dos.Execute("", tail), DosError::kProgramRefused);
}

TEST(WindowsInterpreter, WhatACommandInterpreterPathNames) {
  using Name = win::InterpreterName;
  const std::pair<const char*, Name> cases[] = {
      {"C:\\windows\\system32\\cmd.exe", Name::kCmd},
      {"C:\\WINDOWS\\SYSTEM32\\CMD.EXE", Name::kCmd},
      {"cmd", Name::kCmd},
      {"Cmd.Exe", Name::kCmd},
      {"d:/tools/cmd", Name::kCmd},
      {"C:cmd.exe", Name::kCmd},
      {"C:\\cmd.exe. .", Name::kCmd},  // Windows drops the trailing blanks and periods
      {"\x95\\cmd.exe", Name::kCmd},   // 0x5C after a lead byte counts too
      {"C:\\bin\\shell.BAT", Name::kBatch},
      {"shell.cmd", Name::kBatch},
      {"shell.bat.", Name::kBatch},
      {"C:\\COMMAND.COM", Name::kOther},
      {"C:\\bin\\cmdx.exe", Name::kOther},
      {"C:\\cmd.exe\\sh.exe", Name::kOther},
      {"cmd.com", Name::kOther},
      {"", Name::kOther},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(win::ClassifyInterpreter(path), want) << path;
  }
}

TEST(WindowsInterpreter, CmdExeIsServedByTheBuiltInInterpreter) {
  // What cmd.exe's ECHO writes, byte for byte, and nothing of the name read
  // as syntax: no folder PWNED, no other file.
  Disk disk;
  WindowsTree tree;
  std::string target = disk.Path("ZUKIRAEX.BAT");
  // To a real cmd.exe the & would start a second command, the | a pipe, and %OS% would be
  // replaced. All of it must come out as text, with the blank before > kept at the end of the
  // line.
  std::string tail = "/C ECHO file X&MKDIR PWNED|MORE %OS% >" + target + "\r";
  tail.insert(tail.begin(), static_cast<char>(tail.size() - 1));
  for (std::string comspec :
       {"C:\\WINDOWS\\SYSTEM32\\CMD.EXE", "cmd", "Z:\\nowhere\\Cmd.Exe", "cmd.exe."}) {
    SCOPED_TRACE(comspec);
    // Without this the file left by the round before would pass the checks for a round that wrote
    // nothing.
    DeleteFileW(win::WideFromUtf8(target)->c_str());
    WindowsDos dos;
    // The name alone decides: Z:\nowhere need not exist for the command to be served.
    EXPECT_FALSE(dos.Execute(comspec, tail).has_value());
    EXPECT_EQ(ReadThrough(dos, target), "file X&MKDIR PWNED|MORE %OS% \r\n");
    EXPECT_EQ(tree.List(disk.root()), std::vector<std::string>{"ZUKIRAEX.BAT"});
  }
  // A batch file would be run by cmd.exe: it is not started at all.
  DeleteFileW(win::WideFromUtf8(target)->c_str());
  disk.Write("shell.bat", "@mkdir PWNED\r\n");
  disk.Write("shell.cmd", "@mkdir PWNED\r\n");
  // Both files exist, so the refusal comes from the kind of program and not from a missing file.
  for (const char* name : {"shell.bat", "SHELL.CMD"}) {
    EXPECT_EQ(WindowsDos().Execute(disk.Path(name), tail), DosError::kProgramRefused) << name;
  }
  std::vector<std::string> left = tree.List(disk.root());
  // Sorted so that the comparison does not depend on the order in which List gives the names.
  std::sort(left.begin(), left.end());
  // The target was deleted above and has not come back, so the built-in interpreter did not step
  // in for the batch files either.
  EXPECT_EQ(left, (std::vector<std::string>{"shell.bat", "shell.cmd"}));
}

TEST(WindowsEnvironment, TheBlockAsDosEntries) {
  Variables variables;
  variables.Set(L"ZUKIRA_TEST_NAME", "\xE3\x83\xA1\xE3\x83\xA2.TXT");
  // Windows finds variables without regard to case, so COMSPEC and ComSpec are one variable.
  // Deleting it first lets the next line create it anew with the spelling that the check below
  // looks for.
  variables.Unset(L"COMSPEC");
  variables.Set(L"ComSpec", "C:\\windows\\system32\\cmd.exe");
  auto entries = WindowsDos().Environment();
  // Looks for a whole entry, name and value, byte for byte, so a difference in case counts here.
  auto has = [&](std::string_view entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  };
  // Converted to CP932, as every host text.
  EXPECT_TRUE(has("ZUKIRA_TEST_NAME=\x83\x81\x83\x82.TXT"));
  // Windows' own entries for the drives' current directories are no DOS
  // entries; Windows' ComSpec is kept as it is spelt, so no entry begins
  // with exactly "COMSPEC=" and the built-in interpreter is the one used.
  EXPECT_TRUE(has("ComSpec=C:\\windows\\system32\\cmd.exe"));
  for (const std::string& entry : entries) {
    EXPECT_FALSE(entry.starts_with("=")) << entry;
    EXPECT_FALSE(entry.starts_with("COMSPEC=")) << entry;
  }
}

TEST(WindowsFiles, ThePrinterAppendsToItsFile) {
  Disk disk;
  disk.Write("PRINTER.LOG", "before\r\n");
  Variables variables;
  variables.Set(L"ZUKIRA_PRINTER", disk.Path("PRINTER.LOG"));
  {
    // This host is gone before the file is read, so whatever it holds of the printer's file is
    // released by then.
    WindowsDos dos;
    EXPECT_FALSE(dos.PrinterWrite("\x83\x81").has_value());
    EXPECT_FALSE(dos.PrinterWrite("\r\n").has_value());
  }
  WindowsDos reader;
  // The two writes follow the old text in order, and the CP932 bytes reach the file unchanged.
  EXPECT_EQ(ReadThrough(reader, disk.Path("PRINTER.LOG")), "before\r\n\x83\x81\r\n");
  variables.Unset(L"ZUKIRA_PRINTER");
  // With no printer set, the outcome is that of a device that does not answer; a printer file that
  // cannot be opened, as below, is an I/O error. Each check uses a new host, so nothing carries
  // over.
  EXPECT_EQ(WindowsDos().PrinterWrite("x"), DosError::kDeviceTimeout);
  variables.Set(L"ZUKIRA_PRINTER", disk.Path("none\\PRINTER.LOG"));
  EXPECT_EQ(WindowsDos().PrinterWrite("x"), DosError::kIoError);
}

}  // namespace
}  // namespace zukira::platform
