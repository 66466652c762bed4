// The monitor's ports and Xcv commands, driven through the spooler's Xcv
// channel and port enumeration with the real monitor library loaded.
#include "tests/portmon/monitor/monitor_fixture.h"

#include "platform/codec/little_endian.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/text/utf.h"

#include <cstring>

namespace zk::portmon::test {
namespace {

// Builds the registry path under the monitors key where a port's values live, for example the
// monitor's key followed by \Ports\ZKFILE1; the port name is used exactly as given.
std::u16string PortKey(std::u16string_view port) {
  return std::u16string(spooler::kMonitorsKey) + u"\\" + kMonitorName + u"\\Ports\\" + std::u16string(port);
}

// Adding a port writes three binary values: Property, ScsiId and IP. The port is then listed by
// the spooler, and GetConfigInfo hands the same record back.
TEST_F(MonitorTest, AnAddedPortIsStoredWithItsThreeValuesAndListed) {
  PortProperty p = FilePortProperty();
  // The two arguments end up in the high and low nibble of the one-byte ScsiId value, so (1, 5) is
  // stored as 0x15.
  p.SetUsbAddress(1, 5);
  p.SetIpv4(0xC0A80A14);  // 192.168.10.20
  ASSERT_EQ(AddPort(u"ZKFILE1", p), ERROR_SUCCESS);

  registry::RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, PortKey(u"ZKFILE1"), KEY_READ), 0);
  std::vector<BYTE> property, scsi, ip;
  ASSERT_EQ(registry::GetBinary(key.Get(), u"Property", property), 0);
  ASSERT_EQ(registry::GetBinary(key.Get(), u"ScsiId", scsi), 0);
  ASSERT_EQ(registry::GetBinary(key.Get(), u"IP", ip), 0);
  EXPECT_EQ(property, std::vector<BYTE>(p.bytes().begin(), p.bytes().end()));
  EXPECT_EQ(scsi, std::vector<BYTE>{0x15});
  // The IPv4 address is stored little-endian, so its lowest byte, 0x14, comes first.
  EXPECT_EQ(ip, (std::vector<BYTE>{0x14, 0x0A, 0xA8, 0xC0}));

  const auto ports = spooler::ListPorts();
  ASSERT_TRUE(ports);
  ASSERT_EQ(ports->size(), 1u);
  EXPECT_EQ((*ports)[0], (spooler::PortEntry{u"ZKFILE1", kMonitorName, u"FILE Port", PORT_TYPE_WRITE}));

  // GetConfigInfo on the port's handle, named in another case, gives it back.
  const auto info = Xcv(u",XcvPort zkfile1", u"GetConfigInfo", {}, kXcvPortConfigSize);
  ASSERT_EQ(info.status, ERROR_SUCCESS);
  EXPECT_EQ(info.needed, kXcvPortConfigSize);
  // GetConfigInfo's reply opens with a header: version 1, the port record magic, and the reply's
  // own total size.
  EXPECT_EQ(le::Load<std::uint32_t>(info.output, kXcvConfigVersionOffset), 1u);
  EXPECT_EQ(le::Load<std::uint32_t>(info.output, kXcvConfigMagicOffset), kPortRecordMagic);
  EXPECT_EQ(le::Load<std::uint32_t>(info.output, kXcvConfigSizeOffset), kXcvPortConfigSize);
  const auto decoded = DecodeXcvPortConfig(info.output);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->portName, u"ZKFILE1");
  EXPECT_EQ(decoded->property, p);
}

// A default PortProperty lists as a write-only NULL Port. Type 3 takes the product's TCP/IP port
// description and is both readable and writable.
TEST_F(MonitorTest, PortTypesGiveTheirDescriptionsAndFlags) {
  PortProperty null, printer;
  printer.SetPortType(3);
  ASSERT_EQ(AddPort(u"N1", null), ERROR_SUCCESS);
  ASSERT_EQ(AddPort(u"P1", printer), ERROR_SUCCESS);
  const auto ports = spooler::ListPorts();
  ASSERT_TRUE(ports);
  ASSERT_EQ(ports->size(), 2u);
  EXPECT_EQ((*ports)[0], (spooler::PortEntry{u"N1", kMonitorName, u"NULL Port", PORT_TYPE_WRITE}));
  EXPECT_EQ((*ports)[1], (spooler::PortEntry{u"P1", kMonitorName, std::u16string(product::CurrentBuild().tcpIp.portDescription),
                                             PORT_TYPE_WRITE | PORT_TYPE_READ}));
}

