// The machine version a sysroot stands for, as GetVersionExW reports it.
#include <gtest/gtest.h>

#include "platform/osversion/osversion.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/support/temp_sysroot.h"

namespace zk::os {
namespace {

class OsVersionTest : public zk::test::TempSysrootTest {};

TEST_F(OsVersionTest, ANewSysrootIsWindows8Workstation) {
  OSVERSIONINFOEXW info{};
  // GetVersionExW reads dwOSVersionInfoSize to tell which structure it was handed.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 2u);
  EXPECT_EQ(info.dwBuildNumber, 9200u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
}

TEST_F(OsVersionTest, TheVersionSetIsKeptInTheSysroot) {
  const OsVersion xp{5, 1, 2600, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION};
  ASSERT_TRUE(SetOsVersion(xp));
  // SetOsVersion stores the version in the sysroot; CurrentOsVersion and GetVersionExW both read
  // it back.
  EXPECT_EQ(CurrentOsVersion(), xp);
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(&ex));
  EXPECT_EQ(ex.dwMajorVersion, 5u);
  EXPECT_EQ(ex.dwMinorVersion, 1u);
  // The base structure, also when the extended one comes through its pointer.
  OSVERSIONINFOW base{};
  base.dwOSVersionInfoSize = sizeof base;
  ASSERT_TRUE(GetVersionExW(&base));
  EXPECT_EQ(base.dwBuildNumber, 2600u);
  OSVERSIONINFOEXW server{};
  server.dwOSVersionInfoSize = sizeof server;
  ASSERT_TRUE(SetOsVersion({6, 1, 7601, VER_PLATFORM_WIN32_NT, VER_NT_SERVER}));
  // The pointer has the base type, but the size field names the extended structure. The size, not
  // the pointer type, decides that wProductType is filled.
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&server)));
  EXPECT_EQ(server.wProductType, VER_NT_SERVER);
}

TEST_F(OsVersionTest, AWrongSizeIsRefused) {
  OSVERSIONINFOEXW info{};
  // One byte short of the extended size matches neither structure, so the call fails.
  info.dwOSVersionInfoSize = sizeof info - 1;
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zk::os
