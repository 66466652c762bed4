/*
 * Tests the driver store. SetupCopyOEMInfW copies a package into C:\Windows\Inf under a numbered
 * oemN.inf name with a .pnf beside it, and SetupUninstallOEMInfW removes both, refusing while a
 * device uses the file unless forced. Stage wraps the copy call and checks the reported length
 * against the returned path. A device that arrives later binds to the staged file whose model
 * names its hardware id. Each test starts from an empty sysroot, so numbering starts at oem0.
 */
#include "platform/devices/device_database.h"
#include "platform/fileapi/fileapi.h"
#include "platform/loader/loader.h"
#include "platform/setupapi/setupapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/last_error.h"
#include "tests/support/sysroot_files.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zk::test {
namespace {

class DriverStoreTest : public TempSysrootTest {
 protected:

  // Returns only the file name part that the call points into stored, or empty if the pointer was
  // never set. ERROR_FILE_EXISTS is accepted as an outcome because SP_COPY_NOOVERWRITE reports it.
  // needed counts WCHARs including the terminator.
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
  PutFile(u"C:\\pkg\\zkusb.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
  PutFile(u"C:\\pkg\\other.inf", "[Version]\r\n");
  EXPECT_EQ(Stage(u"C:\\pkg\\zkusb.inf"), u"oem0.inf");
  EXPECT_TRUE(FileExists(u"C:\\Windows\\Inf\\oem0.inf"));
  EXPECT_TRUE(FileExists(u"C:\\Windows\\Inf\\oem0.pnf"));
  EXPECT_EQ(Stage(u"C:\\pkg\\other.inf"), u"oem1.inf");
  // Same content as oem0.inf, so that number is reused and no oem2.inf appears.
  EXPECT_EQ(Stage(u"C:\\pkg\\zkusb.inf"), u"oem0.inf");
  EXPECT_FALSE(FileExists(u"C:\\Windows\\Inf\\oem2.inf"));

  // With SP_COPY_NOOVERWRITE an equal copy still yields its name, but the call fails with
  // ERROR_FILE_EXISTS.
  EXPECT_EQ(Stage(u"C:\\pkg\\zkusb.inf", SP_COPY_NOOVERWRITE), u"oem0.inf");
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  // "C:\Windows\Inf\oem0.inf" is 23 characters, so 8 WCHARs is too small; needed still reports 24.
  WCHAR tiny[8];
  DWORD needed = 0;
  EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\pkg\\zkusb.inf", nullptr, SPOST_PATH, 0, tiny, 8, &needed, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, std::u16string_view(u"C:\\Windows\\Inf\\oem0.inf").size() + 1);
  // The missing source is reported as ERROR_FILE_NOT_FOUND, not as the buffer error, even though
  // the buffer is also too small.
  EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\pkg\\none.inf", nullptr, SPOST_PATH, 0, tiny, 8, &needed, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DriverStoreTest, AFifoIsNoInformationFileAndIsNeverWaitedFor) {
  PutFile(u"C:\\pkg\\zkusb.inf", "[Version]\r\n");
  const auto fifo = HostOf(u"C:\\pkg\\fifo.inf");
  ASSERT_TRUE(MakeFifo(fifo));
  BOOL staged = TRUE;
  DWORD error = ERROR_SUCCESS;
  // The call runs inside EndsWithoutAWriter, which must return true, and its error is read right
  // after the call, before anything else can change it.
  ASSERT_TRUE(EndsWithoutAWriter(fifo, [&] {
    staged = SetupCopyOEMInfW(u"C:\\pkg\\fifo.inf", nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr);
    error = GetLastError();
  }));
  EXPECT_FALSE(staged);
  EXPECT_EQ(error, DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_FALSE(FileExists(u"C:\\Windows\\Inf\\oem0.inf"));
}

// Loaded as setup code loads it: "setupapi.dll" by name, the call resolved
// at run time.
TEST_F(DriverStoreTest, UninstallByNameRemovesTheInfAndItsPnfUnlessADeviceUsesIt) {
  // Resolved by name at run time, the way setup code finds it, rather than linked directly.
  HMODULE library = LoadLibraryW(u"setupapi.dll");
  ASSERT_NE(library, nullptr);
  const auto uninstall = reinterpret_cast<SetupUninstallOEMInfWProc>(GetProcAddress(library, "SetupUninstallOEMInfW"));
  ASSERT_NE(uninstall, nullptr);

  PutFile(u"C:\\pkg\\zkusb.inf", "driver");
  ASSERT_EQ(Stage(u"C:\\pkg\\zkusb.inf"), u"oem0.inf");
  devices::DeviceNode node;
  node.instanceId = u"USB\\VID_7A10&PID_0710\\1";
  node.classGuid = u"{36FC9E60-C465-11CF-8056-444553540000}";
  ASSERT_TRUE(devices::Store(node));
  // The driver is bound under "OEM0.INF", yet the uninstall by "oem0.inf" below sees it in use, so
  // the names compare case-insensitively. The driver key is the class GUID followed by "\0000".
  ASSERT_TRUE(devices::BindDriver(node.instanceId, u"OEM0.INF", u"zkusb", u"ZK-710 USB"));
  EXPECT_EQ(devices::Find(node.instanceId)->driver, u"{36FC9E60-C465-11CF-8056-444553540000}\\0000");

  // Without SUOI_FORCEDELETE a file a device uses stays put and the call fails with
  // ERROR_INF_IN_USE_BY_DEVICES; with it, both the .inf and the .pnf go.
  EXPECT_FALSE(uninstall(u"oem0.inf", 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INF_IN_USE_BY_DEVICES);
  EXPECT_TRUE(FileExists(u"C:\\Windows\\Inf\\oem0.inf"));
  EXPECT_TRUE(uninstall(u"oem0.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_FALSE(FileExists(u"C:\\Windows\\Inf\\oem0.inf"));
  EXPECT_FALSE(FileExists(u"C:\\Windows\\Inf\\oem0.pnf"));
  EXPECT_FALSE(uninstall(u"oem0.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Only names in the store: nothing outside it can be reached.
  PutFile(u"C:\\Windows\\victim.inf", "keep");
  // A parent step with either separator, a full path, ".." alone and the empty name are all
  // refused with ERROR_INVALID_PARAMETER, and victim.inf survives.
  for (const char16_t* name : {u"..\\victim.inf", u"C:\\Windows\\victim.inf", u"../victim.inf", u"..", u""}) {
    EXPECT_FALSE(uninstall(name, SUOI_FORCEDELETE, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_TRUE(FileExists(u"C:\\Windows\\victim.inf"));
  EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// A package whose model names the device's hardware id, as the product's
// USB driver package does.
constexpr char kUsbPackage[] =
    "[Version]\r\nClass=USB\r\nProvider=%MAKER%\r\n"
    "[Manufacturer]\r\n%MAKER%=Maker,NTamd64\r\n"
    "[Maker.NTamd64]\r\n\"%DESC%\"=Install,USB\\VID_7A10&PID_0710\r\n"
    "[Install.Services]\r\nAddService=ZKUSB,2,Service\r\n"
    "[Strings]\r\nMAKER=\"Maker\"\r\nDESC=\"ZK-710 USB Printer\"\r\n";

// The node's hardware ids list the REV_0100 form first and the plain id second; the package's
// model names the plain one.
devices::DeviceNode ArrivingNode(std::u16string instance, std::u16string id) {
  devices::DeviceNode node;
  node.instanceId = std::move(instance);
  node.description = u"ZK-710";
  node.hardwareIds = {id + u"&REV_0100", id};
  node.classGuid = u"{36FC9E60-C465-11CF-8056-444553540000}";
  return node;
}

// other.inf has no models, so only oem1.inf can match. The bound node takes its description from
// the package's DESC string and its service from AddService. A device no package names keeps its
// own description and gets an empty infPath.
TEST_F(DriverStoreTest, AnArrivingDeviceTakesTheStagedDriverThatNamesIt) {
  PutFile(u"C:\\pkg\\other.inf", "[Version]\r\nClass=Other\r\n");
  PutFile(u"C:\\pkg\\zkusb.inf", kUsbPackage);
  ASSERT_EQ(Stage(u"C:\\pkg\\other.inf"), u"oem0.inf");
  ASSERT_EQ(Stage(u"C:\\pkg\\zkusb.inf"), u"oem1.inf");

  auto printer = devices::DevicePresence::Arrive(ArrivingNode(u"USB\\VID_7A10&PID_0710\\1", u"USB\\VID_7A10&PID_0710"));
  ASSERT_TRUE(printer);
  const auto bound = devices::Find(u"USB\\VID_7A10&PID_0710\\1");
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->description, u"ZK-710 USB Printer");
  EXPECT_EQ(bound->infPath, u"oem1.inf");
  EXPECT_EQ(bound->service, u"ZKUSB");

  auto other = devices::DevicePresence::Arrive(ArrivingNode(u"USB\\VID_1111&PID_2222\\1", u"USB\\VID_1111&PID_2222"));
  ASSERT_TRUE(other);
  EXPECT_TRUE(devices::Find(u"USB\\VID_1111&PID_2222\\1")->infPath.empty());
  EXPECT_EQ(devices::Find(u"USB\\VID_1111&PID_2222\\1")->description, u"ZK-710");
}

}  // namespace
}  // namespace zk::test
