// The properties tab: its labels from the record (hexadecimal numbers, the
// equipment's "なし"/"あり", values no text names), and the tab in the main
// window against the emulated printer over USB and the network, empty with
// no printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "statusmonitor/property_tab.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/statusmonitor/form_fixture.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using property_tab::Label;

// Collects the label index and text pairs from PropertyTexts into a map. A later pair with the
// same index replaces an earlier one. A label that PropertyTexts gives no pair for is absent from
// the map, which the encoder test checks with count.
std::map<int, std::u16string> Texts(const PrinterValues& values) {
  std::map<int, std::u16string> texts;
  for (auto& [index, text] : PropertyTexts(values)) texts[index] = text;
  return texts;
}

// Each case puts one value into both the config and the table version fields, so labels 3 and 4
// are checked against the same text. Only the low byte shows: 0x1A5 (421) gives "A5", and 26 gives
// "1A" in upper case with no prefix.
TEST(PropertyTextsTest, NumbersShowAsTwoHexDigits) {
  const struct {
    std::int16_t value;
    const char16_t* text;
  } cases[] = {{5, u"05"}, {26, u"1A"}, {255, u"FF"}, {0, u"00"}, {0x1A5, u"A5"}};
  for (const auto& c : cases) {
    PrinterValues values;
    values.versions.config = c.value;
    values.versions.table = c.value;
    const auto texts = Texts(values);
    EXPECT_EQ(texts.at(3), c.text);
    EXPECT_EQ(texts.at(4), c.text);
  }
}

// Each encoder field goes through its own table, so the value 2 gives "JIS" on label 8, "外部ユニット"
// on label 9 and "小型エンコーダ" on label 10. A value outside a table leaves that label out entirely
// rather than showing empty text: 3 for the first two fields, 4 for the contactless one, and -1
// and 255.
TEST(PropertyTextsTest, EncodersByTheirTablesAndValuesNoTextNamesLeaveTheirLabel) {
  const struct {
    std::int16_t mag, contact, contactless;
    const char16_t *magText, *contactText, *contactlessText;  // null: label left out
  } cases[] = {
      {0, 0, 0, u"なし", u"なし", u"なし"},
      {1, 1, 1, u"ISO", u"内蔵エンコーダ", u"???"},
      {2, 2, 2, u"JIS", u"外部ユニット", u"小型エンコーダ"},
      {3, 3, 3, nullptr, nullptr, u"外部ユニット"},
      {-1, 255, 4, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    PrinterValues values;
    values.record.magEncoderKind = c.mag;
    values.record.contactIcEncoder = c.contact;
    values.record.contactlessIcEncoder = c.contactless;
    const auto texts = Texts(values);
    // A null expectation means the label must be missing. Otherwise at() throws on a missing
    // label, so the case fails rather than comparing against nothing.
    const auto expect = [&](int label, const char16_t* text) {
      if (text == nullptr) {
        EXPECT_EQ(texts.count(label), 0u) << label;
      } else {
        EXPECT_EQ(texts.at(label), text) << label;
      }
    };
    expect(8, c.magText);
    expect(9, c.contactText);
    expect(10, c.contactlessText);
  }
}

TEST(PropertyTextsTest, UnitsNotFittedShowNoneAndTheirVersionText) {
  PrinterValues values;
  values.versions.laminator1 = "???";
  values.versions.laminator2 = "??X1";
  values.versions.flipper = "??";
  values.record.totalCardCount = 123456;
  values.record.headPrintCount = 0;
  const auto texts = Texts(values);
  EXPECT_EQ(texts.at(7), u"???");
  EXPECT_EQ(texts.at(11), u"なし");
  EXPECT_EQ(texts.at(30), u"??X1");
  EXPECT_EQ(texts.at(34), u"あり");
  EXPECT_EQ(texts.at(35), u"あり");
  EXPECT_EQ(texts.at(12), u"123456");
  EXPECT_EQ(texts.at(13), u"0");
}

// The labels of the properties tab as the window shows them.
std::map<int, std::u16string> Shown(HWND window) {
  // With no view of the window the map stays empty, so a caller that loops over it checks nothing.
  // Otherwise it holds one entry for each index in kValueLabels.
  std::map<int, std::u16string> shown;
  const auto view = driver::ViewOf(window);
  if (!view) return shown;
  for (const int index : property_tab::kValueLabels) shown[index] = view->Text(Label(index));
  return shown;
}

class PropertyTabFormTest : public FormTest {
 protected:
  // The base TearDown runs before the two emulators are stopped; either pointer may be null when a
  // test used only one transport.
  void TearDown() override {
    FormTest::TearDown();
    if (usb_) usb_->Stop();
    if (net_) net_->Stop();
  }
  // Shows the properties tab and waits until its labels hold `expected`.
  void ExpectTab(const std::map<int, std::u16string>& expected) {
    // Label 2 and label 26 being visible, and the state label hidden, show that the properties tab
    // is the one on screen before its texts are read.
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kPropertiesTab));
    EXPECT_EQ(Tab(), form::kPropertiesTab);
    const auto view = driver::ViewOf(Window());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->Control(Label(2))->visible);
    EXPECT_TRUE(view->Control(Label(26))->visible);
    EXPECT_FALSE(view->Control(form::kStateLabel)->visible);
    const auto shown = Shown(Window());
    // at() throws if an expected index is not among kValueLabels, so every key of `expected` must
    // be a value label.
    for (const auto& [index, text] : expected) EXPECT_EQ(shown.at(index), text) << "Label5(" << index << ")";
    // Back on the status tab, the properties hide.
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kStatusTab));
    EXPECT_FALSE(driver::ViewOf(Window())->Control(Label(2))->visible);
  }
  // Values chosen to hit each table. 5 gives "05" and 0x1A gives "1A". The magnetic 2 gives "JIS",
  // the contact 2 gives "外部ユニット" and the contactless 3 also gives "外部ユニット". The first and third
  // counters, 4321 and 98765, land on labels 12 and 13.
  static emu::PrinterSetup UnitsSetup() {
    emu::PrinterSetup setup;
    setup.firmwareVersion = "3.2";
    setup.configNumber = 5;
    setup.tableNumber = 0x1A;
    setup.magneticEncoder = 2;
    setup.contactIcEncoder = 2;
    setup.contactlessIcEncoder = 3;
    setup.laminator1 = true;
    setup.flipper = false;
    setup.counters = {4321, 1, 98765, 0};
    return setup;
  }
  const std::map<int, std::u16string> kExpected{
      {2, u"3.2"},    {3, u"05"},   {4, u"1A"},    {5, u"1.10"},          {6, u"1.20"},
      {7, u"1.30"},   {30, u"???"}, {31, u"???"},  {8, u"JIS"},           {9, u"外部ユニット"},
      {10, u"外部ユニット"},        {11, u"あり"}, {34, u"なし"},         {35, u"なし"},
      {12, u"4321"},  {13, u"98765"},
  };
  std::unique_ptr<emu::UsbPrinter> usb_;
  std::unique_ptr<emu::NetworkPrinter> net_;
};

