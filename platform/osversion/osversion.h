// The version of the Windows machine a sysroot stands for, as GetVersionExW
// reports it. Each sysroot keeps its own (a new one is 6.2 workstation,
// build 9200, the newest version the system tells apart), so a test sets the
// version its sysroot runs.
#pragma once

#include "platform/win32/types.h"

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr BYTE VER_NT_SERVER = 3;

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};

struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

// `info` points to either structure, its dwOSVersionInfoSize set to the
// structure's size; the extended fields are filled only for the extended one.
// FALSE with ERROR_INVALID_PARAMETER for a null pointer or another size.
BOOL GetVersionExW(OSVERSIONINFOW* info);
BOOL GetVersionExW(OSVERSIONINFOEXW* info);

namespace zk::os {

struct OsVersion {
  DWORD major = 6;
  DWORD minor = 2;
  DWORD build = 9200;
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  BYTE productType = VER_NT_WORKSTATION;
  friend bool operator==(const OsVersion&, const OsVersion&) = default;
};

// The current sysroot's version; the default when none was set or what is
// kept cannot be read.
OsVersion CurrentOsVersion();
// Keeps `version` as the current sysroot's. False when it cannot be stored.
bool SetOsVersion(const OsVersion& version);

}  // namespace zk::os
