// The summary page's two columns, measured in a device context as the page
// draws them, over the product's package.
#include "platform/gdi/dc.h"
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/setup_app.h"
#include "tests/setup/wizard/wizard_fixture.h"

namespace zk::setup::testing {
namespace {

class SummaryTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    ASSERT_TRUE(support_.Load(kWizardPath));
    // Load must return exactly 1, and it reads the setup info for the OS code that support_
    // reports, so support_ has to load first.
    ASSERT_EQ(info_.Load(static_cast<std::uint32_t>(support_.GetOsCode()), u"ZKSetup.ini"), 1);
    TheApp().setupInfo = &info_;
    TheApp().supportLibrary = &support_;
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    DeleteDC(dc_);
    // The app's pointers are cleared before support_ and info_, which they point to, are destroyed
    // with the fixture.
    TheApp().setupInfo = nullptr;
    TheApp().supportLibrary = nullptr;
    WizardTest::TearDown();
  }
  // Width measures a label in dc_'s default font, so it only compares with Columns(dc_), which
  // measures in the same context; if the extent call fails, size stays zero and the width is 0.
  LONG Width(int id) const {
    const auto text = kJapaneseWizard.String(id);
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.data(), static_cast<INT>(text.size()), &size);
    return size.cx;
  }

  SetupSupportLibrary support_;
  SetupInfo info_{kWizardPath};
  HDC dc_ = nullptr;
};

TEST_F(SummaryTest, TheSecondColumnStartsAtTheWidestLabelItsRowsCanShow) {
  CIWzSheet sheet(nullptr);
  sheet.ModelRow = 0;
  sheet.PrinterName = u"Card Line";
  sheet.MonitorRow = 0;  // the TCP/IP monitor: no device driver
  sheet.MonitorName = std::u16string(info_.MonitorName(0, 0));
  // Without a device driver, the first column is as wide as the widest of labels 101, 102 and 106:
  // widths of 40, 55 and 48 would give 55.
  const LONG plain = std::max({Width(101), Width(102), Width(106)});
  EXPECT_EQ(sheet.check.Columns(dc_).cx, plain);
  // The USB monitor brings its device driver's label into the first column.
  ASSERT_EQ(info_.DeviceDriverCount(0, 1), 1);
  sheet.MonitorRow = 1;
  sheet.MonitorName = std::u16string(info_.MonitorName(0, 1));
  // Label 107 must be wider than the rest, or the check below could pass without the column having
  // grown.
  ASSERT_GT(Width(107), plain);
  EXPECT_EQ(sheet.check.Columns(dc_).cx, Width(107));
  EXPECT_GT(sheet.check.Columns(dc_).cy, 0);
}

TEST_F(SummaryTest, RowsNameTheChoicesAndTheNewPortsDeviceDriver) {
  CIWzSheet sheet(nullptr);
  sheet.ModelRow = 0;
  sheet.PrinterName = u"Card Line";
  sheet.ShareName = u"CARDS";
  sheet.MakeDefault = 1;
  sheet.MonitorRow = 1;
  sheet.MonitorName = std::u16string(info_.MonitorName(0, 1));
  const std::u16string model(info_.ModelName(0));
  const std::u16string driver(info_.DeviceDriverName(0, 1, 0));
  std::vector<std::pair<int, std::u16string>> rows;
  for (const auto& row : sheet.check.Rows()) rows.emplace_back(row.label, row.value);
  const std::vector<std::pair<int, std::u16string>> expected{
      {108, u""}, {101, model}, {102, u"Card Line"}, {103, u"CARDS"}, {104, u""}, {0, u""},
      {110, u""}, {106, sheet.MonitorName}, {107, driver}};
  EXPECT_EQ(rows, expected);
}

TEST_F(SummaryTest, AnExistingPortIsShownWithItsMonitor) {
  AddMonitorWithPort(u"FILE1:");
  CIWzSheet sheet(nullptr);
  sheet.ModelRow = 0;
  sheet.PrinterName = u"Card Line";
  sheet.PortName = u"FILE1:";
  std::vector<std::pair<int, std::u16string>> rows;
  for (const auto& row : sheet.check.Rows()) rows.emplace_back(row.label, row.value);
  const std::vector<std::pair<int, std::u16string>> expected{
      {108, u""}, {101, std::u16string(info_.ModelName(0))}, {102, u"Card Line"}, {0, u""},
      {109, u""}, {105, u"FILE1:"}, {106, kMonitorName}};
  EXPECT_EQ(rows, expected);
  // With an existing port, label 105 is measured in place of 107; label 106 stays among the
  // widths.
  EXPECT_EQ(sheet.check.Columns(dc_).cx, std::max({Width(101), Width(102), Width(105), Width(106)}));
}

}  // namespace
}  // namespace zk::setup::testing
