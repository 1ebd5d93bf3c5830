// The run directory on Windows: a new directory under the user's folder for
// temporary files (GetTempPathW), named with random bits, whose DACL is set
// when it is made: one entry, full control for the user of this process,
// inherited by all it will hold, and none inherited from above. So even
// where the folder for temporary files is shared, no other user can read,
// add or replace a file in it.
//
// Once made it is held: opened without following a reparse point (and
// refused when it is one), and kept open for the object's life without
// FILE_SHARE_DELETE, so that no one can rename, replace or remove it. The
// files in it are opened relative to that handle (NtCreateFile with it as
// the root), never by a path: the script is read, the edited copy written,
// and every entry removed so, a link as the entry it is, never what it
// names. Only the program's start (CreateProcessW) and the editor are
// given its path. The directory itself goes last: the hold is let go, and
// the directory opened again by its path is removed only when it is still
// the one that was held.
#include <windows.h>
#include <bcrypt.h>
#include <winternl.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drives-win32.h"
#include "platform/host_rules-win32.h"
#include "platform/wide-win32.h"
#include "wrapper/system/run_dir.h"
#include "wrapper/system/process-win32.h"
#include "wrapper/system/script_file-win32.h"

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

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens name in the directory open as dir, never following a reparse point:
// disposition and options as NtCreateFile takes them. INVALID_HANDLE_VALUE,
// with the Win32 error, when it cannot.
HANDLE OpenIn(HANDLE dir, std::wstring_view name, ACCESS_MASK access, ULONG disposition,
              ULONG options, DWORD& error) {
  UNICODE_STRING relative;
  relative.Buffer = const_cast<PWSTR>(name.data());
  relative.Length = relative.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, dir, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  NTSTATUS status = NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr,
                                 FILE_ATTRIBUTE_NORMAL, kShareAll, disposition,
                                 options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT,
                                 nullptr, 0);
  if (status < 0) {
    error = RtlNtStatusToDosError(status);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

struct Entry {
  std::wstring name;
  DWORD attributes;
};

// The entries of the directory open as dir (with FILE_LIST_DIRECTORY), "."
// and ".." left out.
std::vector<Entry> EntriesOf(HANDLE dir) {
  std::vector<Entry> entries;
  alignas(8) unsigned char buffer[16384];
  FILE_INFO_BY_HANDLE_CLASS from = FileFullDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(dir, from, buffer, sizeof buffer)) {
    from = FileFullDirectoryInfo;
    for (std::size_t at = 0;;) {
      auto* info = reinterpret_cast<FILE_FULL_DIR_INFO*>(buffer + at);
      std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        entries.push_back({std::wstring(name), info->FileAttributes});
      }
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
  return entries;
}

// Marks the file open as file (with DELETE) to go when its last handle is
// closed; a read-only file loses that attribute first.
void RemoveWhenClosed(HANDLE file, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) | FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
}

// Everything in the directory open as dir, depth first, but the entry kept,
// each opened relative to its directory; a reparse point (a symbolic link,
// a junction) is removed as the entry it is.
void Empty(HANDLE dir, std::wstring_view kept) {
  for (const Entry& entry : EntriesOf(dir)) {
    if (!kept.empty() && CompareStringOrdinal(entry.name.data(), static_cast<int>(entry.name.size()),
                                              kept.data(), static_cast<int>(kept.size()),
                                              TRUE) == CSTR_EQUAL) {
      continue;
    }
    const bool link = (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool directory = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link;
    DWORD error = 0;
    HANDLE handle = OpenIn(dir, entry.name,
                           DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
                               (directory ? FILE_LIST_DIRECTORY : 0),
                           FILE_OPEN, 0, error);
    if (handle == INVALID_HANDLE_VALUE) continue;
    if (directory) Empty(handle, {});
    RemoveWhenClosed(handle, entry.attributes);
    CloseHandle(handle);
  }
}

// The volume and the file index of an open file.
std::pair<DWORD, std::uint64_t> FileIdOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return {0, 0};
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The directory held without FILE_SHARE_DELETE, at its path: when it goes,
// it is emptied but for the entry kept, let go, and removed when it is
// still the one that was held.
class WindowsHold final : public RunDirectory::Hold {
 public:
  WindowsHold(std::string path, HANDLE held) : path_(std::move(path)), held_(held) {}
  WindowsHold(const WindowsHold&) = delete;
  WindowsHold& operator=(const WindowsHold&) = delete;
  ~WindowsHold() override {
    Empty(held_, kept_.empty() ? std::wstring() : platform::win::WideFromUtf8Shown(kept_));
    const auto id = FileIdOf(held_);
    CloseHandle(held_);
    if (!kept_.empty()) return;
    HANDLE again = CreateFileW(platform::win::WideFromUtf8Shown(path_).c_str(),
                               DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                               nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (again == INVALID_HANDLE_VALUE) return;
    if (FileIdOf(again) == id) RemoveWhenClosed(again, 0);
    CloseHandle(again);
  }

  std::intptr_t handle() const override { return reinterpret_cast<std::intptr_t>(held_); }

  RunDirectory::State Look() const override {
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(held_, FileStandardInfo, &info, sizeof info) ||
        info.DeletePending) {
      return RunDirectory::State::kVanished;
    }
    return RunDirectory::State::kThere;
  }

  std::optional<ScriptBytes> Read(std::string_view name, std::size_t limit) const override {
    DWORD error = 0;
    HANDLE file = OpenIn(held_, platform::win::WideFromUtf8Shown(std::string(name)),
                         FILE_GENERIC_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE, error);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<ScriptBytes> script = ReadScriptFrom(file, limit);
    CloseHandle(file);
    return script;
  }

  bool WriteNew(std::string_view name, std::string_view bytes, std::string* why) const override {
    DWORD error = 0;
    HANDLE file = OpenIn(held_, platform::win::WideFromUtf8Shown(std::string(name)),
                         FILE_GENERIC_WRITE | DELETE, FILE_CREATE, FILE_NON_DIRECTORY_FILE, error);
    bool done = file != INVALID_HANDLE_VALUE && WriteAll(file, bytes);
    if (file != INVALID_HANDLE_VALUE) {
      if (!done) {
        error = GetLastError();
        RemoveWhenClosed(file, 0);
      }
      CloseHandle(file);
    }
    if (!done) *why = ErrorText(error);
    return done;
  }

  void Keep(std::string_view name) override { kept_ = name; }

 private:
  std::string path_;
  HANDLE held_;
  std::string kept_;
};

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
      // Held from now on: shared for reading and writing (the program
      // stands in it), never for deleting, which a rename or a removal needs.
      HANDLE held = CreateFileW(path.c_str(),
                                FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (held == INVALID_HANDLE_VALUE) return fail(*shown_base, GetLastError());
      BY_HANDLE_FILE_INFORMATION info{};
      if (!GetFileInformationByHandle(held, &info) ||
          (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(held);
        return fail(platform::win::Utf8FromWide(path), ERROR_REPARSE_TAG_MISMATCH);
      }
      std::string shown_path = *shown_base + "\\" + platform::win::Utf8FromWide(name);
      return RunDirectory(shown_path, std::make_unique<WindowsHold>(shown_path, held));
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  return fail(*shown_base, error);
}

}  // namespace zukira::wrapper
