/*
 * Tests device lists against a database seeded with three nodes: a present USB node, a stored but
 * absent USB node, and a printer-class node from the SWD enumerator. Each test builds a list with
 * SetupDiGetClassDevsW, walks it by index with SetupDiEnumDeviceInfo, and reads properties to
 * check which nodes a class, an interface, presence or an enumerator selects. Presence lasts only
 * as long as the DevicePresence held in present_, so resetting it makes that node absent while it
 * stays stored. A last test checks that the database refuses instance ids that could leave their
 * own key.
 */
#include "platform/devices/device_database.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/setupapi.h"
#include "platform/text/utf.h"
#include "platform/win32/last_error.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zk::test {
namespace {

// kPrinterClassGuid holds the same value as kPrinterClass, in GUID form for calls that take a GUID
// pointer.
constexpr const char16_t* kUsbClass = u"{36FC9E60-C465-11CF-8056-444553540000}";
constexpr const char16_t* kPrinterClass = u"{4D36E979-E325-11CE-BFC1-08002BE10318}";
constexpr GUID kPrinterClassGuid = {0x4D36E979, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// Sets only the four fields the lists and properties read; every other field keeps its default.
devices::DeviceNode Node(std::u16string id, std::u16string description, std::vector<std::u16string> hardwareIds,
                         std::u16string classGuid) {
  devices::DeviceNode node;
  node.instanceId = std::move(id);
  node.description = std::move(description);
  node.hardwareIds = std::move(hardwareIds);
  node.classGuid = std::move(classGuid);
  return node;
}

// Three nodes: the printer plugged in, a second one installed but not
// plugged in, and a printer queue's software node of another enumerator.
class DeviceListTest : public TempSysrootTest {
 protected:
  // Two nodes are only stored and one arrives, so only the arrived node counts as present.
  void SetUp() override {
    ASSERT_TRUE(devices::Store(Node(u"USB\\VID_7A10&PID_0710\\OLD", u"ZK-710 USB Driver",
                                    {u"USB\\VID_7A10&PID_0710&REV_0100", u"USB\\VID_7A10&PID_0710"}, kUsbClass)));
    ASSERT_TRUE(devices::Store(Node(u"SWD\\PRINTENUM\\QUEUE1", u"ZK-710", {u"PRINTENUM\\ZK710"}, kPrinterClass)));
    // Arrive stores the node and keeps it present for as long as the returned holder lives.
    present_ = devices::DevicePresence::Arrive(Node(u"USB\\VID_7A10&PID_0710\\NEW", u"ZK-710",
                                                    {u"USB\\VID_7A10&PID_0710&REV_0100"}, kUsbClass));
    ASSERT_TRUE(present_);
  }

  // Builds a list, collects one entry per index until enumeration fails, and checks that the walk
  // ended with ERROR_NO_MORE_ITEMS rather than another error. The u16string built from the zeroed
  // buffer stops at the first NUL, so only each node's first hardware id is kept. Both USB nodes
  // start with the REV_0100 id, which is why usbBoth holds it twice.
  static std::vector<std::u16string> Listed(const GUID* classGuid, DWORD flags, const WCHAR* enumerator = nullptr) {
    HDEVINFO list = SetupDiGetClassDevsW(classGuid, enumerator, nullptr, flags);
    EXPECT_NE(list, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> descriptions;
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    DWORD index = 0;
    // cbSize must be set first; a wrong size is refused with ERROR_INVALID_USER_BUFFER, as the
    // property test shows.
    for (; SetupDiEnumDeviceInfo(list, index, &data); ++index) {
      WCHAR hardwareIds[256] = {};
      EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyW(list, &data, SPDRP_HARDWAREID, nullptr,
                                                    reinterpret_cast<BYTE*>(hardwareIds), sizeof hardwareIds, nullptr));
      descriptions.emplace_back(hardwareIds);
    }
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(list));
    return descriptions;
  }

  std::optional<devices::DevicePresence> present_;
};

TEST_F(DeviceListTest, ListsFollowClassInterfacePresenceAndEnumerator) {
  using Ids = std::vector<std::u16string>;
  const Ids usbBoth = {u"USB\\VID_7A10&PID_0710&REV_0100", u"USB\\VID_7A10&PID_0710&REV_0100"};
  // The wizard's four lists: present or all, every class or the USB interface.
  EXPECT_EQ(Listed(nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES), (Ids{u"USB\\VID_7A10&PID_0710&REV_0100"}));
  EXPECT_EQ(Listed(&GUID_DEVINTERFACE_USB_DEVICE, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE),
            (Ids{u"USB\\VID_7A10&PID_0710&REV_0100"}));
  EXPECT_EQ(Listed(nullptr, DIGCF_ALLCLASSES).size(), 3u);
  // The USB interface selects both USB nodes, present or not, and leaves out the printer-class
  // node.
  EXPECT_EQ(Listed(&GUID_DEVINTERFACE_USB_DEVICE, DIGCF_DEVICEINTERFACE), usbBoth);
  EXPECT_EQ(Listed(&kPrinterClassGuid, 0), (Ids{u"PRINTENUM\\ZK710"}));
  EXPECT_EQ(Listed(nullptr, DIGCF_ALLCLASSES, u"usb"), usbBoth);

  // With neither a class GUID nor DIGCF_ALLCLASSES there is nothing to select by, so the call
  // fails with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(DeviceListTest, PresenceEndsWithItsHolder) {
  present_.reset();
  EXPECT_TRUE(Listed(nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES).empty());
  // The node stays installed.
  EXPECT_EQ(Listed(&GUID_DEVINTERFACE_USB_DEVICE, DIGCF_DEVICEINTERFACE).size(), 2u);
}

TEST_F(DeviceListTest, PropertiesAreSizedAsStoredAndMissingOnesAreInvalidData) {
  HDEVINFO list = SetupDiGetClassDevsW(nullptr, u"USB", nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &data));  // ...\NEW comes before ...\OLD
  EXPECT_EQ(data.ClassGuid, zk::win32::ParseGuid(kUsbClass));

