// The Windows version code both driver halves choose behaviour by. Callers
// compare it with thresholds: below 203 is before Windows Vista, 103 is
// exactly Windows 2000, above 102 is Windows 2000 or later, 104 and above is
// Windows XP or later.
#pragma once

#include "platform/win32/types.h"

namespace zk::settings {

inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr BYTE VER_NT_SERVER = 3;

// The parts of the system's extended version information the code uses.
struct OsVersion {
  DWORD majorVersion = 0;
  DWORD minorVersion = 0;
  DWORD platformId = 0;
  BYTE productType = 0;
};

inline constexpr int kVersionCodeWindows2000 = 103;
inline constexpr int kVersionCodeWindowsXp = 104;
inline constexpr int kVersionCodeVista = 203;

int WindowsVersionCode(const OsVersion& version);

constexpr bool IsBeforeVista(int versionCode) { return versionCode < kVersionCodeVista; }

}  // namespace zk::settings
