// The media tab: the ribbon's names and tag states, its reply walkers, its
// transfer against the emulated printer over USB and the network with the
// bytes checked as the printer took them, and the tab in the main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/media_tab.h"
#include "statusmonitor/net_media.h"
#include "statusmonitor/status_table.h"
#include "tests/statusmonitor/form_fixture.h"
#include "tests/statusmonitor/item_bytes.h"
#include "tests/statusmonitor/transfer_fixture.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;
namespace St = printer::status;
namespace driver = windows::driver;
using Bytes = std::vector<std::uint8_t>;


TEST(RibbonNameTest, TypesAndTagStates) {
  const struct {
    std::int16_t type;
    const char16_t* name;
  } cases[] = {{0, u"YMCK"},   {1, u""},        {2, u"YMCK-PO"}, {3, u"K"},
               {4, u"YMCKK"},  {5, u"YMCK-UV"}, {6, u""},        {251, u""},
               {252, u"(252:TAGデータ不良)"},   {253, u"(253:TAG不良)"},
               {254, u"(254:TAGなし)"},         {255, u"(255:R/W不良)"},
               {-1, u""}};
  for (const auto& c : cases) EXPECT_EQ(RibbonName(c.type), c.name) << c.type;
}

// ApplyRibbonReply takes the lot from at most the first six bytes of the batch item and stops at
// the first zero byte: eight bytes "LOT12345" give "LOT123", a leading zero gives an empty lot,
// and two bytes give "XY". Each case starts from "OLD", so every case shows the lot being
// replaced, including the empty one.
TEST(MediaReplyTest, TheLotTakesSixBytesUpToTheFirstZero) {
  const struct {
    Bytes value;
    const char* lot;
  } cases[] = {
      {{0, 'A', 'B', 'C', 'D', 'E'}, ""},
      {{'L', 'O', 'T', '1', '2', '3', '4', '5'}, "LOT123"},
      {{'A', 'B', 0, 'C', 'D', 'E'}, "AB"},
      {{'X', 'Y'}, "XY"},
  };
  for (const auto& c : cases) {
    SettingsRecord record;
    record.ribbonLot = "OLD";
    ApplyRibbonReply(ItemBytes(St::kRibbonBatch, c.value), record);
    EXPECT_EQ(record.ribbonLot, c.lot);
  }
}

// Each walker takes only its own items: the ribbon walker skips the film kind item, and the media
// walker takes film kind and card kind. The bytes 0x90 0x00 read as 36864 rather than a negative
// number.
TEST(MediaReplyTest, RibbonAndMediaItemsAndAnItemRunningPastTheReply) {
  SettingsRecord record;
  ApplyRibbonReply(JoinItems({ItemBytes(St::kRibbonKind, {254}), ItemBytes(St::kRibbonRemaining, {0x90, 0x00}),
                         ItemBytes(S::kFilmKind, {2})}),
                   record);
  EXPECT_EQ(record.ribbonType, 254);
  EXPECT_EQ(record.ribbonRemaining, 36864);  // a count without sign
  EXPECT_EQ(record.filmKind, 0);             // not a ribbon item
  ApplyMediaSettingReply(JoinItems({ItemBytes(S::kFilmKind, {2}), ItemBytes(S::kCardKind, {2})}), record);
  EXPECT_EQ(record.filmKind, 2);
  EXPECT_EQ(record.cardThickness, 2);
  // An item claiming more bytes than the reply holds is not taken.
  Bytes cut = ItemBytes(S::kCardKind, {0});
  // A length byte of 40 makes the item claim far more bytes than the cut buffer holds, so the
  // walker must stop instead of reading past the end, and the thickness stays at 2.
  cut[printer::kItemValueLengthOffset] = 40;
  ApplyMediaSettingReply(cut, record);
  EXPECT_EQ(record.cardThickness, 2);
}

// Both fixtures run the same transfer helpers, one against the emulated USB printer and one
// against the emulated network printer.
class UsbMediaTest : public TransferTest<UsbPrinterTest> {};
class NetMediaTest : public TransferTest<NetPrinterTest> {};

emu::PrinterSetup MediaSetup() {
  emu::PrinterSetup setup;
  setup.ribbonKind = 254;
  setup.ribbonRemaining = 77;
  setup.ribbonBatch = "LOT123";
  setup.filmKind = 2;
  setup.cardKind = 2;
  return setup;
}

