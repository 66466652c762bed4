/*
 * Finds the machine's folders and converts them to ANSI in the caller's code page. The Windows and
 * system folders come from sysroot, while Program Files and the shell folders come from the
 * registry. FileExists and FolderExists test ANSI paths. A folder that is not found or cannot be
 * spelled in the code page becomes an empty string, so callers test for empty.
 */
#include "setup/installer/system_folders.h"

#include "platform/fileapi/fileapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/install_plan.h"
#include "setup/installer/reg_key.h"
#include "platform/win32/errors.h"

#include <array>

namespace zk::installer {

namespace {

// A failed conversion yields an empty string, never a partial one.
std::string Narrow(const std::u16string& folder, unsigned codePage) {
  return text::Utf16ToAnsi(folder, codePage).value_or(std::string());
}

// INVALID_FILE_ATTRIBUTES for a path that is not there or has no UTF-16 form.
DWORD AttributesOf(std::string_view path, unsigned codePage) {
  const auto wide = text::AnsiToUtf16(path, codePage);
  // A path without a UTF-16 form counts as missing, so both existence checks return false.
  return wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string WindowsFolder(unsigned codePage) { return Narrow(sysroot::WindowsDirectory(), codePage); }

std::string SystemFolder(unsigned codePage) { return Narrow(sysroot::SystemDirectory(), codePage); }

std::string ProgramFilesFolder(unsigned codePage) {
  RegKey key(codePage);
  std::optional<std::string> programFiles;
  // A failed open, a failed read or an empty value leads to the fallback.
  if (key.Open(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_READ)) {
    programFiles = key.ReadString("ProgramFilesDir", kMaxPath);
  }
  if (programFiles && !programFiles->empty()) return *programFiles;
  const std::string windows = WindowsFolder(codePage);
  // E.g. a Windows folder "D:\WINDOWS" gives "D:\Program Files"; an empty or driveless one gives
  // "C:\".
  return windows.size() >= 2 && windows[1] == ':' ? windows.substr(0, 2) + "\\Program Files" : "C:\\";
}

std::string ShellFolder(unsigned codePage, bool allUsers, std::string_view value) {
  RegKey key(codePage);
  if (!key.Open(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kShellFoldersKey, KEY_READ)) return {};
  return key.ReadString(value, kMaxPath).value_or(std::string());
}

std::string PlanShellFolder(const InstallPlan& plan, std::string_view name) {
  if (!plan.commonMenu) return ShellFolder(plan.codePage, false, name);
  // E.g. "Start Menu" is read as "Common Start Menu" from the local-machine key.
  return ShellFolder(plan.codePage, true, "Common " + std::string(name));
}

std::vector<std::string> AllShellFolders(unsigned codePage) {
  std::vector<std::string> folders;
  // Local machine first, then the current user.
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    RegKey key(codePage);
    if (!key.Open(root, kShellFoldersKey, KEY_READ)) continue;
    for (DWORD index = 0;; ++index) {
      // The buffer holds 255 characters plus the terminator; a longer name makes the call fail,
      // and the status check skips it.
      std::array<WCHAR, 256> name{};
      DWORD nameLength = static_cast<DWORD>(name.size());
      DWORD type = REG_NONE;
      const LONG status = RegEnumValueW(key.Handle(), index, name.data(), &nameLength, &type, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      // Failed or non-string values are skipped and enumeration goes on with the next index.
      if (status != ERROR_SUCCESS || type != REG_SZ) continue;
      // The replacing conversion always yields a name, though reading it back may then fail and be
      // skipped.
      const std::string value = text::Utf16ToAnsiReplacing(std::u16string_view(name.data(), nameLength), codePage);
      if (auto folder = key.ReadString(value, kMaxPath); folder && !folder->empty()) {
        folders.push_back(std::move(*folder));
      }
    }
  }
  return folders;
}

bool FileExists(std::string_view path, unsigned codePage) {
  const DWORD attributes = AttributesOf(path, codePage);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(std::string_view path, unsigned codePage) {
  const DWORD attributes = AttributesOf(path, codePage);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace zk::installer