TEST_F(PropertyTabFormTest, UsbPrinter) {
  std::string problem;
  usb_ = emu::UsbPrinter::Start({.setup = UnitsSetup()}, problem);
  ASSERT_TRUE(usb_) << problem;
  // The USB library flag is set before StartForm, so the form starts with a USB printer to find.
  state_.usbLibraryPresent = true;
  ASSERT_TRUE(StartForm(StartMode::kNormal));
  // Empty before the tab was ever shown: the form's placeholders are gone.
  for (const auto& [index, text] : Shown(Window())) EXPECT_EQ(text, u"") << index;
  // The same expectations serve both transports: the tab's texts must not depend on how the record
  // was read.
  ExpectTab(kExpected);
}

TEST_F(PropertyTabFormTest, NetworkPrinter) {
  std::string problem;
  net_ = test::StartSettingsPrinter({.setup = UnitsSetup()}, problem);
  ASSERT_TRUE(net_) << problem;
  state_.netLibraryPresent = true;
  // The extra predicate holds off the tab checks until the network emulator's log has an entry of
  // direction kOut, so the form has heard from the printer before the tab is read.
  ASSERT_TRUE(StartForm(StartMode::kNormal, LibraryNames::Installed(), [&] {
    const auto entries = net_->Log().Entries();
    return std::any_of(entries.begin(), entries.end(),
                       [](const emu::LogEntry& e) { return e.direction == emu::LogEntry::Direction::kOut; });
  }));
  ExpectTab(kExpected);
}

TEST_F(PropertyTabFormTest, NoPrinterShowsEveryValueEmpty) {
  std::string problem;
  // One adapter with the host on adapter 1 leaves the printer unreachable, so the form starts with
  // no printer.
  usb_ = emu::UsbPrinter::Start({.adapters = 1, .hostAdapter = 1}, problem);  // its adapter is not there
  ASSERT_TRUE(usb_) << problem;
  state_.usbLibraryPresent = true;
  ASSERT_TRUE(StartForm(StartMode::kNormal));
  // Every value label is expected empty, so ExpectTab checks the whole list and not just a few
  // labels.
  std::map<int, std::u16string> empty;
  for (const int index : property_tab::kValueLabels) empty[index] = u"";
  ExpectTab(empty);
}

}  // namespace
}  // namespace zk::statmon
