// The printer-settings tab in the main window against the emulated printer
// over USB and the network: every field shown and written back as the user
// left it, the magnetic encoder kind's enabling, the rights, no printer, a
// failed write told with its reason.
#include <gtest/gtest.h>

#include "printeraccess/common/printer_items.h"
#include "statusmonitor/condition_tab.h"
#include "statusmonitor/record_items.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/status_table.h"
#include "tests/statusmonitor/other_reply.h"
#include "tests/statusmonitor/settings_form_fixture.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using namespace condition_tab;
using rights_controls::kConditionApply;

// Each test runs once over USB and once over the network.
class ConditionTabTest : public SettingsFormTest, public ::testing::WithParamInterface<Transport> {
 protected:
  void ShowTab() { ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kPrinterSettingsTab)); }
  // An emulated printer whose magnetic encoder kind is kind; the tests use 0 for none, 2 for JIS,
  // and 1 for a kind that is not JIS.
  static emu::PrinterSetup WithEncoder(std::uint8_t kind) {
    emu::PrinterSetup setup;
    setup.magneticEncoder = kind;
    return setup;
  }
  // The two option buttons of pair number pair; the messages use the form's control names.
  void ExpectPair(int pair, bool first, bool second) {
    EXPECT_EQ(Checked(Option(pair, 0)), first) << "Opt1_" << pair << "(0)";
    EXPECT_EQ(Checked(Option(pair, 1)), second) << "Opt1_" << pair << "(1)";
  }
  // The label shows the setting's value, which for some scrolls is offset from the position. For
  // example, scroll 0 at position 5 shows "2" and at position 0 shows "-3".
  void ExpectScroll(int k, int position, std::u16string_view label) {
    EXPECT_EQ(Position(Scroll(k)), position) << "HScroll1(" << k << ")";
    EXPECT_EQ(Text(Value(k)), label) << "Label1_3(" << k << ")";
  }
};

TEST_P(ConditionTabTest, EveryFieldShowsAndGoesBackAsTheUserLeftIt) {
  // Setting id and value pairs stored in the emulated printer before the window starts.
  ASSERT_NO_FATAL_FAILURE(StartWith(GetParam(), WithEncoder(1),
                                    {{70, 5}, {74, 0}, {75, 8}, {71, 1}, {87, 12}, {91, 1}, {92, 1}, {85, 1}, {86, 1},
                                     {42, 1}, {40, 2}, {22, 1}, {24, 7}, {25, 2}, {26, 3}}));
  ShowTab();
  ExpectScroll(0, 5, u"2");
  ExpectScroll(1, 0, u"-3");
  ExpectScroll(2, 8, u"5");
  ExpectScroll(3, 12, u"12");
  ExpectScroll(4, 2, u"2");
  ExpectPair(1, false, true);   // 精細
  ExpectPair(4, true, false);   // K-YMC saving on
  ExpectPair(5, true, false);   // low-temperature standby on
  ExpectPair(6, false, false);  // film peel: JIS only
  EXPECT_FALSE(Enabled(Option(6, 0)));
  // With encoder kind 1, the film-peel option and frame 16 are off.
  EXPECT_FALSE(Enabled(Frame(16)));
  ExpectPair(7, false, true);  // 裏面待ち
  ExpectPair(2, true, false);  // Lo-Co
  EXPECT_TRUE(Enabled(Option(2, 1)));
  ExpectPair(3, false, true);  // buzzer off
  EXPECT_EQ(Selection(kPowerSave), 7);
  EXPECT_EQ(Selection(kContactIc), 2);
  // Item 26 was set to 3 but shows selection 2: the contactless list is offset by one, while
  // contact IC (item 25 = 2) shows 2.
  EXPECT_EQ(Selection(kContactlessIc), 2);
  EXPECT_EQ(Text(Frame(1)), u"レジンKインク 印刷濃度");

  ASSERT_TRUE(driver::Slide(Window(), Scroll(0), 0));
  EXPECT_EQ(Text(Value(0)), u"-3");
  ASSERT_TRUE(driver::ScrollBy(Window(), Scroll(3), SB_LINEDOWN));
  EXPECT_EQ(Text(Value(3)), u"13");
  // Sliding to 9 stops at 3, the scroll's top, so item 40 is written as 3.
  ASSERT_TRUE(driver::Slide(Window(), Scroll(4), 9));  // kept in its range
  EXPECT_EQ(Text(Value(4)), u"3");
  // Each press turns its pair to the other button.
  for (const int id : {Option(1, 0), Option(2, 1), Option(4, 1), Option(5, 1), Option(7, 0), Option(3, 0)}) {
    ASSERT_TRUE(driver::Press(Window(), id)) << id;
  }
  // Power save 8 goes out as 24 = 8; contact IC 0 as 25 = 0; contactless 1 as 26 = 2, by the
  // offset noted above.
  ASSERT_TRUE(driver::Select(Window(), kPowerSave, 8));
  ASSERT_TRUE(driver::Select(Window(), kContactIc, 0));
  ASSERT_TRUE(driver::Select(Window(), kContactlessIc, 1));
  // Applies, then waits until the printer holds 2 for item 42.
  ASSERT_NO_FATAL_FAILURE(ApplyUntil(kConditionApply, 42, 2));
  const std::pair<std::uint8_t, std::uint8_t> written[] = {{70, 0}, {74, 0}, {75, 8}, {71, 0}, {87, 13},
                                                           {91, 0}, {92, 0}, {85, 1}, {86, 0}, {42, 2},
                                                           {40, 3}, {22, 0}, {24, 8}, {25, 0}, {26, 2}};
  for (const auto& [id, value] : written) EXPECT_EQ(AtPrinter(id), value) << "setting " << int{id};
  // Over the network all items go in one request, and its bytes after the first 16 are the items
  // in ConditionItems order.
  if (GetParam() == Transport::kNetwork) {
    // One request with all 15 items, in their order.
    std::vector<std::uint8_t> items;
    for (const RecordByteItem& item : ConditionItems()) {
      // Every item of ConditionItems is in written, so at is never the end iterator here.
      const auto at = std::find_if(std::begin(written), std::end(written), [&](const auto& w) { return w.first == item.id; });
      const auto bytes = ItemBytes(item.id, {at->second});
      items.insert(items.end(), bytes.begin(), bytes.end());
    }
    const auto last = net_->Received().back();
    EXPECT_EQ(std::vector<std::uint8_t>(last.begin() + 16, last.end()), items);
  }
}

