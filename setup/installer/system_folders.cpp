#include "setup/installer/system_folders.h"

#include "platform/fileapi/fileapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/install_plan.h"
#include "setup/installer/reg_key.h"

namespace zk::installer {

namespace {

std::string Narrow(const std::u16string& folder, unsigned codePage) {
  return text::Utf16ToAnsi(folder, codePage).value_or(std::string());
}

}  // namespace

std::string WindowsFolder(unsigned codePage) { return Narrow(sysroot::WindowsDirectory(), codePage); }

std::string SystemFolder(unsigned codePage) { return Narrow(sysroot::SystemDirectory(), codePage); }

std::string ShellFolder(unsigned codePage, bool allUsers, std::string_view value) {
  RegKey key(codePage);
  if (!key.Open(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kShellFoldersKey, KEY_READ)) return {};
  return key.ReadString(value, kMaxPath).value_or(std::string());
}

bool FileExists(std::string_view path, unsigned codePage) {
  const auto wide = text::AnsiToUtf16(path, codePage);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace zk::installer
