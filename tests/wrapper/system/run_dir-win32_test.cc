// The wrapper's run directory on Windows: where it is made, that it is the
// user's alone (a DACL for the user, inherited by what it will hold), that
// it is held so that no one can rename or remove it while it lives, that its
// files are reached through that hold, and that it goes with all it holds,
// following no link.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/host_rules-win32.h"
#include "wrapper/system/run_dir.h"

namespace zukira::wrapper {
namespace {

std::wstring Wide(const std::string& utf8) { return *platform::win::WideFromUtf8(utf8); }

bool Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Write(const std::string& path) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD n = 0;
  WriteFile(file, "x\r\n", 3, &n, nullptr);
  CloseHandle(file);
}

// Whether this runs under wine, whose ntdll says its version.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string TempFolder() {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH, temp);
  std::string folder = platform::win::Utf8FromWide(std::wstring_view(temp, n));
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

TEST(RunDirectory, MadeUnderTheTempFolderForTheUserAlone) {
  std::string why;
  std::optional<RunDirectory> first = RunDirectory::Make(RunDirectory::Purpose::kRun, &why);
  std::optional<RunDirectory> second = RunDirectory::Make(RunDirectory::Purpose::kRun, &why);
  ASSERT_TRUE(first && second) << why;
  EXPECT_NE(first->path(), second->path());
  std::size_t slash = first->path().rfind('\\');
  ASSERT_NE(slash, std::string::npos);
  EXPECT_EQ(first->path().substr(0, slash), TempFolder());
  EXPECT_TRUE(first->path().substr(slash + 1).starts_with("zukira-"));
  DWORD attributes = GetFileAttributesW(Wide(first->path()).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

  // The DACL as read back: Windows gives the one that was set (protected,
  // one entry); wine gives one that it derives from the Unix mode bits, and
  // adds SYSTEM. Either way no entry is for anyone but the user and SYSTEM,
  // and the user's is inherited by what the directory will hold. Under wine
  // that inheritance is not observable: wine's DACL for the directory, and
  // for what is made in it, comes from the mode bits whatever was set, so a
  // DACL made without inheritance would pass here too; only Windows shows it.
  if (UnderWine()) {
    std::printf("note: under wine the DACL read back is made from the Unix mode bits; "
                "its inheritance to what the run directory holds is not shown\n");
  }
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(Wide(first->path()).c_str(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                  &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  unsigned char user[256];
  DWORD size = sizeof user;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, size, &size));
  CloseHandle(token);
  PSID user_sid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                       &system));
  bool for_the_user = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
    PSID sid = &allowed->SidStart;
    EXPECT_TRUE(EqualSid(sid, user_sid) || EqualSid(sid, system)) << "entry " << i;
    if (EqualSid(sid, user_sid)) {
      for_the_user = true;
      EXPECT_EQ(allowed->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    }
  }
  EXPECT_TRUE(for_the_user);
  FreeSid(system);
  LocalFree(descriptor);
}

TEST(RunDirectory, GoesWithAllItHolds) {
  std::string why;
  std::optional<RunDirectory> made = RunDirectory::Make(RunDirectory::Purpose::kRun, &why);
  ASSERT_TRUE(made) << why;
  const std::string path = made->path();
  // What the directory holds lives outside it too: a link in it to a
  // directory outside is removed, never what it names.
  std::string outside = path + "-outside";
  ASSERT_TRUE(CreateDirectoryW(Wide(outside).c_str(), nullptr));
  Write(outside + "\\kept.txt");
  Write(path + "\\ZUKIRAEX.BAT");
  Write(path + "\\zuk1.tmp");
  SetFileAttributesW(Wide(path + "\\zuk1.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(CreateDirectoryW(Wide(path + "\\sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Wide(path + "\\sub\\deeper").c_str(), nullptr));
  Write(path + "\\sub\\deeper\\x.txt");
  // A link that the system says it made and that is there: wine may say
  // it made one and make nothing.
  const bool linked = CreateSymbolicLinkW(Wide(path + "\\link").c_str(), Wide(outside).c_str(),
                                          SYMBOLIC_LINK_FLAG_DIRECTORY) != 0 &&
                      (GetFileAttributesW(Wide(path + "\\link").c_str()) &
                       FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                      GetFileAttributesW(Wide(path + "\\link").c_str()) != INVALID_FILE_ATTRIBUTES;
  {
    // A moved-from object removes nothing; the one moved to, everything.
    RunDirectory moved(std::move(*made));
    made.reset();
    EXPECT_TRUE(Exists(path + "\\ZUKIRAEX.BAT"));
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Exists(outside + "\\kept.txt")) << (linked ? "through the link" : "");
  DeleteFileW(Wide(outside + "\\kept.txt").c_str());
  RemoveDirectoryW(Wide(outside).c_str());
  if (!linked) {
    GTEST_SKIP() << "skipped: no symbolic link could be made here (wine may report one made "
                    "and make nothing), so a link in the directory is not shown to be removed "
                    "as the link it is";
  }
}

// While the object lives the directory is held without FILE_SHARE_DELETE:
// it cannot be renamed, replaced or removed. Once it goes, it is gone.
TEST(RunDirectory, CannotBeRenamedOrRemovedWhileHeld) {
  std::string why;
  std::optional<RunDirectory> made = RunDirectory::Make(RunDirectory::Purpose::kRun, &why);
  ASSERT_TRUE(made) << why;
  const std::string path = made->path();
  const std::string moved = path + "-moved";
  EXPECT_FALSE(MoveFileExW(Wide(path).c_str(), Wide(moved).c_str(), 0));
  EXPECT_FALSE(RemoveDirectoryW(Wide(path).c_str()));
  EXPECT_TRUE(Exists(path));
  EXPECT_FALSE(Exists(moved));
  EXPECT_EQ(made->Look(), RunDirectory::State::kThere);
  made.reset();
  EXPECT_FALSE(Exists(path));
  RemoveDirectoryW(Wide(moved).c_str());
}

// Its files are written and read through the hold, whatever the case of
// the name; a name that is there already is not written over, and the entry
// kept stays, with the directory, when the object goes.
TEST(RunDirectory, ItsFilesAreReachedThroughTheHold) {
  std::string why;
  std::optional<RunDirectory> made = RunDirectory::Make(RunDirectory::Purpose::kEdit, &why);
  ASSERT_TRUE(made) << why;
  const std::string path = made->path();
  EXPECT_TRUE(made->WriteNew("ZUKIRA.CFG", "MEMO,type\n", &why)) << why;
  EXPECT_FALSE(made->WriteNew("zukira.cfg", "again", &why));
  std::optional<ScriptBytes> read = made->Read("Zukira.Cfg", 100);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes, "MEMO,type\n");
  EXPECT_FALSE(made->Read("NONE.TXT", 100));
  ASSERT_TRUE(CreateDirectoryW(Wide(path + "\\sub").c_str(), nullptr));
  EXPECT_FALSE(made->Read("sub", 100));
  Write(path + "\\left.tmp");
  made->Keep("ZUKIRA.CFG");
  made.reset();
  EXPECT_TRUE(Exists(path + "\\ZUKIRA.CFG"));
  EXPECT_FALSE(Exists(path + "\\left.tmp"));
  EXPECT_FALSE(Exists(path + "\\sub"));
  DeleteFileW(Wide(path + "\\ZUKIRA.CFG").c_str());
  RemoveDirectoryW(Wide(path).c_str());
}

}  // namespace
}  // namespace zukira::wrapper
