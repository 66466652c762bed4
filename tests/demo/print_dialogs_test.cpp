// The driver's sub-dialogs in the sample application's print setup, end to
// end: what the user chooses in the UV-ink and printer-settings dialogs is
// what the emulated printer gets with the card.
#include <algorithm>
#include <filesystem>

#include "driver/ui/page_controls.h"
#include "driver/ui/printer_settings_dialog.h"
#include "driver/ui/uv_ink_dialog.h"
#include "platform/image/bitmap_headers.h"
#include "platform/windows/common_dialogs.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/request_messages.h"
#include "tests/demo/print_setup_fixture.h"
#include "tests/support/ui_user.h"

namespace zk::demo {
namespace {

namespace setting = printer::setting;
using namespace image;

// The same Windows path is mapped to a host file by HostPath for writing and typed into the Open
// box, so both name one file.
constexpr char16_t kBitmapPath[] = u"C:\\cards\\uv.bmp";
constexpr int kBitmapWidth = 100;
constexpr int kBitmapHeight = 50;

// A white 24-bit bitmap: every pixel of it goes into the overlay panel.
void WriteWhiteBitmap(const std::filesystem::path& file) {
  // Bitmap rows are padded to a multiple of four bytes. Here 100 pixels × 3 bytes = 300, and (300
  // + 3) / 4 × 4 = 300, so there is no padding. A width of 101 would give 303, padded to 304.
  const std::uint32_t rowBytes = (kBitmapWidth * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = rowBytes * kBitmapHeight;
  // fileSize counts both headers plus the padded rows. pixelOffset puts the pixels right after the
  // headers, with no colour table.
  const auto fileHeader = EncodeBitmapFileHeader({.signature = kBitmapSignature,
                                                  .fileSize = static_cast<std::uint32_t>(kBitmapHeadersBytes + pixels),
                                                  .pixelOffset = static_cast<std::uint32_t>(kBitmapHeadersBytes)});
  const auto infoHeader = EncodeBitmapInfoHeader({.headerSize = kBitmapInfoHeaderBytes, .width = kBitmapWidth,
                                                  .height = kBitmapHeight, .planes = 1, .bitsPerPixel = 24});
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(fileHeader.data()), fileHeader.size());
  out.write(reinterpret_cast<const char*>(infoHeader.data()), infoHeader.size());
  // 0xFF in every byte makes each pixel white, and fills the padding bytes too.
  const std::string white(pixels, '\xFF');
  out.write(white.data(), static_cast<std::streamsize>(white.size()));
}

class PrintDialogsTest : public PrintSetupTest {
 protected:
  // The owner is read before the press, because the dialog may be gone after it. Waiting for the
  // owner to go idle lets the dialog's result land before the next step.
  static void End(HWND dialog, int button) {
    const HWND owner = GetParent(dialog);
    ASSERT_TRUE(driver::Press(dialog, button));
    ASSERT_TRUE(windows::AwaitIdle(owner));
  }
  // The sheet's OK, then the card printed.
  void PrintWithSheetsChoices() {
    // OK ends the setup task. kChosen means settings_ now holds the choices that PrintChosen
    // prints.
    ASSERT_TRUE(driver::Press(sheet_, IDOK));
    ASSERT_EQ(outcome_.get(), cardapp::SetupOutcome::kChosen);
    PrintChosen();
    // The emulator's printed sides include this card only once its session has ended.
    ASSERT_TRUE(printer_->WaitUntilNoSession());
  }
  // The printer-setting items of the last job.
  std::vector<spool::PrinterSettingItem> SettingItems() const {
    // Reads stream_, the spool stream that PrintChosen kept. Settings records that fail to decode
    // add nothing, and items from several records are joined in stream order.
    std::vector<spool::PrinterSettingItem> items;
    EXPECT_FALSE(spool::ReadSpoolStream(stream_, [&](const spool::SpoolRecordView& record) {
      if (record.header.type != SpoolRecordType::REC_PRINTER_SETTINGS) return;
      if (const auto decoded = spool::DecodePrinterSettings(record.payload)) {
        items.insert(items.end(), decoded->begin(), decoded->end());
      }
    }));
    return items;
  }
  // The first item with the id wins. nullopt means the job carried no such item, which these tests
  // read as the setting being left to the printer.
  static std::optional<std::uint8_t> ItemValue(const std::vector<spool::PrinterSettingItem>& items, std::uint8_t id) {
    for (const auto& item : items) {
      if (item.itemNumber == id) return item.value;
    }
    return std::nullopt;
  }

};

TEST_F(PrintDialogsTest, AnOverlayFileChosenInTheUvDialogIsPrintedOnTheOverlayPanel) {
  Install();
  // The bitmap must exist before the UV dialog's Open box is asked for it.
  WriteWhiteBitmap(*sysroot::HostPath(kBitmapPath));
  // The first card as it comes: its overlay is its text only.
  ASSERT_NE(OpenPrintPage(), nullptr);
  // This first card, without the stamp, is the reference the second card's overlay is compared
  // against.
  PrintWithSheetsChoices();

  // The second with the bitmap added in the dialog.
  const HWND print = OpenPrintPage();
  ASSERT_NE(print, nullptr);
  const HWND dialog = OpenDialog(print, ui::print::kUvInk, u"UV ink");
  ASSERT_NE(dialog, nullptr);
  // The front's file entry is picked before Select, so the chosen file goes with the front side.
  ASSERT_TRUE(driver::Press(dialog, ui::uv_ink::kFront.file));
  {
    // Expect is registered before the press that raises the Open box, so the box is answered when
    // it appears. AnswerAll fails if the box never came.
    test::UiUser user;
    user.Expect(u"Open", [](const driver::DialogView& d) {
      EXPECT_TRUE(driver::Type(d.handle, kFileNameField, kBitmapPath));
      EXPECT_TRUE(driver::Press(d.handle, IDOK));
    });
    ASSERT_TRUE(driver::Press(dialog, ui::uv_ink::kSelect));
    ASSERT_TRUE(user.AnswerAll());
    ASSERT_TRUE(windows::AwaitIdle(dialog));
  }
  ASSERT_TRUE(driver::Type(dialog, ui::uv_ink::kName, u"stamp"));
  ASSERT_TRUE(driver::Type(dialog, ui::uv_ink::kX, u"10.00"));
  ASSERT_TRUE(driver::Type(dialog, ui::uv_ink::kY, u"5.00"));
  ASSERT_TRUE(driver::Press(dialog, ui::uv_ink::kAdd));
  // One row in the list shows that Add took the entry.
  ASSERT_EQ(driver::ViewOf(dialog)->Control(ui::uv_ink::kList)->state.cells.size(), 1u);
  End(dialog, IDOK);
  PrintWithSheetsChoices();

  // The dots the second card's front overlay has beyond the first's: the
  // bitmap, whole.
  std::vector<emu::PrintedSide> fronts;
  // Back sides are skipped, so fronts[0] is the plain card and fronts[1] is the stamped one.
  for (const auto& side : printer_->State().PrintedSides()) {
    if (!side.secondSide) fronts.push_back(side);
  }
  ASSERT_EQ(fronts.size(), 2u);
  const auto& plain = fronts[0].planes[net::kPlaneOverlay];
  const auto& stamped = fronts[1].planes[net::kPlaneOverlay];
  ASSERT_EQ(plain.size(), spool::kPlaneBytes);
  ASSERT_EQ(stamped.size(), spool::kPlaneBytes);
  // This is the bounding box of every byte that differs between the two overlays. Bytes run row by
  // row, one per dot, so i = 3 × kPlaneRowBytes + 7 is x 7, y 3.
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  for (std::size_t i = 0; i < stamped.size(); ++i) {
    if (stamped[i] == plain[i]) continue;
    const int x = static_cast<int>(i % spool::kPlaneRowBytes), y = static_cast<int>(i / spool::kPlaneRowBytes);
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // right stays -1 only when no byte differs.
  ASSERT_GE(right, 0) << "the overlay panels are the same";
  // A set matches the box whether the bitmap lands upright or turned a quarter: 100 × 50 and 50 ×
  // 100 both give {50, 100}.
  const std::set<int> extent{right - left + 1, bottom - top + 1};
  EXPECT_EQ(extent, (std::set<int>{kBitmapWidth, kBitmapHeight}));
}

TEST_F(PrintDialogsTest, APrinterSettingChosenInItsDialogReachesThePrinterAsItsItem) {
  Install();
  // This is the emulator's current front speed before any job, used to show that the first job
  // leaves it unchanged.
  const auto before = printer_->State().Setting(setting::kRetransferSpeedFront, emu::SettingSet::kCurrent);
  // Settings on, the re-transfer left to the printer: no item for it.
  HWND print = OpenPrintPage();
  ASSERT_NE(print, nullptr);
  HWND dialog =
      OpenDialog(print, ui::print::kPrinterSettingsEnabled, ui::print::kPrinterSettings, u"Printer settings");
  ASSERT_NE(dialog, nullptr);
  // The check's state carries over from earlier setups, so it is pressed only when that is needed
  // to turn it off.
  if (driver::ViewOf(dialog)->Control(ui::kRetransferCheck)->state.checked) {
    ASSERT_TRUE(driver::Press(dialog, ui::kRetransferCheck));
  }
  End(dialog, IDOK);
  PrintWithSheetsChoices();
  auto items = SettingItems();
  // With the re-transfer check off, none of the three items is in the job.
  EXPECT_FALSE(ItemValue(items, setting::kRetransferTemperature));
  EXPECT_FALSE(ItemValue(items, setting::kRetransferSpeedFront));
  EXPECT_FALSE(ItemValue(items, setting::kRetransferSpeedBack));
  EXPECT_EQ(printer_->State().Setting(setting::kRetransferSpeedFront, emu::SettingSet::kCurrent), before);

  // Front cell (5, 3), back column 10: items 77 and 78 are 12 − column.
  print = OpenPrintPage();
  ASSERT_NE(print, nullptr);
  dialog = OpenDialog(print, ui::print::kPrinterSettingsEnabled, ui::print::kPrinterSettings,
                      u"Printer settings");
  ASSERT_NE(dialog, nullptr);
  if (!driver::ViewOf(dialog)->Control(ui::kRetransferCheck)->state.checked) {
    ASSERT_TRUE(driver::Press(dialog, ui::kRetransferCheck));
  }
  // The back cell is pressed first. The desktop test shows that a front cell brings the back grid
  // to its own row, so the back keeps column 10 here.
  ASSERT_TRUE(driver::Press(dialog, ui::kBackRetransferGrid.CellId(0, 10)));
  ASSERT_TRUE(driver::Press(dialog, ui::kFrontRetransferGrid.CellId(5, 3)));
  End(dialog, IDOK);
  PrintWithSheetsChoices();
  items = SettingItems();
  // Front column 3 gives 12 − 3 = 9, and back column 10 gives 12 − 10 = 2.
  EXPECT_EQ(ItemValue(items, setting::kRetransferSpeedFront), 9);
  EXPECT_EQ(ItemValue(items, setting::kRetransferSpeedBack), 2);
  // The temperature item only has to be present. Its value comes from the row and is not checked.
  EXPECT_TRUE(ItemValue(items, setting::kRetransferTemperature));
  EXPECT_EQ(printer_->State().Setting(setting::kRetransferSpeedFront, emu::SettingSet::kCurrent),
            emu::Bytes{9});
  EXPECT_EQ(printer_->State().Setting(setting::kRetransferSpeedBack, emu::SettingSet::kCurrent),
            emu::Bytes{2});
  // Without this check, an emulator that already held 9 would let the check above pass without the
  // job doing anything.
  EXPECT_NE(before, emu::Bytes{9});
}

// Dialog 136 as a real window: the check box and a grid cell clicked on the
// display, OK pressed there, and the cell is in the settings chosen.
TEST_F(DesktopPrintSetupTest, AGridCellClickedOnTheDisplayIsStoredInTheSettings) {
  const HWND print = ShowPrintPage();
  ASSERT_NE(print, nullptr);
  const HWND dialog =
      OpenDialog(print, ui::print::kPrinterSettingsEnabled, ui::print::kPrinterSettings, u"Printer settings");
  ASSERT_NE(dialog, nullptr);
  // The dialog is found on the X server by its title. Clicks are given in that window's own
  // coordinates.
  const auto window = server_->FindWindow("Printer settings");
  ASSERT_TRUE(window) << "the dialog did not show on the display";
  const auto layout = windows::LayoutOf(dialog);
  ASSERT_TRUE(layout);
  // Clicks the centre of the item's rectangle from the dialog's layout. It returns false for an id
  // that is not in the layout.
  const auto clickItem = [&](int id) {
    const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                   [&](const DialogItem& i) { return i.id == id; });
    if (item == layout->items.end()) return false;
    const auto box = windows::ItemRect(*item);
    return server_->Click(*window, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  };
  // The check box is clicked only when it is off, since a click on a checked box would clear it.
  const bool wasChecked = IsDlgButtonChecked(dialog, ui::kRetransferCheck) == BST_CHECKED;
  if (!wasChecked) {
    ASSERT_TRUE(clickItem(ui::kRetransferCheck));
    ASSERT_TRUE(test::Await([&] { return IsDlgButtonChecked(dialog, ui::kRetransferCheck) == BST_CHECKED; }))
        << "the click did not reach the check box";
  }
  const int cell = ui::kFrontRetransferGrid.CellId(4, 2);
  ASSERT_TRUE(clickItem(cell));
  // Clicks travel through the X server and arrive later, so the state is polled rather than read
  // at once.
  ASSERT_TRUE(test::Await([&] { return IsDlgButtonChecked(dialog, cell) == BST_CHECKED; }))
      << "the click did not reach the cell";
  // Choosing a front cell in row 4 also checks the back grid's cell in row 4, column 12. That
  // column is the rtSpeedB expected below.
  EXPECT_EQ(IsDlgButtonChecked(dialog, ui::kBackRetransferGrid.CellId(4, 12)), BST_CHECKED);  // the row follows
  ASSERT_TRUE(clickItem(IDOK));
  // The dialog closing shows that OK ran. Waiting for the page to go idle lets the result land
  // before the sheet's OK.
  ASSERT_TRUE(test::Await([&] { return !IsWindow(dialog); })) << "OK on the display did not close the dialog";
  ASSERT_TRUE(windows::AwaitIdle(print));
  ASSERT_TRUE(driver::Press(sheet_, IDOK));
  ASSERT_EQ(outcome_.get(), cardapp::SetupOutcome::kChosen);

  settings::PrivateDevmode chosen;
  // The size check keeps the fixed-size span inside the devmode buffer before its private part is
  // decoded.
  ASSERT_GE(settings_.devmode.size(), settings::kPrivateDevmodeSize);
  settings::DecodePrivateDevmode(
      std::span<const std::uint8_t, settings::kPrivateDevmodeSize>(settings_.devmode.data(), settings::kPrivateDevmodeSize),
      chosen);
  // The devmode keeps grid positions, not item values. Row 4 gives rtTemp 4, front column 2 gives
  // rtSpeedA 2, and back column 12 gives rtSpeedB 12. The job's items are 12 − column.
  EXPECT_EQ(chosen.printerSettings.rtTemp, 4);
  EXPECT_EQ(chosen.printerSettings.rtSpeedA, 2);
  EXPECT_EQ(chosen.printerSettings.rtSpeedB, 12);
  EXPECT_EQ(chosen.printerSettings.printerSettingsEnabled, 1u);
}

}  // namespace
}  // namespace zk::demo