  // The size query with a null, zero-length buffer fails with ERROR_INSUFFICIENT_BUFFER but still
  // fills in the type and the needed size: 6 characters plus the terminator, 14 bytes.
  DWORD type = 0, size = 0;
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(list, &data, SPDRP_DEVICEDESC, &type, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof(u"ZK-710"));  // with its terminator
  std::vector<BYTE> buffer(size);
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(list, &data, SPDRP_DEVICEDESC, &type, buffer.data(), size, &size));
  EXPECT_EQ(std::memcmp(buffer.data(), u"ZK-710", size), 0);

  // Index 1 is the stored-only node with two ids. The multi-string is 30 + 1 + 21 + 1 characters
  // plus the final NUL, 54 char16_t or 108 bytes.
  ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 1, &data));
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(list, &data, SPDRP_HARDWAREID, &type, nullptr, 0, &size));
  const char16_t expected[] = u"USB\\VID_7A10&PID_0710&REV_0100\0USB\\VID_7A10&PID_0710\0";  // and the final NUL
  EXPECT_EQ(size, sizeof expected);
  EXPECT_EQ(type, REG_MULTI_SZ);

  // A property the node does not have fails with ERROR_INVALID_DATA, not with a size error.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(list, &data, SPDRP_SERVICE, &type, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  SP_DEVINFO_DATA wrongSize{};
  wrongSize.cbSize = 8;
  EXPECT_FALSE(SetupDiEnumDeviceInfo(list, 0, &wrongSize));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(list));
  // Destroying the same handle twice fails the second time, so a destroyed list is no longer
  // accepted.
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(list));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Removing entries during an index walk leaves them in the list, so indexes 0 and 1 are both
// visited and the walk ends at 2.
TEST_F(DeviceListTest, RemovingWhileWalkingEndsTheWalkWithNoMoreItems) {
  HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USB_DEVICE, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  DWORD index = 0;
  for (; SetupDiEnumDeviceInfo(list, index, &data); ++index) {
    EXPECT_TRUE(SetupDiRemoveDevice(list, &data));
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(index, 2u);
  // A removed entry can still be enumerated, but removing it again or reading a property fails
  // with ERROR_NO_SUCH_DEVINST.
  ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &data));
  EXPECT_FALSE(SetupDiRemoveDevice(list, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVINST);
  DWORD size = 0;
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(list, &data, SPDRP_DEVICEDESC, nullptr, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVINST);
  SetupDiDestroyDeviceInfoList(list);
  // The two removed USB nodes are gone from the database itself, not just from the list.
  EXPECT_EQ(devices::Nodes().size(), 1u);  // the queue's node is left
}

TEST(DeviceDatabase, InstanceIdsThatCouldLeaveTheirKeyAreRefused) {
  // Refused: a trailing separator, a ".." part, a slash, too few or too many parts, and the empty
  // id. The accepted id has three non-empty parts.
  for (const char16_t* id : {u"USB\\VID\\", u"USB\\..\\X", u"USB\\A/B\\1", u"USB\\A", u"USB\\A\\B\\C", u""}) {
    EXPECT_FALSE(devices::ValidInstanceId(id)) << text::Narrow(id);
  }
  EXPECT_TRUE(devices::ValidInstanceId(u"USB\\VID_7A10&PID_0710\\ZK710A0T0"));
}

}  // namespace
}  // namespace zk::test
