// The run directory on Windows: a new directory under the user's folder for
// temporary files (GetTempPathW), named with random bits, whose DACL is set
// when it is made: one entry, full control for the user of this process,
// inherited by all it will hold, and none inherited from above. So even
// where the folder for temporary files is shared, no other user can read,
// add or replace a file in it. Its removal follows no reparse point: a link
// in it is removed, never what the link names.
#include <windows.h>
#include <bcrypt.h>

#include <utility>
#include <vector>

#include "platform/drives-win32.h"
#include "platform/host_rules-win32.h"
#include "platform/wide-win32.h"
#include "wrapper/run_dir.h"
#include "wrapper/process-win32.h"

namespace zukira::wrapper {
namespace {

constexpr int kTries = 8;

// The SID of the user that this process runs as; empty, with the error, when
// it cannot be told.
std::vector<unsigned char> UserSid(DWORD& error) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    error = GetLastError();
    return {};
  }
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  if (!ok) error = GetLastError();
  CloseHandle(token);
  if (!ok) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  std::vector<unsigned char> copy(GetLengthSid(sid));
  if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) {
    error = GetLastError();
    return {};
  }
  return copy;
}

// The security of the new directory: the user as its owner, and a
// protected DACL that gives the user alone full control, for the directory
// and, by inheritance, for every file and directory made in it.
struct ForTheUserAlone {
  std::vector<unsigned char> sid;
  std::vector<unsigned char> acl;
  SECURITY_DESCRIPTOR descriptor{};
  SECURITY_ATTRIBUTES attributes{};

  bool Make(DWORD& error) {
    sid = UserSid(error);
    if (sid.empty()) return false;
    acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid.size());
    auto* list = reinterpret_cast<ACL*>(acl.data());
    bool ok = InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) &&
              AddAccessAllowedAceEx(list, ACL_REVISION,
                                    OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                                    sid.data()) &&
              InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
              SetSecurityDescriptorOwner(&descriptor, sid.data(), FALSE) &&
              SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) &&
              SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    if (!ok) {
      error = GetLastError();
      return false;
    }
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = &descriptor;
    attributes.bInheritHandle = FALSE;
    return true;
  }
};

std::wstring RandomName(DWORD& error) {
  unsigned char bits[12];
  NTSTATUS status = BCryptGenRandom(nullptr, bits, sizeof bits, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status != 0) {
    error = ERROR_GEN_FAILURE;
    return {};
  }
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring name = L"zukira-";
  for (unsigned char b : bits) {
    name += kDigits[b >> 4];
    name += kDigits[b & 0xF];
  }
  return name;
}

// Everything in a directory, depth first, but the entry kept; a reparse
// point (a symbolic link, a junction) is removed as the entry it is.
void RemoveContents(const std::wstring& dir, const std::wstring& kept = {}) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &found,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring_view name = found.cFileName;
    if (name == L"." || name == L".." || (!kept.empty() && name == kept)) continue;
    std::wstring path = dir + L"\\" + std::wstring(name);
    DWORD attributes = found.dwFileAttributes;
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!link && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (!link) RemoveContents(path);
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

}  // namespace

std::optional<RunDirectory> RunDirectory::Make(Purpose, std::string* why) {
  auto fail = [&](const std::string& where, DWORD error) -> std::optional<RunDirectory> {
    if (why != nullptr) *why = where + ": " + ErrorText(error);
    return std::nullopt;
  };
  std::wstring base(MAX_PATH + 1, L'\0');
  DWORD n = GetTempPathW(static_cast<DWORD>(base.size()), base.data());
  if (n == 0 || n >= base.size()) {
    return fail("GetTempPathW", n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
  }
  base.resize(n);
  while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  std::optional<std::string> shown_base = platform::win::NarrowTo(CP_UTF8, base, true);
  // A relative TMP would put the directory in the user's own folder.
  if (!shown_base || !platform::WindowsDrives::IsFullPath(*shown_base + "\\")) {
    return fail(platform::win::Utf8FromWide(base), ERROR_BAD_PATHNAME);
  }
  ForTheUserAlone security;
  DWORD error = 0;
  if (!security.Make(error)) return fail(*shown_base, error);
  for (int tries = 0; tries < kTries; ++tries) {
    std::wstring name = RandomName(error);
    if (name.empty()) return fail(*shown_base, error);
    std::wstring path = base + L"\\" + name;
    if (CreateDirectoryW(path.c_str(), &security.attributes)) {
      std::string shown_name = platform::win::Utf8FromWide(name);
      return RunDirectory(*shown_base + "\\" + shown_name, shown_name, -1, -1);
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  return fail(*shown_base, error);
}

RunDirectory::RunDirectory(RunDirectory&& other) noexcept
    : path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      held_(std::exchange(other.held_, -1)),
      place_(std::exchange(other.place_, -1)),
      kept_(std::move(other.kept_)) {
  other.path_.clear();
}

RunDirectory::~RunDirectory() {
  if (path_.empty()) return;
  std::wstring path = platform::win::WideFromUtf8Shown(path_);
  if (!kept_.empty()) {
    RemoveContents(path, platform::win::WideFromUtf8Shown(kept_));
    return;
  }
  RemoveContents(path);
  RemoveDirectoryW(path.c_str());
}

RunDirectory::State RunDirectory::Look() const {
  DWORD attributes = GetFileAttributesW(platform::win::WideFromUtf8Shown(path_).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? State::kVanished : State::kThere;
}

std::optional<ScriptBytes> RunDirectory::Read(std::string_view name, std::size_t limit) const {
  return ReadScript(path_ + "\\" + std::string(name), limit);
}

bool RunDirectory::WriteNew(std::string_view name, std::string_view bytes,
                            std::string* why) const {
  const std::wstring file = platform::win::WideFromUtf8Shown(path_ + "\\" + std::string(name));
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  bool done = handle != INVALID_HANDLE_VALUE && WriteAll(handle, bytes);
  DWORD error = done ? 0 : GetLastError();
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    if (!done) DeleteFileW(file.c_str());
  }
  if (!done) *why = ErrorText(error);
  return done;
}

}  // namespace zukira::wrapper