// One Xcv call and the answer it expects. An empty object means the call goes to the monitor's own
// handle; any other object is opened by name. A needed of 0 leaves the reported size unchecked.
struct XcvCase {
  const char* what;
  std::u16string object;  // empty: the monitor's handle
  std::u16string command;
  std::vector<std::uint8_t> input;
  DWORD outputSize;
  DWORD status;
  DWORD needed;  // 0: not checked
};

TEST_F(MonitorTest, XcvCommandsAnswerWithTheirCodes) {
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty()), ERROR_SUCCESS);
  // Every name unit is filled with 'X', so the record has room for no terminator. AddPort must
  // refuse it rather than read past the name field.
  auto unterminated = ConfigBytes(u"X", FilePortProperty());
  for (std::size_t i = 0; i < kXcvPortNameUnits; ++i) le::Store(std::span(unterminated), 2 * i, std::uint16_t(u'X'));
  // Dropping the last byte makes the record one byte short of the full config size, 792 bytes. The
  // GetConfigInfo cases below show 791 bytes fails and 792 is what is needed.
  auto shortRecord = ConfigBytes(u"NEW", FilePortProperty());
  shortRecord.pop_back();
  const std::vector<XcvCase> cases{
      {"command names are case-sensitive", {}, u"addport", ConfigBytes(u"NEW", FilePortProperty()), 0, ERROR_INVALID_PARAMETER, 0},
      {"unknown command", {}, u"Frobnicate", {}, 0, ERROR_INVALID_PARAMETER, 0},
      {"a duplicate in another case", {}, u"AddPort", ConfigBytes(u"zkFILE1", FilePortProperty()), 0, ERROR_INVALID_PARAMETER, 792},
      {"an empty name", {}, u"AddPort", ConfigBytes(u"", FilePortProperty()), 0, ERROR_INVALID_PARAMETER, 792},
      {"a name with a backslash", {}, u"AddPort", ConfigBytes(u"A\\B", FilePortProperty()), 0, ERROR_INVALID_PARAMETER, 792},
      {"an unterminated name", {}, u"AddPort", unterminated, 0, ERROR_INVALID_PARAMETER, 792},
      {"a record one byte short", {}, u"AddPort", shortRecord, 0, ERROR_INVALID_PARAMETER, 792},
      {"DeletePort with 235 bytes", {}, u"DeletePort", NameInput(u"ZKFILE1", 235), 0, ERROR_INVALID_DATA, 0},
      {"DeletePort of an unknown port", {}, u"DeletePort", NameInput(u"NOPE", 236), 0, ERROR_INVALID_PARAMETER, 0},
      {"DeletePort of a name unterminated within its input", {}, u"DeletePort",
       std::vector<std::uint8_t>(236, 'A'), 0, ERROR_INVALID_PARAMETER, 0},
      {"ConfigPort of an unknown port", {}, u"ConfigPort", ConfigBytes(u"NOPE", FilePortProperty()), 0, ERROR_INVALID_PARAMETER, 0},
      {"GetConfigInfo without a port", {}, u"GetConfigInfo", {}, 792, ERROR_INVALID_PARAMETER, 792},
      {"GetConfigInfo one byte short", u",XcvPort ZKFILE1", u"GetConfigInfo", {}, 791, ERROR_INSUFFICIENT_BUFFER, 792},
      {"MonitorUI with 33 bytes", {}, u"MonitorUI", {}, 33, ERROR_INSUFFICIENT_BUFFER, 34},
      {"MonitorUI with 34 bytes", {}, u"MonitorUI", {}, 34, ERROR_SUCCESS, 34},
      {"CleanupPort", {}, u"CleanupPort", {}, 0, ERROR_SUCCESS, 0},
  };
  // Commands with no object go through the monitor's Xcv handle. The rest open the named
  // ",XcvPort" object, so GetConfigInfo can reach a port.
  for (const auto& c : cases) {
    const auto answer = c.object.empty() ? MonitorXcv(c.command, c.input, c.outputSize)
                                         : Xcv(c.object, c.command, c.input, c.outputSize);
    EXPECT_EQ(answer.status, c.status) << c.what;
    if (c.needed != 0) {
      EXPECT_EQ(answer.needed, c.needed) << c.what;
    }
  }
  // Only the reply's first 32 bytes, 16 UTF-16 units, are compared. They must hold the UI
  // library's name, ".dll" and a terminator.
  const auto ui = MonitorXcv(u"MonitorUI", {}, 34);
  std::u16string file(16, u'\0');
  std::memcpy(file.data(), ui.output.data(), 32);
  EXPECT_EQ(file, std::u16string(product::CurrentBuild().files.tcpIpMonitorUi) + u".dll" + u'\0');
  const auto ports = spooler::ListPorts();
  ASSERT_TRUE(ports);
  EXPECT_EQ(ports->size(), 1u);  // nothing above added or removed a port
}