TEST_P(ConditionTabTest, WithoutAnEncoderItsControlsAreOffAndApplyWritesTheListedValues) {
  ASSERT_NO_FATAL_FAILURE(StartWith(GetParam(), WithEncoder(0), {{42, 1}, {40, 2}, {85, 0}}));
  ShowTab();
  for (const int id : {Frame(6), Frame(7), Frame(8), Scroll(4), Value(4), LowEnd(4), HighEnd(4), Option(2, 0),
                       Option(6, 1), Frame(16)}) {
    // Without an encoder, the retries scroll, its ends and labels, the ISO option and film peel
    // are all off.
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_EQ(Text(Value(4)), u"");
  ExpectPair(2, false, false);
  ExpectPair(6, false, false);
  // Item 40 is written as 0 even though it was read as 2; 85 goes out as 1 although it was read as
  // 0, while 42 keeps its read value.
  ASSERT_NO_FATAL_FAILURE(ApplyUntil(kConditionApply, 40, 0));
  EXPECT_EQ(AtPrinter(42), 1);  // as read
  EXPECT_EQ(AtPrinter(85), 1);
}

TEST_P(ConditionTabTest, AJisEncoderOffersFilmPeelAndTheRetriesButNotTheIsoMode) {
  ASSERT_NO_FATAL_FAILURE(StartWith(GetParam(), WithEncoder(2), {{42, 1}, {40, 1}, {85, 0}}));
  ShowTab();
  EXPECT_TRUE(Enabled(Option(6, 0)));
  EXPECT_TRUE(Enabled(Frame(16)));
  ExpectPair(6, false, true);
  EXPECT_TRUE(Enabled(Scroll(4)));
  EXPECT_FALSE(Enabled(Option(2, 0)));
  ExpectPair(2, false, false);
  ASSERT_TRUE(driver::Press(Window(), Option(6, 0)));
  // One line down moves the retries from 1 to 2, the value that ApplyUntil waits for.
  ASSERT_TRUE(driver::ScrollBy(Window(), Scroll(4), SB_LINEDOWN));
  ASSERT_NO_FATAL_FAILURE(ApplyUntil(kConditionApply, 40, 2));
  EXPECT_EQ(AtPrinter(85), 1);
  EXPECT_EQ(AtPrinter(42), 1);  // as read
}

// TransportName gives each instance its readable suffix.
INSTANTIATE_TEST_SUITE_P(Transports, ConditionTabTest, ::testing::Values(Transport::kUsb, Transport::kNetwork),
                         TransportName);

TEST_F(SettingsFormTest, CancelChangesNothingAndShowReadsThePrinterAgain) {
  ASSERT_NO_FATAL_FAILURE(StartWith(Transport::kUsb, {}, {{70, 4}}));
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kPrinterSettingsTab));
  // Item 70 = 4 shows "1"; sliding to 8 shows "5".
  EXPECT_EQ(Text(Value(0)), u"1");
  ASSERT_TRUE(driver::Slide(Window(), Scroll(0), 8));
  ASSERT_NO_FATAL_FAILURE(PressAndAnswer(kConditionApply, u"プリンタの設定を変更します。", IDCANCEL));
  // Cancelling apply leaves the printer at 4, and cancelling show keeps the unsent "5" on screen.
  ASSERT_NO_FATAL_FAILURE(PressAndAnswer(kShow, u"プリンタの設定を表示します。", IDCANCEL));
  EXPECT_EQ(Text(Value(0)), u"5");
  EXPECT_EQ(AtPrinter(70), 4);
  ASSERT_NO_FATAL_FAILURE(PressAndAnswer(kShow, u"プリンタの設定を表示します。"));
  // A confirmed show reads the printer again: back to "1" at position 4.
  EXPECT_TRUE(Until([&] { return Text(Value(0)) == u"1"; }));
  EXPECT_EQ(Position(Scroll(0)), 4);
}

