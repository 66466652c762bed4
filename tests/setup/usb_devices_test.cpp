// Finding and removing the printer's USB device nodes through the platform's
// device-installation calls, over the sysroot's device database.
#include "platform/devices/device_database.h"
#include "platform/fileapi/fileapi.h"
#include "product/usb_device.h"
#include "setup/wizard/usb_devices.h"
#include "tests/support/sysroot_files.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

namespace zk::setup {
namespace {

using test::FileExists;
using test::PutFile;

constexpr std::u16string_view kBoundName = u"ZK-710 USB Printer";
constexpr std::u16string_view kUsbClass = u"{36FC9E60-C465-11CF-8056-444553540000}";

// Builds a node that carries both hardware ids, the one with the revision first, so a match may
// come from either.
devices::DeviceNode Printer(std::u16string instance, std::u16string_view description = kBoundName) {
  devices::DeviceNode node;
  node.instanceId = std::move(instance);
  node.description = description;
  node.hardwareIds = {std::u16string(product::kUsbHardwareIdWithRevision), std::u16string(product::kUsbHardwareId)};
  node.classGuid = kUsbClass;
  return node;
}

// Each test runs over a fresh temporary sysroot, so nodes and files stored by one test are not
// seen by the next.
class UsbDevicesTest : public test::TempSysrootTest {};

// The cases show how an id matches the node's hardware ids: case does not matter, and the bus
// prefix may be there or not, but "PID_0710" alone finds nothing. A description must equal the
// node's whole description, case aside, so "ZK-710" fails. With both given, both must match, as
// "Another printer" with the right id shows.
TEST_F(UsbDevicesTest, MatchesByHardwareIdPrefixOrByDescription) {
  auto plugged = devices::DevicePresence::Arrive(Printer(u"USB\\VID_7A10&PID_0710\\1"));
  ASSERT_TRUE(plugged);
  struct Case {
    std::u16string_view description, id;
    int present;
  } cases[] = {
      {{}, u"VID_7A10&PID_0710", 1},
      {{}, u"vid_7a10&pid_0710", 1},
      {{}, u"USB\\VID_7A10&PID_0710&REV_0100", 1},
      {{}, u"VID_7A10&PID_0711", 0},
      {{}, u"PID_0710", 0},
      {u"zk-710 usb printer", {}, 1},
      {u"ZK-710", {}, 0},
      {kBoundName, u"VID_7A10&PID_0710", 1},
      {u"Another printer", u"VID_7A10&PID_0710", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUsbDevicePresent(c.description, c.id, 1), c.present)
        << std::string(c.description.begin(), c.description.end()) << " " << std::string(c.id.begin(), c.id.end());
  }
  // With 0 as the last argument, the product's own id finds the plugged node too.
  EXPECT_EQ(IsUsbDevicePresent({}, product::kUsbDeviceId, 0), 1);
}

// The node is only stored, not arrived. The presence check with 1 misses it, while FindDevice over
// all classes (DIGCF_ALLCLASSES) still finds it.
TEST_F(UsbDevicesTest, AnInstalledPrinterThatIsNotPluggedInIsNotPresent) {
  ASSERT_TRUE(devices::Store(Printer(u"USB\\VID_7A10&PID_0710\\1")));
  EXPECT_EQ(IsUsbDevicePresent(kBoundName, product::kUsbDeviceId, 1), 0);
  EXPECT_EQ(FindDevice(kBoundName, product::kUsbDeviceId, DIGCF_ALLCLASSES, nullptr, nullptr), 1);
}

// One matching node plugged, one only stored, and an unrelated node. The removal must take both
// matching nodes and leave the third, along with files it was not given.
TEST_F(UsbDevicesTest, RemovesEveryMatchingNodeAndTheDriversFiles) {
  auto plugged = devices::DevicePresence::Arrive(Printer(u"USB\\VID_7A10&PID_0710\\1"));
  ASSERT_TRUE(plugged);
  ASSERT_TRUE(devices::Store(Printer(u"USB\\VID_7A10&PID_0710\\2")));
  devices::DeviceNode other = Printer(u"USB\\VID_1111&PID_2222\\1", u"Other");
  other.hardwareIds = {u"USB\\VID_1111&PID_2222"};
  ASSERT_TRUE(devices::Store(other));
  // The package's INF and oem2.inf hold the same bytes. The removal deletes that oem2.inf and the
  // .pnf beside it.
  constexpr char kInf[] = "[Version]\r\nClass=USB\r\n";
  PutFile(u"C:\\pkg\\usb\\zk710usb.inf", kInf);
  PutFile(u"C:\\Windows\\Inf\\oem2.inf", kInf);
  PutFile(u"C:\\Windows\\Inf\\oem2.pnf", "compiled");
  PutFile(u"C:\\Windows\\System32\\Drivers\\TKW08UD64.DLL", "driver");
  PutFile(u"C:\\Windows\\System32\\Drivers\\zk710usb.cat", "catalog");
  PutFile(u"C:\\Windows\\System32\\Drivers\\kept.sys", "other");

  // Package folder, driver file, INF, an empty field, and the catalog, whose literal ends with an
  // extra null.
  const DriverFileSet files{u"C:\\pkg\\usb\\", u"TKW08UD64.DLL", u"zk710usb.inf", u"", u"zk710usb.cat\0"};
  ASSERT_EQ(RemoveUsbDevices({}, &files, product::kUsbDeviceId, kReportFailure | kRemoveOemInf, 1), 1);
  EXPECT_FALSE(devices::Find(u"USB\\VID_7A10&PID_0710\\1"));
  EXPECT_FALSE(devices::Find(u"USB\\VID_7A10&PID_0710\\2"));
  EXPECT_TRUE(devices::Find(other.instanceId));
  EXPECT_FALSE(FileExists(u"C:\\Windows\\System32\\Drivers\\TKW08UD64.DLL"));
  EXPECT_FALSE(FileExists(u"C:\\Windows\\System32\\Drivers\\zk710usb.cat"));
  EXPECT_TRUE(FileExists(u"C:\\Windows\\System32\\Drivers\\kept.sys"));
  EXPECT_FALSE(FileExists(u"C:\\Windows\\Inf\\oem2.inf"));
  EXPECT_FALSE(FileExists(u"C:\\Windows\\Inf\\oem2.pnf"));

  // With RemoveOemInf the INF must be named.
  const DriverFileSet noInf{u"C:\\pkg\\usb\\", u"TKW08UD64.DLL", u"", nullptr, nullptr};
  // Asking to remove the OEM INF with no INF name fails the call. The same set without that flag
  // succeeds.
  EXPECT_EQ(RemoveUsbDevices({}, &noInf, product::kUsbDeviceId, kRemoveOemInf, 1), 0);
  EXPECT_EQ(RemoveUsbDevices({}, &noInf, product::kUsbDeviceId, 0, 1), 1);
}

// The driver file is opened with share mode 0, so it cannot be deleted while this handle lives.
TEST_F(UsbDevicesTest, ADriverFileInUseIsDeletedAtRestartOrReported) {
  PutFile(u"C:\\Windows\\System32\\Drivers\\TKW08UD64.DLL", "driver");
  UniqueHandle held(CreateFileW(u"C:\\Windows\\System32\\Drivers\\TKW08UD64.DLL", GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  const DriverFileSet files{u"C:\\pkg\\usb", u"TKW08UD64.DLL", nullptr, nullptr, nullptr};
  // Reporting the failure returns 0. Deleting at restart returns 1, but the file is still there
  // afterwards.
  EXPECT_EQ(RemoveUsbDevices({}, &files, product::kUsbDeviceId, kReportFailure, 0), 0);
  EXPECT_EQ(RemoveUsbDevices({}, &files, product::kUsbDeviceId, kDeleteAtRestart, 0), 1);
  EXPECT_TRUE(FileExists(u"C:\\Windows\\System32\\Drivers\\TKW08UD64.DLL"));
}

}  // namespace
}  // namespace zk::setup