// A caller who is not an administrator can neither open the monitor for administering nor change
// ports with the access they do hold. Reading a port's configuration still works.
TEST_F(MonitorTest, AdministeringCommandsNeedAdministerAccess) {
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty()), ERROR_SUCCESS);
  // From here on the spooler treats the caller as someone who is not an administrator, which the
  // opens below depend on.
  spooler::SetCallerIsAdministrator(false);
  // A user who is no administrator cannot ask for administer access at all…
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  const std::u16string object = u",XcvMonitor " + kMonitorName;
  EXPECT_FALSE(OpenPrinterW(object.c_str(), &xcv, &defaults));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // …and with the access they hold the monitor refuses every change.
  EXPECT_EQ(MonitorXcv(u"AddPort", ConfigBytes(u"NEW", FilePortProperty()), 0, SERVER_ACCESS_ENUMERATE).status,
            ERROR_ACCESS_DENIED);
  // The refusal holds even when the open asks for MAXIMUM_ALLOWED instead of a fixed right.
  EXPECT_EQ(MonitorXcv(u"ConfigPort", ConfigBytes(u"ZKFILE1", PortProperty()), 0, MAXIMUM_ALLOWED).status,
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(MonitorXcv(u"DeletePort", NameInput(u"ZKFILE1", 236), 0, SERVER_ACCESS_ENUMERATE).status,
            ERROR_ACCESS_DENIED);
  // Reading is theirs.
  EXPECT_EQ(Xcv(u",XcvPort ZKFILE1", u"GetConfigInfo", {}, 792, SERVER_ACCESS_ENUMERATE).status, ERROR_SUCCESS);
  // None of the refused commands added or removed a port.
  EXPECT_EQ(spooler::ListPorts()->size(), 1u);
}

// A port that is open cannot be deleted, and its registry key stays in place. Once the port is
// closed, a delete under a different-case name removes both the listing and the key.
TEST_F(MonitorTest, DeletePortRefusesAnOpenPortAndRemovesAClosedOne) {
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty()), ERROR_SUCCESS);
  const auto monitor = spooler::detail::LoadMonitor(kMonitorName);
  ASSERT_TRUE(monitor);
  HANDLE port = nullptr;
  // The lower-case name still opens ZKFILE1, so port names are matched without regard to case. The
  // string is mutable because pfnOpenPort takes a non-const pointer.
  std::u16string name = u"zkfile1";
  ASSERT_TRUE(monitor->table.pfnOpenPort(monitor->handle, name.data(), &port));
  // While the handle is open, DeletePort answers ERROR_PRINT_MONITOR_IN_USE and leaves everything
  // in place.
  EXPECT_EQ(MonitorXcv(u"DeletePort", NameInput(u"ZKFILE1", 236)).status, ERROR_PRINT_MONITOR_IN_USE);
  EXPECT_EQ(spooler::ListPorts()->size(), 1u);
  registry::RegKey key;
  EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, PortKey(u"ZKFILE1"), KEY_READ), 0);

  ASSERT_TRUE(monitor->table.pfnClosePort(port));
  EXPECT_EQ(MonitorXcv(u"DeletePort", NameInput(u"zkFile1", 236)).status, ERROR_SUCCESS);
  EXPECT_TRUE(spooler::ListPorts()->empty());
  EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, PortKey(u"ZKFILE1"), KEY_READ), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  std::u16string gone = u"ZKFILE1";
  // After the delete, the monitor no longer knows the name, so opening it fails with
  // ERROR_UNKNOWN_PORT.
  EXPECT_FALSE(monitor->table.pfnOpenPort(monitor->handle, gone.data(), &port));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
}

