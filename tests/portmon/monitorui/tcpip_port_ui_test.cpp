// The TCP/IP port user interface against the real monitor: ports added on a
// printer of the network search or a typed address, the name and address
// messages, configuring (also while a job holds the port) and deleting.
#include "tests/portmon/monitorui/port_ui_fixture.h"

#include "emulator/network_printer.h"
#include "platform/net/net_settings.h"
#include "tests/portmon/monitor/parser_fixture.h"
#include "tests/portmon/runtime/peer_processes.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"

#include "platform/text/utf.h"

#include <cstdlib>

namespace zk::portmon::test {
namespace {

// Exercises the TCP/IP monitor's add, configure and delete user interface with the real monitor
// behind it. The network search is set up to find either the emulated printer or nothing, and a
// despooling hook holds a job on its port. Tests call the interface on a worker thread, drive the
// sheet from the test thread, answer message boxes through UiUser, and then read the port's stored
// property back from the registry. The entry rules are a parameter table whose rows either store a
// port or name the message shown.
const std::u16string kCaption(product::CurrentBuild().tcpIp.monitorName);
constexpr std::uint32_t kLoopback = 0x7F000001;

class TcpIpPortUiTest : public PortUiTest {
 protected:
  void SetUp() override {
    // windir is set after the base setup; the first test expects the stored output folder
    // C:\Windows\Temp under this value.
    PortUiTest::SetUp();
    ::setenv("windir", "C:\\Windows", 1);
  }
  // A search that finds nothing: the broadcast reaches no printer.
  static void SearchFindsNothing() {
    net::NetSettings settings;
    // Fresh free ports on both sides mean no printer listens where the broadcast goes, and the
    // loopback broadcast keeps the search on this host.
    settings.printerUdpPort = zk::test::FreeUdpPort();
    settings.localUdpPort = zk::test::FreeUdpPort();
    settings.broadcast = {127, 255, 255, 255};
    ASSERT_TRUE(net::SetNetSettings(settings));
  }

