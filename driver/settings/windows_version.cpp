/*
 * Maps a version's major, minor, platform and product type to the code that callers compare
 * against thresholds. CurrentWindowsVersionCode fills OsVersion from GetVersionExW. If that call
 * fails, it maps a zeroed OsVersion, whose major 0 falls to the default, 207.
 */
#include "driver/settings/windows_version.h"

namespace zk::settings {

namespace {

// 5.2, 6.0, 6.1 and 6.2 come in a workstation and a server form.
int ByProductType(BYTE productType, int workstation, int server) {
  switch (productType) {
    case VER_NT_WORKSTATION:
      return workstation;
    case VER_NT_DOMAIN_CONTROLLER:
    case VER_NT_SERVER:
      return server;
    default:
      // An unrecognised product type gives -1, which is below every threshold callers use.
      return -1;
  }
}

}  // namespace

int WindowsVersionCode(const OsVersion& v) {
  switch (v.majorVersion) {
    case 3:
      return 101;
    case 4:
      if (v.platformId == VER_PLATFORM_WIN32_NT) return 102;
      if (v.platformId == VER_PLATFORM_WIN32_WINDOWS) return 2;
      return -1;
    case 5:
      if (v.minorVersion == 0) return kVersionCodeWindows2000;
      if (v.minorVersion == 2) return ByProductType(v.productType, 201, 202);
      return kVersionCodeWindowsXp;  // 5.1 and 5.3 on
    case 6:
      switch (v.minorVersion) {
        case 0:
          return ByProductType(v.productType, 203, 204);
        case 1:
          return ByProductType(v.productType, 205, 206);
        case 2:
          return ByProductType(v.productType, 207, 208);
        // Any minor version after 6.2 is treated like 6.2 workstation.
        default:
          return 207;
      }
    default:
      // Majors 0, 1, 2 and anything above 6 also land here.
      return 207;
  }
}

int CurrentWindowsVersionCode() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return WindowsVersionCode(OsVersion{});
  return WindowsVersionCode({info.dwMajorVersion, info.dwMinorVersion, info.dwPlatformId, info.wProductType});
}

}  // namespace zk::settings