// ConfigPort, addressed by a lower-case name, replaces the stored property. GetConfigInfo returns
// the new property, and ScsiId is rewritten from the new USB address.
TEST_F(MonitorTest, ConfigPortReplacesTheSettingsAndTheValues) {
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty()), ERROR_SUCCESS);
  PortProperty changed = FilePortProperty(u"C:\\Elsewhere");
  changed.SetUsbAddress(0, 3);
  EXPECT_EQ(MonitorXcv(u"ConfigPort", ConfigBytes(u"zkfile1", changed)).status, ERROR_SUCCESS);
  const auto info = Xcv(u",XcvPort ZKFILE1", u"GetConfigInfo", {}, 792);
  ASSERT_EQ(info.status, ERROR_SUCCESS);
  EXPECT_EQ(DecodeXcvPortConfig(info.output)->property, changed);
  registry::RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, PortKey(u"ZKFILE1"), KEY_READ), 0);
  std::vector<BYTE> scsi;
  ASSERT_EQ(registry::GetBinary(key.Get(), u"ScsiId", scsi), 0);
  // SetUsbAddress(0, 3) packs to 0x03 by the same nibble rule that turned (1, 5) into 0x15.
  EXPECT_EQ(scsi, std::vector<BYTE>{0x03});
}

TEST_F(MonitorTest, EnumPortsOneByteShortFailsAndSaysWhatItNeeds) {
  ASSERT_EQ(AddPort(u"A1", FilePortProperty()), ERROR_SUCCESS);
  ASSERT_EQ(AddPort(u"B22", PortProperty()), ERROR_SUCCESS);
  const auto monitor = spooler::detail::LoadMonitor(kMonitorName);
  ASSERT_TRUE(monitor);
  for (const DWORD level : {1u, 2u}) {
    DWORD needed = 0, returned = 99;
    // A null buffer of size 0 fails, but it still reports the size the call needs.
    EXPECT_FALSE(monitor->table.pfnEnumPorts(monitor->handle, nullptr, level, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Level 1 is two 8-byte entries plus "A1" (3 units) and "B22" (4 units) at 2 bytes each: 16 +
    // 14 = 30. Level 2 uses 32-byte entries and adds the monitor name for each port. It also adds
    // two 10-unit descriptions, "FILE Port" and "NULL Port", each with its terminator.
    const DWORD expected = level == 1 ? 2 * 8 + (3 + 4) * 2
                                      : 2 * 32 + (3 + 4 + 2 * (kMonitorName.size() + 1)) * 2 + (10 + 10) * 2;
    EXPECT_EQ(needed, expected) << level;
    std::vector<BYTE> buffer(needed);
    returned = 99;
    // A buffer one byte short fails as a whole and reports no entries returned, not a partial
    // list.
    EXPECT_FALSE(monitor->table.pfnEnumPorts(monitor->handle, nullptr, level, buffer.data(), needed - 1, &needed,
                                             &returned));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(returned, 0u);
    ASSERT_TRUE(monitor->table.pfnEnumPorts(monitor->handle, nullptr, level, buffer.data(), needed, &needed, &returned));
    EXPECT_EQ(returned, 2u);
    // Strings are packed from the buffer's end downward, the first port's last.
    const auto* first = reinterpret_cast<const WCHAR* const*>(buffer.data());
    EXPECT_EQ(std::u16string(first[0]), u"A1");
    // "A1" takes 3 units, 6 bytes, and ends exactly at the buffer's end. That shows the first
    // port's strings are packed last.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(first[0]) + 6, buffer.data() + buffer.size());
  }
  DWORD needed = 5, returned = 0;
  // Level 0 succeeds while asking for no room at all, yet it still counts both ports.
  EXPECT_TRUE(monitor->table.pfnEnumPorts(monitor->handle, nullptr, 0, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 2u);
  EXPECT_FALSE(monitor->table.pfnEnumPorts(monitor->handle, nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

// The monitor leaves the legacy port entries null. Bidi calls answer ERROR_NOT_SUPPORTED.
// AddPortEx refuses level 1 with no data as an invalid parameter and refuses level 3 as an invalid
// level.
TEST_F(MonitorTest, TheTableCarriesTheEntriesThatExistAndBidiIsUnsupported) {
  const auto monitor = spooler::detail::LoadMonitor(kMonitorName);
  ASSERT_TRUE(monitor);
  const MONITOR2& t = monitor->table;
  EXPECT_EQ(t.cbSize, 160u);
  EXPECT_EQ(t.pfnOpenPortEx, nullptr);
  EXPECT_EQ(t.pfnAddPort, nullptr);
  EXPECT_EQ(t.pfnConfigurePort, nullptr);
  EXPECT_EQ(t.pfnDeletePort, nullptr);
  EXPECT_EQ(t.pfnGetPrinterDataFromPort, nullptr);
  EXPECT_EQ(t.pfnSetPortTimeOuts, nullptr);
  ASSERT_NE(t.pfnSendRecvBidiDataFromPort, nullptr);
  EXPECT_EQ(t.pfnSendRecvBidiDataFromPort(nullptr, 0, u"Get", nullptr, nullptr), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(t.pfnAddPortEx(monitor->handle, nullptr, 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(t.pfnAddPortEx(monitor->handle, nullptr, 3, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

// This fixture derives straight from the temporary sysroot, so each test registers the monitor, or
// builds its registry keys, by itself.
class MonitorStartTest : public zk::test::TempSysrootTest {};

TEST_F(MonitorStartTest, WithoutAPortsKeyTheMonitorStartsWithNoPorts) {
  ASSERT_EQ(spooler::AddMonitor(kMonitorName, kMonitorLibrary), ERROR_SUCCESS);
  const auto ports = spooler::ListPorts();
  ASSERT_TRUE(ports);
  EXPECT_TRUE(ports->empty());
}

// A port key holding only ScsiId, with no Property value, makes the monitor's start fail. Listing
// ports then fails with ERROR_FILE_NOT_FOUND instead of skipping the broken port.
TEST_F(MonitorStartTest, APortWithoutAReadablePropertyFailsTheStart) {
  registry::RegKey key;
  const std::u16string monitorKey = std::u16string(spooler::kMonitorsKey) + u"\\" + kMonitorName;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, monitorKey), 0);
  ASSERT_EQ(registry::SetString(key.Get(), spooler::kMonitorDriverValue, kMonitorLibrary), 0);
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, monitorKey + u"\\Ports\\BROKEN"), 0);
  ASSERT_EQ(registry::SetBinary(key.Get(), u"ScsiId", std::vector<BYTE>{0}), 0);
  EXPECT_FALSE(spooler::ListPorts());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace zk::portmon::test

namespace zk::portmon::test {
namespace {

// Goes through the spooler's EnumPortsW rather than the monitor's table. The empty list fits a
// zero-size buffer, and level 2 is refused on this path.
TEST_F(MonitorTest, EnumPortsLevelOneListsTheNamesAndAsksForRoom) {
  DWORD needed = 0, returned = 7;
  // No port at all fits in no buffer.
  ASSERT_TRUE(EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
  ASSERT_EQ(AddPort(u"P1", PortProperty()), ERROR_SUCCESS);
  ASSERT_EQ(AddPort(u"ZKNET22", PortProperty()), ERROR_SUCCESS);
  EXPECT_FALSE(EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Two PORT_INFO_1W entries, plus "P1" (3 units) and "ZKNET22" (8 units) at 2 bytes per unit.
  EXPECT_EQ(needed, 2 * sizeof(PORT_INFO_1W) + 2 * (3 + 8));
  std::vector<BYTE> buffer(needed);
  EXPECT_FALSE(EnumPortsW(nullptr, 1, buffer.data(), needed - 1, &needed, &returned));
  // An empty server name is accepted just like a null one.
  ASSERT_TRUE(EnumPortsW(u"", 1, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  PORT_INFO_1W infos[2];
  // The entries are copied out rather than cast in place, so reading them does not depend on how
  // the byte buffer is aligned.
  std::memcpy(infos, buffer.data(), sizeof infos);
  EXPECT_EQ(std::u16string(infos[0].pName), u"P1");
  EXPECT_EQ(std::u16string(infos[1].pName), u"ZKNET22");
  EXPECT_FALSE(EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

}  // namespace
}  // namespace zk::portmon::test
