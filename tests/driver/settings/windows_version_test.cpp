/*
 * Checks WindowsVersionCode against a table of major version, minor version, platform id and
 * product type, with the code each row must give. It also checks IsBeforeVista on both sides of
 * its threshold, including the -1 code.
 */
#include <gtest/gtest.h>

#include "driver/settings/windows_version.h"

namespace zk::settings {
namespace {

struct VersionCase {
  DWORD major;
  DWORD minor;
  DWORD platform;
  BYTE productType;
  int code;
};

constexpr DWORD kNt = VER_PLATFORM_WIN32_NT;
constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS;

TEST(WindowsVersionCodeTest, WholeTable) {
  // In this table, -1 is the answer for combinations that match no entry, such as platform 0 at
  // 4.0, or product types outside those accepted at 5.2, 6.0, 6.1 and 6.2. From 6.3 on, and for
  // versions below every entry such as 0.0, the code is 207 whatever the type.
  const VersionCase cases[] = {
      {3, 51, kNt, 1, 101},
      {3, 10, 0, 0, 101},
      {4, 0, kNt, 1, 102},
      {4, 10, k9x, 0, 2},
      {4, 90, k9x, 0, 2},
      {4, 0, 0, 0, -1},
      {4, 0, 3, 1, -1},
      {5, 0, kNt, 1, 103},
      {5, 0, kNt, 3, 103},
      {5, 1, kNt, 1, 104},
      {5, 3, kNt, 1, 104},
      {5, 9, kNt, 0, 104},
      {5, 2, kNt, 1, 201},
      {5, 2, kNt, 2, 202},
      {5, 2, kNt, 3, 202},
      {5, 2, kNt, 0, -1},
      {5, 2, kNt, 4, -1},
      {6, 0, kNt, 1, 203},
      {6, 0, kNt, 2, 204},
      {6, 0, kNt, 3, 204},
      {6, 0, kNt, 0, -1},
      {6, 1, kNt, 1, 205},
      {6, 1, kNt, 3, 206},
      {6, 1, kNt, 7, -1},
      {6, 2, kNt, 1, 207},
      {6, 2, kNt, 2, 208},
      {6, 2, kNt, 0, -1},
      {6, 3, kNt, 1, 207},
      {6, 3, kNt, 3, 207},
      {6, 4, kNt, 0, 207},
      {10, 0, kNt, 1, 207},
      {10, 0, kNt, 3, 207},
      {2, 0, 0, 0, 207},
      {0, 0, 0, 0, 207},
  };
  for (const auto& c : cases) {
    // The failure message lists the four inputs. productType is widened to int so it prints as a
    // number, not a character.
    EXPECT_EQ(WindowsVersionCode({c.major, c.minor, c.platform, c.productType}), c.code)
        << c.major << "." << c.minor << " platform " << c.platform << " type " << int{c.productType};
  }
}

TEST(WindowsVersionCodeTest, VistaThreshold) {
  // Both 202 and the -1 of an unmatched version count as before the threshold; 203 and 207 do not.
  EXPECT_TRUE(IsBeforeVista(202));
  EXPECT_TRUE(IsBeforeVista(-1));
  EXPECT_FALSE(IsBeforeVista(203));
  EXPECT_FALSE(IsBeforeVista(207));
}

}  // namespace
}  // namespace zk::settings
