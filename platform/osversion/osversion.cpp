/*
 * Keeps the sysroot's Windows version as one text line in its state folder and fills the Win32
 * version structures from it. CurrentOsVersion parses that line, falling back to the OsVersion
 * defaults. SetOsVersion replaces the line through a temporary file. Both GetVersionExW overloads
 * read the line again on each call.
 */
#include "platform/osversion/osversion.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::os {

namespace {

// One line: major minor build platform product-type.
std::filesystem::path VersionFile() { return sysroot::StateDirectory("os") / "version"; }

// One template body fills the fields that the base and extended structures share by name.
template <class Info>
void FillBase(Info& info, const OsVersion& v) {
  info.dwMajorVersion = v.major;
  info.dwMinorVersion = v.minor;
  info.dwBuildNumber = v.build;
  info.dwPlatformId = v.platformId;
  // There is no service pack text: every character of the string is zero.
  std::fill(std::begin(info.szCSDVersion), std::end(info.szCSDVersion), u'\0');
}

}  // namespace

OsVersion CurrentOsVersion() {
  std::ifstream in(VersionFile());
  if (!in) return {};
  unsigned long major = 0, minor = 0, build = 0, platform = 0, product = 0;
  // A missing or non-numeric field gives the defaults, and so does a product type that would not
  // fit a BYTE; a file holding "6 1" reads as 6.2 build 9200.
  if (!(in >> major >> minor >> build >> platform >> product) || product > 0xFF) return {};
  return {static_cast<DWORD>(major), static_cast<DWORD>(minor), static_cast<DWORD>(build),
          static_cast<DWORD>(platform), static_cast<BYTE>(product)};
}

bool SetOsVersion(const OsVersion& v) {
  const auto file = VersionFile();
  // The temporary file sits beside the target (version.new), so the rename stays within one
  // folder.
  const auto temp = std::filesystem::path(file).concat(".new");
  {
    std::ofstream out(temp, std::ios::trunc);
    out << v.major << ' ' << v.minor << ' ' << v.build << ' ' << v.platformId << ' '
        << static_cast<unsigned>(v.productType) << '\n';
    // A failed write leaves the current line untouched.
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temp, file, error);  // readers see the old or the new line, never half
  return !error;
}

}  // namespace zk::os

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    // A size matching the extended structure is served by the other overload, which also fills the
    // extra fields.
    if (info != nullptr && info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
      // The caller passed the extended structure through the base pointer.
      return GetVersionExW(reinterpret_cast<OSVERSIONINFOEXW*>(info));
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  zk::os::FillBase(*info, zk::os::CurrentOsVersion());
  return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOEXW* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const zk::os::OsVersion v = zk::os::CurrentOsVersion();
  zk::os::FillBase(*info, v);
  // Of the extended fields, only the product type carries a value.
  info->wServicePackMajor = 0;
  info->wServicePackMinor = 0;
  info->wSuiteMask = 0;
  info->wProductType = v.productType;
  info->wReserved = 0;
  return TRUE;
}
