// The printer-selection tab in the main window against emulated printers:
// its three states, the values shown, the address boxes' tagged errors,
// the network page written, IPsec switched off once the printer took it,
// the network printer's name-only write, the clock, the printer choice
// and search, and the right that opens the tab's writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/file_dialog.h"
#include "statusmonitor/ipsec_forms.h"
#include "statusmonitor/select_tab.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/statusmonitor/form_fixture.h"
#include "tests/statusmonitor/item_bytes.h"
#include "tests/statusmonitor/transfer_fixture.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using namespace select_tab;
using Bytes = std::vector<std::uint8_t>;

// The start of the input error message, with a single CR before "詳細：". Each fault case appends its
// field's tag and the text as typed, for example "<IP Address>1.2.3".
constexpr std::u16string_view kParameterError = u"入力したパラメータに誤りがあります。確認してください。\r詳細：";

// The fixture runs as administrator so that every write on the tab is open. A test that needs
// fewer rights changes isAdministrator_ and rights_ before StartUsb.
class SelectFormTest : public FormTest {
 protected:
  SelectFormTest() { isAdministrator_ = true; }
  void TearDown() override {
    FormTest::TearDown();
    if (usb_) usb_->Stop();
    if (net_) net_->Stop();
  }
  // Started with "-i": the window comes up on this tab.
  void StartUsb(emu::UsbOptions options = {}) {
    // keepReceived makes the emulator keep every command, so that UsbData can filter them
    // afterwards.
    options.keepReceived = true;
    std::string problem;
    usb_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(usb_) << problem;
    state_.usbLibraryPresent = true;
    ASSERT_TRUE(StartForm(StartMode::kPrinterSelection));
    ASSERT_EQ(Tab(), form::kSelectTab);
  }
  // Each call takes a fresh snapshot of the window, so a value read after a press sees the new
  // state.
  driver::DialogView View() const { return *driver::ViewOf(Window()); }
  const driver::ControlView& Control(int id) const {
    // The snapshot is kept in view_ so that the returned reference outlives this call. It stays
    // good only until the next call to Control replaces view_.
    view_ = View();
    return *view_.Control(id);
  }
  bool Checked(int id) const { return Control(id).state.checked; }
  bool Enabled(int id) const { return Control(id).enabled; }
  std::u16string Shown(int id) const { return View().Text(id); }
  // Asks the form's select page for its own lock state, which is kept apart from the window's
  // enabled flag.
  bool Locked(int id) const { return form_.load()->SelectPage()->Locked(id); }

  // Presses "設定" and answers its question with OK.
  void Apply() {
    ASSERT_TRUE(driver::Press(Window(), kApply));
    const auto box = AwaitBox(u"プリンタの設定を変更します。");
    ASSERT_TRUE(box);
    ASSERT_TRUE(driver::Press(box->handle, IDOK));
  }
  // Answers the message box with `text` with OK.
  void Acknowledge(std::u16string_view text) {
    const auto box = AwaitBox(text);
    ASSERT_TRUE(box) << std::string(text.begin(), text.end());
    ASSERT_TRUE(driver::Press(box->handle, IDOK));
  }
  // Keeps the data of each received command whose opcode is in cdb[0], in the order received. With
  // a bufferId of 0 or more, the buffer id in cdb[2] must match as well; -1 takes every buffer.
  std::vector<Bytes> UsbData(std::uint8_t opcode, int bufferId = -1) const {
    std::vector<Bytes> data;
    for (const auto& command : usb_->Received()) {
      if (command.cdb[0] == opcode && (bufferId < 0 || command.cdb[2] == bufferId)) data.push_back(command.dataOut);
    }
    return data;
  }
  // Each write of the IPsec mode is one WriteBuffer to its buffer. Each apply of the network page
  // is one ModeSelect.
  std::size_t ModeWrites() const { return UsbData(usbcmd::kWriteBuffer, printer::buffer::kIpsecMode).size(); }
  std::size_t PageWrites() const { return UsbData(usbcmd::kModeSelect).size(); }

  std::unique_ptr<emu::UsbPrinter> usb_;
  std::unique_ptr<emu::NetworkPrinter> net_;
  mutable driver::DialogView view_;
};