// A read followed by a write in which only the film changed still sends one MODE SELECT carrying
// the whole 23-byte print settings page. Byte 17 carries the new film 0 and byte 19 carries the
// thickness 2 that was read.
TEST_F(UsbMediaTest, RoundTripWritesTheWholePrintSettingsPage) {
  Start({.setup = MediaSetup(), .keepReceived = true});
  ASSERT_EQ(TabRead(Transferring(), form::kMediaTab), 0);
  EXPECT_EQ(Record().ribbonType, 254);
  EXPECT_EQ(Record().ribbonRemaining, 77);
  EXPECT_EQ(Record().ribbonLot, "LOT123");
  EXPECT_EQ(Record().filmKind, 2);
  EXPECT_EQ(Record().cardThickness, 2);
  // Only the film is changed here, so the thickness in the write must come from the earlier read.
  Record().filmKind = 0;
  ASSERT_EQ(TabWrite(Transferring(), form::kMediaTab, IdleAtOnce), 0);
  std::vector<Bytes> selects;
  for (const auto& command : printer_->Received()) {
    if (command.cdb[0] == usbcmd::kModeSelect) selects.push_back(command.dataOut);
  }
  ASSERT_EQ(selects.size(), 1u);
  ASSERT_EQ(selects[0].size(), 23u);
  EXPECT_EQ(selects[0][0], printer::kPrintSettingsPageCode);
  EXPECT_EQ(selects[0][17], 0);  // film
  EXPECT_EQ(selects[0][19], 2);  // thickness, written with it
  EXPECT_EQ(*printer_->State().Setting(S::kFilmKind, emu::SettingSet::kSaved), Bytes{0});
  EXPECT_EQ(*printer_->State().Setting(S::kCardKind, emu::SettingSet::kSaved), Bytes{2});
}

// Over the network the read uses two requests, so state_.requestNumber is 2 after it and the write
// goes out as request 3. The write's items hold film kind and card kind together.
TEST_F(NetMediaTest, RoundTripSendsFilmAndThicknessTogether) {
  emu::PrinterOptions options;
  options.setup = MediaSetup();
  options.setup.ribbonKind = 5;
  options.setup.ribbonBatch = "ABCDEF";
  options.keepReceived = true;
  Start(std::move(options));
  ASSERT_EQ(TabRead(Transferring(), form::kMediaTab), 0);
  EXPECT_EQ(Record().ribbonType, 5);
  EXPECT_EQ(Record().ribbonRemaining, 77);
  EXPECT_EQ(Record().ribbonLot, "ABCDEF");
  EXPECT_EQ(Record().filmKind, 2);
  EXPECT_EQ(Record().cardThickness, 2);
  EXPECT_EQ(state_.requestNumber, 2u);

  Record().filmKind = 0;
  ASSERT_EQ(TabWrite(Transferring(), form::kMediaTab, IdleAtOnce), 0);
  const auto writes = SettingWrites(*printer_);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(net::ReadHeader(writes[0]).requestId, 3u);
  EXPECT_EQ(ItemsOf(writes[0]),
            JoinItems({ItemBytes(S::kFilmKind, {0}), ItemBytes(S::kCardKind, {2})}));
  EXPECT_EQ(*printer_->State().Setting(S::kFilmKind, emu::SettingSet::kCurrent), Bytes{0});
}

// The emulator replaces the first setting-values reply with one whose request number is 0x1234, in
// bytes 14 and 15. The write then returns kReplyNumberMismatch, and that code's text for detail 0
// asks the user to retry.
TEST_F(NetMediaTest, AWriteAnsweredWithAnotherRequestNumberGivesMinus16) {
  const emu::FaultTrigger onWrite{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestSettingValues};
  const Bytes foreign{net::kPrinterReply, 0, net::kReplySetting, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x12, 0x34};
  emu::PrinterOptions options;
  options.faults.push_back({onWrite, 1, emu::FaultAction::kReplaceReply, 0, foreign});
  Start(std::move(options));
  EXPECT_EQ(NetMediaWrite(Transferring()), kReplyNumberMismatch);
  EXPECT_EQ(MessageOf(kReplyNumberMismatch, 0), u"ネットワークの送受信でエラーが発生しました。再試行してください。");
}