TEST_F(SettingsFormTest, AFailedWriteIsToldWithTheMessageOfItsResult) {
  // The write's reply carries another request's number.
  ASSERT_NO_FATAL_FAILURE(StartWith(Transport::kNetwork, {}, {}, LibraryNames::Installed(),
                                    {OtherRequestReply(net::kRequestSettingValues, 1)}));
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kPrinterSettingsTab));
  ASSERT_NO_FATAL_FAILURE(PressAndAnswer(kConditionApply, u"プリンタの設定を変更します。"));
  // The mismatched request number is reported with the message for kReplyNumberMismatch.
  const auto box = AwaitBox(MessageOf(kReplyNumberMismatch, 0));
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
}

TEST_F(SettingsFormTest, WithoutTheirRightsTheApplyButtonsAreOffAndShowStillWorks) {
  // Not an administrator, and only the retransfer right is set.
  isAdministrator_ = false;
  rights_[kRightRetransfer] = 1;
  ASSERT_NO_FATAL_FAILURE(StartWith(Transport::kUsb, {}, {{70, 6}}));
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kPrinterSettingsTab));
  EXPECT_FALSE(Enabled(kConditionApply));
  EXPECT_FALSE(driver::Press(Window(), kConditionApply));
  ASSERT_NO_FATAL_FAILURE(PressAndAnswer(kShow, u"プリンタの設定を表示します。"));
  // Show still reads the printer: item 70 = 6 appears as "3".
  EXPECT_TRUE(Until([&] { return Text(Value(0)) == u"3"; }));
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kRetransferTab));
  EXPECT_TRUE(Enabled(rights_controls::kRetransferApply));
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kCurlTab));
  EXPECT_FALSE(Enabled(rights_controls::kCurlApply));
}

TEST_F(SettingsFormTest, WithNoPrinterBothButtonsSaySoAndTheControlsAreEmpty) {
  ASSERT_NO_FATAL_FAILURE(StartWithoutPrinter());
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kPrinterSettingsTab));
  EXPECT_EQ(Text(Value(0)), u"");
  // With no printer, the value label is empty and no list item is selected (-1).
  EXPECT_EQ(Selection(kPowerSave), -1);
  for (const int button : {kConditionApply, kShow}) {
    // Both buttons still respond and report that no printer is connected.
    ASSERT_TRUE(driver::Press(Window(), button));
    const auto box = AwaitBox(u"プリンタが接続されていません。");
    ASSERT_TRUE(box);
    ASSERT_TRUE(driver::Press(box->handle, IDOK));
  }
}

}  // namespace
}  // namespace zk::statmon
