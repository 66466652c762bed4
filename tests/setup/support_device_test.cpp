// Contract tests of the stand-in setup-support library's device calls:
// the driver store, the drivers folder, device nodes and device metadata.
#include "platform/devices/device_database.h"
#include "platform/osversion/osversion.h"
#include "product/usb_device.h"
#include "tests/setup/support_fixture.h"

namespace zk::setup::testing {
namespace {

// Passed as the driver name; after an install it becomes the device node's description.
constexpr char16_t kUsbDriverName[] = u"ZK-710 USB Printer";

class SupportDeviceTest : public SupportTest {
 protected:
  // The package's USB folder holds the host library libZKUSB.so, the INF and the catalog that
  // Record names.
  void SetUp() override {
    SupportTest::SetUp();
    fs::create_directories(Folder() / "usb");
    std::ofstream(Folder() / "usb" / "libZKUSB.so") << "usb driver";
    std::ofstream(Folder() / "usb" / "zkusb.inf") << "[Version]\r\nClass=USB\r\n";
    std::ofstream(Folder() / "usb" / "zkusb.cat") << "catalog";
  }
  // mainFile is the Windows name ZKUSB.DLL; staging copies libZKUSB.so, the host file behind it.
  FileListRecord Record() const {
    FileListRecord r{};
    r.sourceFolder = u"C:\\pkg\\usb\\";
    r.mainFile = u"ZKUSB.DLL";
    r.infFile = u"zkusb.inf";
    r.dependFiles = u"zkusb.cat\0";
    return r;
  }
  // A node with the product's description and both hardware IDs, the one with the revision first;
  // the instance ID can be varied to add a second node.
  static devices::DeviceNode PrinterNode(std::u16string instance = u"USB\\VID_7A10&PID_0710\\1") {
    devices::DeviceNode node;
    node.instanceId = std::move(instance);
    node.description = std::u16string(product::kUsbDeviceDescription);
    node.hardwareIds = {std::u16string(product::kUsbHardwareIdWithRevision), std::u16string(product::kUsbHardwareId)};
    return node;
  }
  static fs::path InfFolder() { return Host(u"C:\\Windows\\Inf"); }
  // The status detail is read right after the call, before another call can set it.
  std::int32_t Stage(std::int32_t* detail) {
    const FileListRecord r = Record();
    const std::int32_t result = lib_.StageDeviceDriver(kUsbDriverName, &r, product::kUsbDeviceId.data(), 8, 0);
    lib_.GetLastStatus(detail);
    return result;
  }
};

// The first staging copies the driver and catalog into the system drivers folder and the INF into
// the store as oem0.inf with its oem0.pnf.
TEST_F(SupportDeviceTest, StageDeviceDriverLeavesTheStoreCopiesAndTheDriverFiles) {
  std::int32_t detail = -1;
  ASSERT_EQ(Stage(&detail), 1);
  EXPECT_EQ(detail, detail::kNone);
  EXPECT_EQ(Read(SystemFolder() / "drivers" / "libZKUSB.so"), "usb driver");
  EXPECT_EQ(Read(SystemFolder() / "drivers" / "zkusb.cat"), "catalog");
  EXPECT_EQ(Read(InfFolder() / "oem0.inf"), "[Version]\r\nClass=USB\r\n");
  EXPECT_TRUE(fs::exists(InfFolder() / "oem0.pnf"));
  // Staged again: the store already holds it (detail 8, taken as success).
  EXPECT_EQ(Stage(&detail), 0);
  EXPECT_EQ(detail, detail::kAlreadyStaged);
  EXPECT_EQ(LastError(), ERROR_FILE_EXISTS);
  // No second store copy is made.
  EXPECT_FALSE(fs::exists(InfFolder() / "oem1.inf"));
}

TEST_F(SupportDeviceTest, StagingWithThePrinterPluggedInAsksForADirectInstall) {
  auto plugged = devices::DevicePresence::Arrive(PrinterNode());
  ASSERT_TRUE(plugged);
  std::int32_t detail = -1;
  ASSERT_EQ(Stage(&detail), 1);
  // Staging succeeds, but the detail tells the caller a present device has no driver yet.
  EXPECT_EQ(detail, detail::kDevicePresentWithoutDriver);

  const FileListRecord r = Record();
  // The install binds the present node: its description, INF name and service are checked right
  // after.
  ASSERT_EQ(lib_.InstallDeviceDriver(kUsbDriverName, &r, product::kUsbDeviceId.data(), 1, 0), 1);
  const auto node = devices::Find(u"USB\\VID_7A10&PID_0710\\1");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->description, kUsbDriverName);
  EXPECT_EQ(node->infPath, u"oem0.inf");
  EXPECT_EQ(node->service, u"ZKUSB");
  // Bound now: staging again asks for nothing more.
  EXPECT_EQ(Stage(&detail), 0);
  EXPECT_EQ(detail, detail::kAlreadyStaged);
}

TEST_F(SupportDeviceTest, InstallDeviceDriverNeedsAPresentDevice) {
  // Stored but not arrived: the install fails with ERROR_NO_SUCH_DEVINST and leaves the node's INF
  // path empty.
  ASSERT_TRUE(devices::Store(PrinterNode()));  // known, but unplugged
  const FileListRecord r = Record();
  EXPECT_EQ(lib_.InstallDeviceDriver(kUsbDriverName, &r, product::kUsbDeviceId.data(), 1, 0), 0);
  EXPECT_EQ(LastError(), ERROR_NO_SUCH_DEVINST);
  EXPECT_TRUE(devices::Find(u"USB\\VID_7A10&PID_0710\\1")->infPath.empty());
  FileListRecord bad = Record();
  // An INF name with a folder part fails with ERROR_INVALID_NAME.
  bad.infFile = u"..\\zkusb.inf";
  EXPECT_EQ(lib_.InstallDeviceDriver(kUsbDriverName, &bad, product::kUsbDeviceId.data(), 1, 0), 0);
  EXPECT_EQ(LastError(), ERROR_INVALID_NAME);
}

TEST_F(SupportDeviceTest, RemoveDevicesTakesNodesByHardwareIdOrInstanceId) {
  auto plugged = devices::DevicePresence::Arrive(PrinterNode());
  ASSERT_TRUE(plugged);
  ASSERT_TRUE(devices::Store(PrinterNode(u"USB\\VID_7A10&PID_0710\\2")));
  devices::DeviceNode other;
  other.instanceId = u"USB\\VID_1111&PID_2222\\1";
  other.hardwareIds = {u"USB\\VID_1111&PID_2222"};
  ASSERT_TRUE(devices::Store(other));
  // With 1 the text is matched inside hardware IDs: both printer nodes go, present or not, and the
  // other vendor's node stays; a second call finds none and returns 0.
  ASSERT_EQ(lib_.RemoveDevices(u"VID_7A10&PID_0710", 1, 0), 1);
  EXPECT_FALSE(devices::Find(u"USB\\VID_7A10&PID_0710\\1"));
  EXPECT_FALSE(devices::Find(u"USB\\VID_7A10&PID_0710\\2"));
  EXPECT_TRUE(devices::Find(other.instanceId));
  EXPECT_EQ(lib_.RemoveDevices(u"VID_7A10&PID_0710", 1, 0), 0);
  // With 0 the text is an instance ID, matched here in lower case.
  EXPECT_EQ(lib_.RemoveDevices(u"usb\\vid_1111&pid_2222\\1", 0, 0), 1);
  EXPECT_FALSE(devices::Find(other.instanceId));
}

TEST_F(SupportDeviceTest, MetadataIsSupportedFromWindows7AndInstalledPerLocale) {
  // Version 6.0 lacks metadata support and 6.1 has it.
  ASSERT_TRUE(os::SetOsVersion({6, 0, 6002, 2, 1}));
  EXPECT_EQ(lib_.IsMetadataSupported(), 0);
  ASSERT_TRUE(os::SetOsVersion({6, 1, 7601, 2, 1}));
  EXPECT_EQ(lib_.IsMetadataSupported(), 1);

  fs::create_directories(Folder() / "meta");
  std::ofstream(Folder() / "meta" / "zk710.devicemetadata-ms") << "package";
  std::ofstream(Folder() / "icon.ico") << "icon";
  // Package folder and file, locale, then a second folder and a list whose icon.ico is copied into
  // the store beside the package.
  MetadataRecord record{u"C:\\pkg\\meta\\", u"zk710.devicemetadata-ms", u"ja-JP", u"C:\\pkg\\", u"icon.ico\0"};
  EXPECT_EQ(lib_.IsMetadataInstalled(record.metadataFile, record.localeCode), 0);
  // Starts at 1 so the check below shows the call cleared it.
  std::int32_t restart = 1;
  ASSERT_EQ(lib_.InstallMetadata(&record, 8, &restart), 1);
  EXPECT_EQ(restart, 0);
  const fs::path store = Host(u"C:\\ProgramData\\Microsoft\\Windows\\DeviceMetadataStore\\ja-JP");
  EXPECT_EQ(Read(store / "zk710.devicemetadata-ms"), "package");
  EXPECT_EQ(Read(store / "icon.ico"), "icon");
  // The locale lookup ignores case; another locale finds nothing.
  EXPECT_EQ(lib_.IsMetadataInstalled(record.metadataFile, u"ja-jp"), 1);
  EXPECT_EQ(lib_.IsMetadataInstalled(record.metadataFile, u"en-US"), 0);
  ASSERT_EQ(lib_.RemoveMetadata(&record, 4), 1);
  EXPECT_FALSE(fs::exists(store / "zk710.devicemetadata-ms"));
  EXPECT_FALSE(fs::exists(store / "icon.ico"));
  // A second removal finds nothing and returns 0.
  EXPECT_EQ(lib_.RemoveMetadata(&record, 4), 0);
  // A locale is a folder name of the store, nothing more.
  MetadataRecord escaping = record;
  escaping.localeCode = u"..\\..\\..";
  EXPECT_EQ(lib_.InstallMetadata(&escaping, 8, &restart), 0);
  EXPECT_EQ(LastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zk::setup::testing