TEST_F(SelectFormTest, AUsbPrintersValuesShowAndTheAddressOptionLocksTheBoxes) {
  StartUsb();
  // Every value here comes from the emulator's default setup. Addresses show with a leading space
  // and a space after each dot.
  EXPECT_EQ(Shown(kName), u"ZK-710");
  EXPECT_EQ(Shown(Text(1)), u" 192. 168. 0. 10");
  EXPECT_EQ(Shown(Text(2)), u" 255. 255. 255. 0");
  EXPECT_EQ(Shown(Text(3)), u" 192. 168. 0. 1");
  EXPECT_EQ(Shown(kMac), u"00-00-5E-00-53-01");
  // The MAC box shows the address but is never editable.
  EXPECT_FALSE(Enabled(kMac));
  EXPECT_TRUE(Checked(StartupOption(0)));
  EXPECT_TRUE(Checked(AddressOption(1)));
  EXPECT_FALSE(Checked(AddressOption(0)));
  EXPECT_EQ(Control(kTimeout).state.items.size(), 5u);
  EXPECT_EQ(Control(kTimeout).state.selection, 0);
  EXPECT_TRUE(Checked(IpsecOption(0)));
  EXPECT_FALSE(Enabled(select_tab::kIpsecSetup));  // IPsec is off
  EXPECT_TRUE(Enabled(kClock));
  EXPECT_TRUE(Enabled(Text(1)));
  EXPECT_FALSE(Locked(Text(1)));

  // AddressOption(0) is the automatic address: it disables and locks all three boxes.
  // AddressOption(1) opens them again.
  ASSERT_TRUE(driver::Press(Window(), AddressOption(0)));
  EXPECT_FALSE(Enabled(Text(1)));
  EXPECT_FALSE(Enabled(Text(3)));
  EXPECT_TRUE(Locked(Text(2)));
  ASSERT_TRUE(driver::Press(Window(), AddressOption(1)));
  EXPECT_TRUE(Enabled(Text(2)));
  EXPECT_FALSE(Locked(Text(2)));
}

TEST_F(SelectFormTest, AFixedAddressIsCheckedBoxByBoxWithTheFieldsTag) {
  StartUsb();
  const struct {
    int box;
    const char16_t* text;
    const char16_t* tag;
  } faults[] = {
      {1, u"1.2.3", u"<IP Address>1.2.3"},
      {1, u"256.1.1.1 ", u"<IP Address>256.1.1.1 "},
      {2, u" 255.255.255", u"<Sub Net Mask> 255.255.255"},
      {3, u"1.2.3.", u"<Default Gateway>1.2.3."},
  };
  // In each case only the faulty box gets the bad text; the other two get the valid 10.0.0.1. The
  // message names the box's tag followed by the text exactly as typed, trailing space included.
  for (const auto& f : faults) {
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(driver::Type(Window(), Text(i), i == f.box ? f.text : u"10.0.0.1"));
    Apply();
    Acknowledge(std::u16string(kParameterError) + f.tag);
  }
  // No network page is written while any address fails its check.
  EXPECT_EQ(PageWrites(), 0u);

  // With the automatic address the boxes are taken as read.
  ASSERT_TRUE(driver::Press(Window(), AddressOption(0)));
  Apply();
  ASSERT_TRUE(Until([&] { return PageWrites() == 1; }));
  EXPECT_EQ(*usb_->State().Setting(printer::setting::kAddressMode, emu::SettingSet::kSaved), Bytes{0});
  // The gateway box still holds "1.2.3." from the last fault case. With the automatic address it
  // is sent without a check, and the missing fourth part becomes 0, giving {1, 2, 3, 0}.
  EXPECT_EQ(*usb_->State().Setting(printer::setting::kGateway, emu::SettingSet::kSaved), (Bytes{1, 2, 3, 0}));
}

TEST_F(SelectFormTest, TheNetworkPageCarriesTheInput) {
  StartUsb();
  // The typed inputs show the parsing. The name is trimmed of its outer spaces. Spaces inside an
  // address are accepted. "255.255.0.0.1" keeps its first four parts, and the trailing "xyz" after
  // 254 is dropped.
  ASSERT_TRUE(driver::Type(Window(), kName, u"  NEW NAME "));
  ASSERT_TRUE(driver::Type(Window(), Text(1), u" 10. 1. 2. 3"));
  ASSERT_TRUE(driver::Type(Window(), Text(2), u"255.255.0.0.1"));
  ASSERT_TRUE(driver::Type(Window(), Text(3), u"10.1.0.254xyz"));
  ASSERT_TRUE(driver::Select(Window(), kTimeout, 4));
  ASSERT_TRUE(driver::Press(Window(), StartupOption(1)));
  Apply();
  ASSERT_TRUE(Until([&] { return PageWrites() == 1; }));
  const Bytes page = UsbData(usbcmd::kModeSelect)[0];
  // The 80-byte page carries the page code at byte 0, the three addresses in bytes 2 to 13, then
  // the timeout index, the address mode and the startup interface in bytes 14 to 16. The name
  // starts at byte 17.
  ASSERT_EQ(page.size(), 80u);
  EXPECT_EQ(page[0], printer::kNetworkPageCode);
  EXPECT_EQ(Bytes(page.begin() + 2, page.begin() + 14), (Bytes{10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 254}));
  EXPECT_EQ(page[14], 4);  // 60 minutes
  EXPECT_EQ(page[15], 1);  // fixed
  EXPECT_EQ(page[16], 1);  // USB
  // Nine page bytes are compared here, while the printer's saved name has ten bytes, the name
  // padded with zeros.
  EXPECT_EQ(std::string(page.begin() + 17, page.begin() + 26), std::string("NEW NAME\0", 9));
  EXPECT_EQ(*usb_->State().Setting(printer::setting::kPrinterName, emu::SettingSet::kSaved),
            (Bytes{'N', 'E', 'W', ' ', 'N', 'A', 'M', 'E', 0, 0}));
}