  // A FILE port with the printer on it.
  void AddHeldFilePort() {
    const auto folder = sysroot::HostPath(u"C:\\Out");
    ASSERT_TRUE(folder);
    // The FILE port's output folder must exist on the host side before the port is added.
    std::filesystem::create_directories(*folder);
    ASSERT_EQ(AddPort(u"ZKFILE", FilePortProperty(u"C:\\Out")), ERROR_SUCCESS);
    // A printer on the port lets a spooled job hold the port, and the monitor refuses to delete a
    // port a printer uses.
    AddPrinterOn(u"ZKFILE");
  }
};

TEST_F(TcpIpPortUiTest, APortAddedOnTheSearchedPrinterPrintsACard) {
  StartNetworkPrinter();
  auto added = AddPortUi(NetUi(), kMonitorName);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(driver::ViewOf(sheet)->caption, kCaption);
  const auto page = PageView(sheet);
  const int emulator = ItemEndingWith(page, u"ZK-710 [127.0.0.1]");
  ASSERT_GE(emulator, 0) << "the search list does not show the emulated printer: "
                         << text::Narrow(page.Control(portui::kPrinterCombo)->state.items.front());
  EXPECT_FALSE(page.Control(portui::kNameEdit)->readOnly);
  ASSERT_TRUE(driver::Type(page.handle, portui::kNameEdit, u"ZKNET1"));
  ASSERT_TRUE(driver::Select(page.handle, portui::kPrinterCombo, emulator));
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  // get returns only after OK has closed the sheet and the add call has returned.
  const UiOutcome outcome = added.get();
  ASSERT_TRUE(outcome.ok) << outcome.error;

  const auto property = StoredProperty(kMonitorName, u"ZKNET1");
  ASSERT_TRUE(property);
  EXPECT_EQ(property->PortTypeValue(), 3u);
  EXPECT_EQ(property->Ipv4(), kLoopback);
  EXPECT_EQ(property->OutputFolder(), u"C:\\Windows\\Temp");
  ExpectCreationValues(*property);
  // The IP value holds the address lowest byte first, so 0x7F000001 is stored as 1, 0, 0, 127.
  EXPECT_EQ(StoredValue(kMonitorName, u"ZKNET1", u"IP"), (std::vector<BYTE>{1, 0, 0, 127}));

  // A card printed through the new port lands on the emulated printer.
  AddPrinterOn(u"ZKNET1");
  auto manager = zk::test::StartManager();
  ASSERT_TRUE(manager) << "the manager service did not start";
  StreamBuilder stream;
  // One job with a single plane side, so the emulator must record exactly one printed side.
  stream.Job(16).Plane(spool::SpoolRecordType::REC_PLANE_K).EndSide().EndJob();
  const auto bytes = stream.Bytes();
  PrintJob(std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(network_->State().PrintedSides().size(), 1u);
}

TEST_F(TcpIpPortUiTest, NoDeviceFoundStoresAPrinterPortWithoutAddress) {
  SearchFindsNothing();
  auto added = AddPortUi(NetUi(), kMonitorName);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const auto page = PageView(sheet);
  const auto* combo = page.Control(portui::kPrinterCombo);
  ASSERT_NE(combo, nullptr);
  // With nothing found, the list holds only No Device and it is chosen, so OK without a choice
  // stores an address of 0.
  EXPECT_EQ(combo->state.items, std::vector<std::u16string>{u"No Device"});
  EXPECT_EQ(combo->state.selection, 0);
  ASSERT_TRUE(driver::Type(page.handle, portui::kNameEdit, u"ZKNET2"));
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_TRUE(added.get().ok);
  const auto property = StoredProperty(kMonitorName, u"ZKNET2");
  ASSERT_TRUE(property);
  EXPECT_EQ(property->PortTypeValue(), 3u);
  EXPECT_EQ(property->Ipv4(), 0u);
  ExpectCreationValues(*property);
}

TEST_F(TcpIpPortUiTest, CancellingTheSheetAddsNothing) {
  SearchFindsNothing();
  auto added = AddPortUi(NetUi(), kMonitorName);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(driver::Type(PageView(sheet).handle, portui::kNameEdit, u"ZKNET3"));
  // The second page tells the version.
  const auto sheetView = driver::ViewOf(sheet);
  ASSERT_TRUE(sheetView);
  const auto* tabs = sheetView->Control(kSheetTabId);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->state.items, (std::vector<std::u16string>{u"Property", u"Version"}));
  ASSERT_TRUE(driver::Select(sheet, kSheetTabId, 1));
  const auto version = PageView(sheet);
  EXPECT_EQ(version.Text(portui::kVersionText), u"Version: 8.0.0.0");
  ASSERT_TRUE(driver::Press(sheet, IDCANCEL));
  const UiOutcome outcome = added.get();
  EXPECT_FALSE(outcome.ok);
  // Cancel makes the add call fail with ERROR_CANCELLED, and no port is added.
  EXPECT_EQ(outcome.error, ERROR_CANCELLED);
  EXPECT_EQ(PortCount(), 0u);
}

struct EntryCase {
  const char* what;
  std::u16string name;
  std::u16string typedAddress;  // typed into the printer list's field
  std::u16string message;       // empty: the port is added
  // The address the port must store when the row adds it.
  std::uint32_t storedAddress = 0;
};

// Gives each row its own name in gtest's messages.
void PrintTo(const EntryCase& row, std::ostream* out) { *out << row.what; }

class EntryTest : public TcpIpPortUiTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, TheNameAndAddressAreCheckedOnOk) {
  const EntryCase& row = GetParam();
  SearchFindsNothing();
  // ZKOLD exists beforehand so that its name in lower case is refused, and so that the port count
  // after a refusal is 1.
  ASSERT_EQ(AddPort(u"ZKOLD", PortProperty()), ERROR_SUCCESS);
  auto added = AddPortUi(NetUi(), kMonitorName);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND page = PageView(sheet).handle;
  zk::test::UiUser user;
  ASSERT_TRUE(driver::Type(page, portui::kNameEdit, row.name));
  // Rows without an address leave the list on No Device.
  if (!row.typedAddress.empty()) TypeIntoCombo(page, row.typedAddress);
  if (row.message.empty()) {
    ASSERT_TRUE(driver::Press(sheet, IDOK));
    ASSERT_TRUE(added.get().ok);
    const auto property = StoredProperty(kMonitorName, row.name);
    ASSERT_TRUE(property);
    EXPECT_EQ(property->Ipv4(), row.storedAddress);
    return;
  }
  std::u16string shown;
  user.Expect(kCaption, [&](const driver::DialogView& box) {
    shown = box.Text(kMessageBoxTextId);
    EXPECT_TRUE(driver::Press(box.handle, IDOK));
  });
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_TRUE(user.AnswerAll());
  EXPECT_EQ(shown, row.message);
  // The sheet stays open on the page.
  ASSERT_TRUE(windows::AwaitIdle(sheet));
  EXPECT_TRUE(IsWindowVisible(sheet));
  ASSERT_TRUE(driver::Press(sheet, IDCANCEL));
  const UiOutcome outcome = added.get();
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, ERROR_CANCELLED);
  EXPECT_EQ(PortCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EntryTest,
    ::testing::Values(EntryCase{"empty_name", u"", u"", u"PortName Null."},
                      EntryCase{"colon", u"ZK:NET", u"", u"PortName Invalid."},
                      EntryCase{"slash", u"ZK/NET", u"", u"PortName Invalid."},
                      EntryCase{"existing_in_other_case", u"zkold", u"", u"PortName Invalid."},
                      EntryCase{"loopback_typed", u"ZKNET4", u"127.0.0.1", u"IP Address Invalid."},
                      EntryCase{"three_groups_typed", u"ZKNET4", u"1.2.3", u"IP Address Invalid."},
                      EntryCase{"address_typed", u"ZKNET4", u"  10.0.0.1", u"", 0x0A000001}),
    [](const auto& row) { return std::string(row.param.what); });

TEST_F(TcpIpPortUiTest, ANameStoredBeforeTheAddressWasRefusedStaysTheName) {
  SearchFindsNothing();
  auto added = AddPortUi(NetUi(), kMonitorName);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND page = PageView(sheet).handle;
  ASSERT_TRUE(driver::Type(page, portui::kNameEdit, u"ZKNET6"));
  TypeIntoCombo(page, u"224.0.0.1");
  {
    zk::test::UiUser user;
    user.Expect(kCaption, [](const driver::DialogView& box) {
      EXPECT_EQ(box.Text(kMessageBoxTextId), u"IP Address Invalid.");
      EXPECT_TRUE(driver::Press(box.handle, IDOK));
    });
    ASSERT_TRUE(driver::Press(sheet, IDOK));
    ASSERT_TRUE(user.AnswerAll());
  }
  ASSERT_TRUE(windows::AwaitIdle(sheet));
  // After the name was taken and the address refused, the name field is read-only, so typing
  // ZKNET7 fails and ZKNET6 stays.
  EXPECT_TRUE(PageView(sheet).Control(portui::kNameEdit)->readOnly);
  EXPECT_FALSE(driver::Type(page, portui::kNameEdit, u"ZKNET7"));
  TypeIntoCombo(page, u"10.0.0.6");
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_TRUE(added.get().ok);
  const auto property = StoredProperty(kMonitorName, u"ZKNET6");
  ASSERT_TRUE(property);
  // 0x0A000006 is the second typed address, 10.0.0.6.
  EXPECT_EQ(property->Ipv4(), 0x0A000006u);
  EXPECT_EQ(PortCount(), 1u);
}

TEST_F(TcpIpPortUiTest, ConfiguringMovesThePortToTheChosenPrinter) {
  PortProperty stored;
  stored.SetPortType(3);
  stored.SetIpv4(0x0A000001);
  ASSERT_EQ(AddPort(u"ZKNET5", stored), ERROR_SUCCESS);
  StartNetworkPrinter();
  auto configured = ConfigurePortUi(NetUi(), u"ZKNET5");
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const auto page = PageView(sheet);
  EXPECT_EQ(page.Text(portui::kNameEdit), u"ZKNET5");
  // Configuring keeps the port's name fixed.
  EXPECT_TRUE(page.Control(portui::kNameEdit)->readOnly);
  // The stored address, found by no search, stands after the printers found.
  const auto* combo = page.Control(portui::kPrinterCombo);
  ASSERT_NE(combo, nullptr);
  ASSERT_FALSE(combo->state.items.empty());
  EXPECT_EQ(combo->state.items.back(), u"10.0.0.1");
  EXPECT_EQ(combo->state.selection, static_cast<int>(combo->state.items.size()) - 1);
  const int emulator = ItemEndingWith(page, u"[127.0.0.1]");
  ASSERT_GE(emulator, 0);
  ASSERT_TRUE(driver::Select(page.handle, portui::kPrinterCombo, emulator));
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_TRUE(configured.get().ok);
  // Choosing the emulator moves the port to 127.0.0.1.
  EXPECT_EQ(StoredProperty(kMonitorName, u"ZKNET5")->Ipv4(), kLoopback);
}

// A job whose despooling stops before its first write until released.
class HeldJob {
 public:
  HeldJob() {
    // The hook runs before each write with its offset; only the write at offset 0 signals the
    // start and then blocks until Release.
    spooler::SetDespoolOptions({.beforeWrite = [this](DWORD, std::uint64_t offset) {
      if (offset != 0) return;
      started_.set_value();
      release_.get_future().wait();
    }});
  }
  // Releasing on destruction keeps a failed test from leaving the despooling blocked.
  ~HeldJob() { Release(); }
  // Whether the job reached its first write (a bound for a broken test).
  bool AwaitStart() { return started_.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
  void Release() {
    // released_ makes a second Release, such as the destructor's after an explicit one, do
    // nothing, because setting a promise's value twice throws.
    if (!released_) release_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> started_;
  std::promise<void> release_;
  bool released_ = false;
};

TEST_F(TcpIpPortUiTest, ConfiguringWaitsForThePortsDocumentToEnd) {
  AddHeldFilePort();
  HeldJob held;
  SpoolJob("card");
  ASSERT_TRUE(held.AwaitStart());
  // CurrentClock's tick in ms when configuring was asked; the loop below waits until it is 2000
  // past this, bounded by 20 real seconds.
  const std::uint64_t asked = CurrentClock().TickMs();
  auto configured = ConfigurePortUi(NetUi(), u"ZKFILE");
  // A few of its waits have passed, and no sheet came while the job runs.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (CurrentClock().TickMs() < asked + 2000 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  // While the job holds the port, the configure call waits instead of showing its sheet.
  EXPECT_TRUE(driver::OpenDialogs().empty());
  held.Release();
  // Once the despooling has ended, the waiting call goes on and shows the sheet.
  spooler::WaitForDespool();
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(PageView(sheet).Text(portui::kNameEdit), u"ZKFILE");
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  const UiOutcome outcome = configured.get();
  EXPECT_TRUE(outcome.ok) << outcome.error;
}

TEST_F(TcpIpPortUiTest, APortThatStaysBusyIsNeitherConfiguredNorDeleted) {
  AddHeldFilePort();
  const auto before = StoredValue(kMonitorName, u"ZKFILE", u"Property");
  HeldJob held;
  SpoolJob("card");
  ASSERT_TRUE(held.AwaitStart());
  zk::test::UiUser user;
  std::u16string shown;
  user.Expect(kCaption, [&](const driver::DialogView& box) {
    shown = box.Text(kMessageBoxTextId);
    EXPECT_TRUE(driver::Press(box.handle, IDOK));
  });
  auto configured = ConfigurePortUi(NetUi(), u"ZKFILE");
  // Up to 60 seconds, since the call waits on the busy port before it gives up and shows the
  // message.
  ASSERT_TRUE(user.AnswerAll(std::chrono::seconds(60)));
  EXPECT_EQ(shown, portui::UiString(portui::kStringPortBusy));
  const UiOutcome outcome = configured.get();
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, ERROR_PRINT_MONITOR_IN_USE);
  // The stored property bytes are unchanged.
  EXPECT_EQ(StoredValue(kMonitorName, u"ZKFILE", u"Property"), before);

  // Nor deleted: its printer prints to it, now and after the job.
  EXPECT_FALSE(NetUi().pfnDeletePortUI(nullptr, nullptr, u"ZKFILE"));
  // Deleting is refused with ERROR_BUSY because the printer still uses the port; the same holds
  // once the job has ended.
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  held.Release();
  spooler::WaitForDespool();
  EXPECT_FALSE(NetUi().pfnDeletePortUI(nullptr, nullptr, u"ZKFILE"));
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  EXPECT_EQ(PortCount(), 1u);
  // Once no printer uses it, it goes.
  ASSERT_EQ(spooler::DeletePrinter(kPrinter), ERROR_SUCCESS);
  ASSERT_TRUE(NetUi().pfnDeletePortUI(nullptr, nullptr, u"ZKFILE")) << GetLastError();
  EXPECT_EQ(PortCount(), 0u);
  // The port's registry value goes with it.
  EXPECT_FALSE(StoredValue(kMonitorName, u"ZKFILE", u"Property"));
}

TEST_F(TcpIpPortUiTest, AChannelThatCannotOpenFailsAtOnce) {
  // These calls are made directly on the test thread, so GetLastError reads this thread's error;
  // neither call may open a dialog.
  EXPECT_FALSE(NetUi().pfnConfigurePortUI(nullptr, nullptr, u"NOPORT"));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(NetUi().pfnAddPortUI(nullptr, nullptr, u"No Such Monitor", nullptr));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

}  // namespace
}  // namespace zk::portmon::test
