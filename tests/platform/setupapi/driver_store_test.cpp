#include "platform/devices/device_database.h"
#include "platform/fileapi/fileapi.h"
#include "platform/loader/loader.h"
#include "platform/setupapi/setupapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/last_error.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zk::test {
namespace {

class DriverStoreTest : public TempSysrootTest {
 protected:
  static void Put(const std::u16string& path, const std::string& bytes) {
    const auto host = sysroot::HostPath(path).value();
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  static bool Exists(const std::u16string& path) { return std::filesystem::exists(sysroot::HostPath(path).value()); }

  static std::u16string Stage(const WCHAR* source, DWORD style = 0) {
    WCHAR stored[MAX_PATH] = {};
    WCHAR* name = nullptr;
    DWORD needed = 0;
    const BOOL ok = SetupCopyOEMInfW(source, nullptr, SPOST_PATH, style, stored, MAX_PATH, &needed, &name);
    EXPECT_EQ(needed, std::u16string_view(stored).size() + 1);
    EXPECT_TRUE(ok || GetLastError() == ERROR_FILE_EXISTS);
    return name != nullptr ? std::u16string(name) : std::u16string();
  }
};

TEST_F(DriverStoreTest, StagingNumbersCopiesAndReusesAnEqualOne) {
  Put(u"C:\\pkg\\zkusb.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
  Put(u"C:\\pkg\\other.inf", "[Version]\r\n");
  EXPECT_EQ(Stage(u"C:\\pkg\\zkusb.inf"), u"oem0.inf");
  EXPECT_TRUE(Exists(u"C:\\Windows\\Inf\\oem0.inf"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\Inf\\oem0.pnf"));
  EXPECT_EQ(Stage(u"C:\\pkg\\other.inf"), u"oem1.inf");
  EXPECT_EQ(Stage(u"C:\\pkg\\zkusb.inf"), u"oem0.inf");
  EXPECT_FALSE(Exists(u"C:\\Windows\\Inf\\oem2.inf"));

  EXPECT_EQ(Stage(u"C:\\pkg\\zkusb.inf", SP_COPY_NOOVERWRITE), u"oem0.inf");
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  WCHAR tiny[8];
  DWORD needed = 0;
  EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\pkg\\zkusb.inf", nullptr, SPOST_PATH, 0, tiny, 8, &needed, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, std::u16string_view(u"C:\\Windows\\Inf\\oem0.inf").size() + 1);
  EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\pkg\\none.inf", nullptr, SPOST_PATH, 0, tiny, 8, &needed, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Loaded as setup code loads it: "setupapi.dll" by name, the call resolved
// at run time.
TEST_F(DriverStoreTest, UninstallByNameRemovesTheInfAndItsPnfUnlessADeviceUsesIt) {
  HMODULE library = LoadLibraryW(u"setupapi.dll");
  ASSERT_NE(library, nullptr);
  const auto uninstall = reinterpret_cast<SetupUninstallOEMInfWProc>(GetProcAddress(library, "SetupUninstallOEMInfW"));
  ASSERT_NE(uninstall, nullptr);

  Put(u"C:\\pkg\\zkusb.inf", "driver");
  ASSERT_EQ(Stage(u"C:\\pkg\\zkusb.inf"), u"oem0.inf");
  devices::DeviceNode node;
  node.instanceId = u"USB\\VID_7A10&PID_0710\\1";
  node.classGuid = u"{36FC9E60-C465-11CF-8056-444553540000}";
  ASSERT_TRUE(devices::Store(node));
  ASSERT_TRUE(devices::BindDriver(node.instanceId, u"OEM0.INF", u"zkusb", u"ZK-710 USB"));
  EXPECT_EQ(devices::Find(node.instanceId)->driver, u"{36FC9E60-C465-11CF-8056-444553540000}\\0000");

  EXPECT_FALSE(uninstall(u"oem0.inf", 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INF_IN_USE_BY_DEVICES);
  EXPECT_TRUE(Exists(u"C:\\Windows\\Inf\\oem0.inf"));
  EXPECT_TRUE(uninstall(u"oem0.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_FALSE(Exists(u"C:\\Windows\\Inf\\oem0.inf"));
  EXPECT_FALSE(Exists(u"C:\\Windows\\Inf\\oem0.pnf"));
  EXPECT_FALSE(uninstall(u"oem0.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Only names in the store: nothing outside it can be reached.
  Put(u"C:\\Windows\\victim.inf", "keep");
  for (const char16_t* name : {u"..\\victim.inf", u"C:\\Windows\\victim.inf", u"../victim.inf", u"..", u""}) {
    EXPECT_FALSE(uninstall(name, SUOI_FORCEDELETE, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_TRUE(Exists(u"C:\\Windows\\victim.inf"));
  EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
}  // namespace zk::test