TEST_F(SelectFormTest, IpsecOffIsWrittenUntilThePrinterTookIt) {
  emu::UsbOptions options;
  // The printer starts with IPsec on in mode {1, 0, 0, 0}, which shows as AuthOption(0). The first
  // WriteBuffer fails with the given sense, so the first mode write is refused.
  options.state = std::make_shared<emu::PrinterState>(options.setup);
  options.state->WriteBuffer(printer::kBufferModeData, printer::buffer::kIpsecMode, Bytes{1, 0, 0, 0});
  options.faults.push_back({usbcmd::kWriteBuffer, 1, emu::UsbFaultAction::kSense, 0x052400});
  StartUsb(std::move(options));
  EXPECT_TRUE(Checked(IpsecOption(1)));
  EXPECT_TRUE(Checked(AuthOption(0)));
  EXPECT_TRUE(Enabled(select_tab::kIpsecSetup));
  // A click on the other kind only shows the stored one again.
  ASSERT_TRUE(driver::Press(Window(), AuthOption(1)));
  EXPECT_TRUE(Checked(AuthOption(0)));
  EXPECT_FALSE(Checked(AuthOption(1)));

  ASSERT_TRUE(driver::Press(Window(), IpsecOption(0)));
  EXPECT_FALSE(Enabled(select_tab::kIpsecSetup));
  Apply();
  // The failure box ends with the message for the error code built from that sense.
  const auto failed = AwaitBox(u"IP Secモードの設定に失敗しました。\r詳細：" + MessageOf(-0x01052400, 0));
  ASSERT_TRUE(failed);
  ASSERT_TRUE(driver::Press(failed->handle, IDOK));
  // The apply went on with the page; the mode stays to be written.
  ASSERT_TRUE(Until([&] { return PageWrites() == 1; }));
  // After the failed write, no authentication kind is shown as chosen.
  EXPECT_FALSE(Checked(AuthOption(0)));
  EXPECT_EQ(ModeWrites(), 1u);
  Apply();
  ASSERT_TRUE(Until([&] { return PageWrites() == 2; }));
  EXPECT_EQ(ModeWrites(), 2u);
  // The second apply writes the mode again as all zeros, and this time the printer takes it.
  EXPECT_EQ(UsbData(usbcmd::kWriteBuffer, printer::buffer::kIpsecMode)[1], (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(*usb_->State().Setting(printer::setting::kIpsecMode, emu::SettingSet::kCurrent), Bytes{0});
  // Taken once: no further write.
  Apply();
  ASSERT_TRUE(Until([&] { return PageWrites() == 3; }));
  EXPECT_EQ(ModeWrites(), 2u);
}

// The default printer has IPsec off and no authentication kind stored. Turning IPsec on therefore
// writes only the page, and the option falls back to off.
TEST_F(SelectFormTest, IpsecOnWithoutAStoredKindFallsBackToOffWithoutAWrite) {
  StartUsb();
  ASSERT_TRUE(driver::Press(Window(), IpsecOption(1)));
  EXPECT_TRUE(Checked(IpsecOption(1)));
  Apply();
  ASSERT_TRUE(Until([&] { return PageWrites() == 1; }));
  EXPECT_TRUE(Checked(IpsecOption(0)));
  EXPECT_FALSE(Checked(IpsecOption(1)));
  EXPECT_EQ(ModeWrites(), 0u);
}

TEST_F(SelectFormTest, ClosingTheIpsecSetUpAfterAKeyDownloadShowsTheNewKind) {
  // A printer with certificate authentication; a pre-shared key beside the program.
  programFolder_ = sysroot_.Path() / "c" / "ZK";
  std::filesystem::create_directories(programFolder_);
  std::ofstream(programFolder_ / "site.key") << "0123456789abcdef";
  emu::UsbOptions options;
  options.state = std::make_shared<emu::PrinterState>(options.setup);
  options.state->WriteBuffer(printer::kBufferModeData, printer::buffer::kIpsecMode, Bytes{2, 0, 0, 0});
  StartUsb(std::move(options));
  EXPECT_TRUE(Checked(IpsecOption(1)));
  EXPECT_TRUE(Checked(AuthOption(1)));

  ASSERT_TRUE(driver::Press(Window(), select_tab::kIpsecSetup));
  std::optional<driver::DialogView> form;
  // Only a dialog whose enabled flag is set counts, and if several match, the last one seen wins.
  // If Until gives up, the optional is empty.
  const auto await = [&](std::u16string_view caption) {
    std::optional<driver::DialogView> found;
    Until([&] {
      for (const auto& dialog : driver::OpenDialogs()) {
        if (dialog.caption == caption && dialog.enabled) found = dialog;
      }
      return found.has_value();
    });
    return found;
  };
  ASSERT_TRUE(form = await(ipsec_form::kCaption));
  ASSERT_TRUE(driver::Press(form->handle, ipsec_form::kChoose));
  const auto sub = await(ipsec_sub_form::kCaption);
  ASSERT_TRUE(sub);
  ASSERT_TRUE(driver::Press(sub->handle, file_dialog::kAccept));
  ASSERT_TRUE(Until([&] { return !driver::ViewOf(sub->handle); }));
  // Accepting the key in the sub form writes the mode {1, 0, 0, 0} to the printer at once.
  EXPECT_EQ(UsbData(usbcmd::kWriteBuffer, printer::buffer::kIpsecMode).back(), (Bytes{1, 0, 0, 0}));
  // The tab changes only once the form has closed.
  EXPECT_TRUE(Checked(AuthOption(1)));
  ASSERT_TRUE(driver::Press(form->handle, ipsec_form::kClose));
  ASSERT_TRUE(Until([&] { return Checked(AuthOption(0)); }));
  EXPECT_FALSE(Checked(AuthOption(1)));
  EXPECT_TRUE(Checked(IpsecOption(1)));
  EXPECT_TRUE(Enabled(select_tab::kIpsecSetup));
}

TEST_F(SelectFormTest, TheClockButtonSendsTheLocalTime) {
  // The JapanTime object lives across the whole test, so the clock bytes are Japan's local time.
  const JapanTime japan;
  StartUsb();
  ASSERT_TRUE(driver::Press(Window(), kClock));
  ASSERT_TRUE(Until([&] { return UsbData(usbcmd::kWriteBuffer, printer::buffer::kClock).size() == 1; }));
  // The form's clock stands at 2024-01-01 00:00 UTC and moved on by the
  // polls; the date and hour are Japan's.
  const Bytes clock = UsbData(usbcmd::kWriteBuffer, printer::buffer::kClock)[0];
  // Byte 0 is the year since 1900 (2024 − 1900 = 124) and byte 1 is January as 0. Byte 2 is 0 on
  // the first of the month, and byte 3 is the hour: 00:00 UTC is 9 in Japan. Bytes 4 and 5 are not
  // checked, since the polls moved the clock on.
  EXPECT_EQ(Bytes(clock.begin(), clock.begin() + 4), (Bytes{124, 0, 0, 9}));
  EXPECT_EQ(Bytes(clock.begin() + 6, clock.end()), (Bytes{0, 0}));
  // No failure box may be open right after the write.
  EXPECT_TRUE(Box(u"時刻データの設定に失敗しました。").has_value() == false);
}

TEST_F(SelectFormTest, ChoosingAndSearchingPrinters) {
  // A second place at {0, 2} adds a printer, which is listed as "USB:Unit3". Choosing list entry 1
  // sets the USB target to 2.
  StartUsb({.alsoAt = {{0, 2}}});
  EXPECT_EQ(Control(kPrinters).state.items, (std::vector<std::u16string>{u"USB:Unit1", u"USB:Unit3"}));
  ASSERT_TRUE(driver::Type(Window(), kName, u"CHANGED"));
  ASSERT_TRUE(driver::Select(Window(), kPrinters, 1));
  ASSERT_TRUE(Until([&] { return state_.usbTarget == 2; }));
  // The typed "CHANGED" is dropped when the values are read again from the newly chosen printer.
  EXPECT_EQ(Shown(kName), u"ZK-710");  // shown again from the printer
  EXPECT_EQ(Control(form::kStatusPrinters).state.selection, 0);  // the status tab's list keeps its own

  ASSERT_TRUE(driver::Press(Window(), kSearch));
  Acknowledge(u"接続しているプリンタを検索します。");
  // Searching goes back to target 0 and selects the first entry.
  ASSERT_TRUE(Until([&] { return state_.usbTarget == 0; }));
  EXPECT_EQ(Control(kPrinters).state.selection, 0);
  EXPECT_EQ(Shown(kName), u"ZK-710");
}

TEST_F(SelectFormTest, ANetworkPrinterWritesItsNameOnly) {
  std::string problem;
  emu::PrinterOptions options;
  options.keepReceived = true;
  net_ = test::StartSettingsPrinter(std::move(options), problem);
  ASSERT_TRUE(net_) << problem;
  state_.netLibraryPresent = true;
  // OnceAnswered holds the checks until the network emulator has replied. Even so, the address
  // shows only once the tab's read is done, hence the wait below.
  ASSERT_TRUE(StartForm(StartMode::kPrinterSelection, LibraryNames::Installed(), OnceAnswered(*net_)));
  ASSERT_TRUE(Until([&] { return Shown(Text(1)) == u" 192. 168. 0. 10"; }));
  // Over the network only the name and the clock stay open. The startup, address, timeout and
  // IPsec controls are all disabled.
  for (const int id : {StartupOption(0), AddressOption(1), Text(1), Text(2), Text(3), kTimeout, IpsecOption(0),
                       AuthOption(0), select_tab::kIpsecSetup}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_TRUE(Locked(Text(1)));
  EXPECT_FALSE(Locked(kName));
  EXPECT_TRUE(Enabled(kName));
  EXPECT_TRUE(Enabled(kClock));

  ASSERT_TRUE(driver::Type(Window(), kName, u"NETNAME"));
  Apply();
  ASSERT_TRUE(Until([&] { return SettingWrites(*net_).size() == 1; }));
  // The single setting write carries the name item alone, zero-padded to ten bytes.
  EXPECT_EQ(ItemsOf(SettingWrites(*net_)[0]), ItemBytes(printer::setting::kPrinterName, {'N', 'E', 'T', 'N', 'A', 'M', 'E', 0, 0, 0}));
}

TEST_F(SelectFormTest, WithNoPrinterTheTabIsEmptyAndClosed) {
  std::string problem;
  usb_ = emu::UsbPrinter::Start({.adapters = 1, .hostAdapter = 1}, problem);  // its adapter is not there
  ASSERT_TRUE(usb_) << problem;
  state_.usbLibraryPresent = true;
  ASSERT_TRUE(StartForm(StartMode::kPrinterSelection));
  // Without a printer the list holds the one entry "No Printer". Apply stays pressable and answers
  // with the not-connected message.
  EXPECT_EQ(Control(kPrinters).state.items, (std::vector<std::u16string>{u"No Printer"}));
  EXPECT_EQ(Shown(kName), u"");
  EXPECT_EQ(Shown(kMac), u"");
  EXPECT_TRUE(Locked(kName));
  for (const int id : {StartupOption(0), AddressOption(0), Text(1), kTimeout, IpsecOption(1), AuthOption(1),
                       select_tab::kIpsecSetup, kClock}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  ASSERT_TRUE(driver::Press(Window(), kApply));
  Acknowledge(u"プリンタが接続されていません。");
}

TEST_F(SelectFormTest, WithoutTheTabsRightItsWritesStayClosed) {
  isAdministrator_ = false;
  // These rights leave out the tab's own right, so its writes stay closed.
  rights_ = RightsFromText("01234");
  StartUsb();
  EXPECT_FALSE(Enabled(kApply));
  EXPECT_FALSE(Enabled(kClock));
  EXPECT_FALSE(Enabled(select_tab::kIpsecSetup));
  // Showing the values needs no right. Reading them must not open the writes.
  EXPECT_TRUE(Enabled(select_tab::kShow));
  ASSERT_TRUE(driver::Press(Window(), select_tab::kShow));
  Acknowledge(u"プリンタの設定を表示します。");
  ASSERT_TRUE(Until([&] { return Shown(kName) == u"ZK-710"; }));
  EXPECT_FALSE(Enabled(kApply));
  EXPECT_FALSE(Enabled(kClock));
}

}  // namespace
}  // namespace zk::statmon
