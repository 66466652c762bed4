// The Windows and system folders, and unique temporary file names.
#include "platform/fileapi/file_open.h"
#include "platform/fileapi/file_paths.h"
#include "platform/fileapi/file_sharing.h"
#include "platform/fileapi/fileapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/fixed_field.h"
#include "platform/win32/last_error.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>

namespace {

// At most three UTF-16 units of the prefix go into a name.
constexpr std::size_t kPrefixUnits = 3;
// Numbers are 16-bit. Generated numbers run from 1 to 0xFFFF because 0 asks for generation.
constexpr UINT kUniqueRange = 0x10000;

// Forms folder\PPPhhhh.TMP with upper-case hex and no leading zeros. Folder u"C:\\T", prefix
// u"abcd" and unique 0x1A2B give "C:\\T\\abc1A2B.TMP". Masking to 16 bits keeps the hex within
// four digits plus the NUL in the 8-byte buffer.
std::u16string TempName(std::u16string_view folder, std::u16string_view prefix, UINT unique) {
  std::array<char, 8> hex{};
  std::snprintf(hex.data(), hex.size(), "%X", unique & 0xFFFFu);
  std::u16string name(folder);
  if (!name.empty() && name.back() != u'\\') name += u'\\';
  name += prefix.substr(0, kPrefixUnits);
  for (const char* c = hex.data(); *c != '\0'; ++c) name += static_cast<char16_t>(*c);
  name += u".TMP";
  return name;
}

}  // namespace

UINT GetTempFileNameW(const WCHAR* folder, const WCHAR* prefix, UINT unique, WCHAR* buffer) {
  if (folder == nullptr || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string_view folderText(folder);
  const std::u16string_view prefixText = prefix != nullptr ? std::u16string_view(prefix) : std::u16string_view();
  // The longest name this can form must fit, or none is formed: a cut name
  // would name another file.
  if (TempName(folderText, prefixText, 0xFFFF).size() + 1 > MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  // A caller's number only forms the name: no folder check, no file created, and the low 16 bits
  // are returned.
  if (unique != 0) {
    const std::u16string name = TempName(folderText, prefixText, unique);
    zk::files::detail::CopyOut(name, buffer, MAX_PATH);
    return unique & 0xFFFFu;
  }
  const auto host = zk::files::detail::MapPath(folder);
  struct stat info {};
  if (!host || ::stat(host->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // Start anywhere, as the tick count does, and take the first free number.
  std::random_device seed;
  // start lies in 0..65534. number = (start+step) % 65535 + 1 covers 1..65535, each exactly once
  // over the 65535 steps: start 65534 gives 65535, then 1, 2 and so on.
  const UINT start = seed() % (kUniqueRange - 1);
  for (UINT step = 0; step < kUniqueRange - 1; ++step) {
    const UINT number = (start + step) % (kUniqueRange - 1) + 1;
    const std::u16string name = TempName(folderText, prefixText, number);
    const auto target = zk::files::detail::MapPath(name.c_str());
    if (!target) return 0;
    zk::files::detail::OpenRequest request;
    request.access = zk::files::detail::kAccessWrite;
    // CREATE_NEW fails on an existing file, so the test and the creation are one step; only
    // ERROR_FILE_EXISTS moves on to the next number.
    request.disposition = CREATE_NEW;
    const auto created = zk::files::detail::OpenShared(*target, request);
    if (created.fd) {
      zk::files::detail::CopyOut(name, buffer, MAX_PATH);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    if (created.error != ERROR_FILE_EXISTS) {
      SetLastError(created.error);
      return 0;
    }
  }
  // Every number from 1 to 65535 names an existing file.
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

UINT GetWindowsDirectoryW(WCHAR* buffer, UINT size) {
  return zk::files::detail::CopyOut(zk::sysroot::WindowsDirectory(), buffer, size);
}

UINT GetSystemDirectoryW(WCHAR* buffer, UINT size) {
  return zk::files::detail::CopyOut(zk::sysroot::SystemDirectory(), buffer, size);
}
