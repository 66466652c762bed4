// The Windows version code both driver halves choose behaviour by. Callers
// compare it with thresholds: below 203 is before Windows Vista, 103 is
// exactly Windows 2000, above 102 is Windows 2000 or later, 104 and above is
// Windows XP or later.
#pragma once

#include "platform/osversion/osversion.h"
#include "platform/win32/types.h"

namespace zk::settings {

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

// The code of the running system, from GetVersionExW.
int CurrentWindowsVersionCode();

constexpr bool IsBeforeVista(int versionCode) { return versionCode < kVersionCodeVista; }

}  // namespace zk::settings