// The setting request gets no answer, so the read ends in kNetTimeout. Ribbon values from the
// first request stay in the record, and filmKind keeps 7 because the setting reply never arrived.
TEST_F(NetMediaTest, AFailedSecondRequestKeepsTheRibbonRead) {
  const emu::FaultTrigger onSetting{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestSetting};
  emu::PrinterOptions options;
  options.setup = MediaSetup();
  options.faults.push_back({onSetting, 1, emu::FaultAction::kSilence});
  Start(std::move(options));
  Record().filmKind = 7;
  EXPECT_EQ(NetMediaRead(Transferring()), kNetTimeout);
  EXPECT_EQ(Record().ribbonType, 254);
  EXPECT_EQ(Record().filmKind, 7);
}

}  // namespace
}  // namespace zk::statmon

namespace zk::statmon {
namespace {

// The dialog procedure handles no message, so every message falls to the dialog's default
// handling.
INT_PTR QuietMedia(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The tab's controls on a dialog of their own, with no printer: an apply
// writes nothing, so only the card material's handling shows.
class MediaApplyTest : public test::TempSysrootTest {
 protected:
  // The dialog has the tab's own items plus an apply button, and MediaInit fills the lists. The
  // INI file under the temporary sysroot starts out absent, so CardTypeLoad reads back only what
  // MediaApply stored.
  void SetUp() override {
    DialogTemplate form;
    form.items = MediaTabItems();
    form.items.push_back({ControlClass::kButton, media_tab::kApply, u"設定", BS_PUSHBUTTON, 256, 172, 50, 14});
    window_ = CreateDialogIndirectParamW(nullptr, &form, nullptr, &QuietMedia, 0);
    ASSERT_NE(window_, nullptr);
    MediaInit(window_);
    iniPath_ = sysroot_.Path() / "ZK710StatusMonitor.ini";
  }
  void TearDown() override { DestroyWindow(window_); }
  // Each call builds a Transfer over the fixture's shared access, state and values. Advice reloads
  // are only counted, and waiting for idle returns at once.
  MediaHost Host() {
    MediaHost host;
    host.window = window_;
    host.transfer = [this] { return Transfer{access_, state_, values_}; };
    host.waitUntilIdle = IdleAtOnce;
    host.reloadAdvice = [this] { ++reloads_; };
    host.iniPath = iniPath_;
    host.isAdministrator = true;
    return host;
  }

  HWND window_ = nullptr;
  std::filesystem::path iniPath_;
  ClockWaiter waiter_;
  PrinterAccess access_{waiter_};
  MonitorState state_;
  PrinterValues values_;
  int reloads_ = 0;
};

// Choosing material 1 while the record already holds card kind 1 causes no reload, yet the INI
// file still receives 1. Choosing 2 then causes exactly one reload and updates the record.
TEST_F(MediaApplyTest, AnotherMaterialReloadsTheAdviceAndEveryApplyStoresIt) {
  values_.record.cardKind = 1;
  SendDlgItemMessageW(window_, media_tab::kMaterial, CB_SETCURSEL, 1, 0);
  MediaApply(Host());
  EXPECT_EQ(reloads_, 0);
  std::int16_t stored = -1;
  CardTypeLoad(iniPath_, stored);
  EXPECT_EQ(stored, 1);

  SendDlgItemMessageW(window_, media_tab::kMaterial, CB_SETCURSEL, 2, 0);
  MediaApply(Host());
  EXPECT_EQ(reloads_, 1);
  EXPECT_EQ(values_.record.cardKind, 2);
  CardTypeLoad(iniPath_, stored);
  EXPECT_EQ(stored, 2);
}

TEST_F(MediaApplyTest, ListsWithoutASelection) {
  // No material chosen counts as PVC; film and thickness keep the record's.
  values_.record.cardKind = 2;
  values_.record.filmKind = 1;
  values_.record.cardThickness = 5;
  MediaApply(Host());
  // The stored 2 becoming 0 is a change of material, which is why one reload follows.
  EXPECT_EQ(values_.record.cardKind, 0);
  EXPECT_EQ(reloads_, 1);
  EXPECT_EQ(values_.record.filmKind, 1);
  EXPECT_EQ(values_.record.cardThickness, 5);
  // With no printer the lists show nothing.
  SendDlgItemMessageW(window_, media_tab::kFilm, CB_SETCURSEL, 0, 0);
  MediaShow(window_, 0, values_.record);
  EXPECT_EQ(SendDlgItemMessageW(window_, media_tab::kFilm, CB_GETCURSEL, 0, 0), -1);
}

}  // namespace
}  // namespace zk::statmon
