// Dialog 135 as the user meets it from the Print page: the extraction
// choices, the colours through the colour dialog, the overlay bitmaps and
// what OK and Cancel leave in the record.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "driver/ui/page_controls.h"
#include "driver/ui/uv_ink_dialog.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/fixed_field.h"
#include "platform/windows/colour_dialog.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "tests/driver/ui/sheet_fixture.h"
#include "tests/support/ui_user.h"

namespace zk::ui::test {
namespace {

using namespace uv_ink;
using settings::PrivateDevmode;

// The caption the dialog is found by, both when it opens and when it is checked to still be open
// after a refusal.
constexpr std::u16string_view kUvCaption = u"UV ink";
// The overlay bitmap path; AddUvPrinter writes a file for it under the sysroot's host folder.
constexpr char16_t kBitmap[] = u"C:\\cards\\logo.bmp";

// Each test builds a printer with AddUvPrinter, opens the dialog with Open, drives it through
// Click and the answer helpers, and reads the saved record from Finish.
class UvInkDialogTest : public SheetTest {
 protected:
  // A printer whose front prints YMCK+UV, its UV settings as `edit` makes them.
  void AddUvPrinter(const std::function<void(PrivateDevmode&)>& edit = {}) {
    // The path is mapped to the host, its folders made and a file starting "BM" written there, so
    // the dialog's file check finds a file at kBitmap.
    const auto host = *sysroot::HostPath(kBitmap);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "BM";
    AddPrinter([&](PrivateDevmode& dm) {
      // Both sides start at UV mode 16 and the front text colour at 0x123456, which the dialog
      // shows as R:86 G:52 B:18.
      dm.front.printMode = settings::kPrintModeColourBlackOverlay;
      dm.front.uvMode = dm.back.uvMode = 16;
      dm.front.uvTextColor = 0x123456;
      // The test's own edits run last, so they override these defaults.
      if (edit) edit(dm);
    });
  }
  HWND Open() {
    sheet_ = OpenDocumentSheet();
    // Null when the sheet did not open; otherwise the dialog opened from the Print page's UV ink
    // button and found by its caption.
    return sheet_ != nullptr ? OpenFromPrintPage(sheet_, print::kUvInk, kUvCaption) : nullptr;
  }
  // Ends the dialog and the sheet with OK; the record written.
  std::unique_ptr<PrivateDevmode> Finish(HWND dialog, int button = IDOK) {
    // The dialog ends with `button`, but the sheet always closes with OK, so a dialog Cancel shows
    // only in what the saved record holds.
    EndSubDialog(dialog, button);
    EXPECT_EQ(Close(sheet_, IDOK), CPSUI_OK);
    return Output();
  }

  // Presses a button of the dialog and answers what it opens, in order.
  static void Click(HWND dialog, int button, std::vector<std::pair<std::u16string, zk::test::UiUser::Answer>> answers) {
    // Captions are registered before the press that opens them; AnswerAll then handles each in
    // order, and waiting for idle lets the dialog finish reacting before the test reads it.
    zk::test::UiUser user;
    for (auto& [caption, answer] : answers) user.Expect(caption, answer);
    ASSERT_TRUE(driver::Press(dialog, button));
    ASSERT_TRUE(user.AnswerAll());
    ASSERT_TRUE(windows::AwaitIdle(dialog));
  }
  static std::pair<std::u16string, zk::test::UiUser::Answer> Says(std::u16string text) {
    // Message boxes carry the printer's name as caption; the answer checks their text and
    // dismisses them with OK.
    return {std::u16string(kCardPrinter), [=](const driver::DialogView& d) {
              EXPECT_EQ(d.Text(kMessageBoxTextId), text);
              EXPECT_TRUE(driver::Press(d.handle, IDOK));
            }};
  }
  static std::pair<std::u16string, zk::test::UiUser::Answer> PicksColour(int r, int g, int b) {
    // The colour dialog is filled one channel at a time and accepted.
    return {u"Color", [=](const driver::DialogView& d) {
              EXPECT_EQ(d.Text(kRedField), u"0");  // it always opens at black
              EXPECT_TRUE(driver::Type(d.handle, kRedField, FormatNumber(r)));
              EXPECT_TRUE(driver::Type(d.handle, kGreenField, FormatNumber(g)));
              EXPECT_TRUE(driver::Type(d.handle, kBlueField, FormatNumber(b)));
              EXPECT_TRUE(driver::Press(d.handle, IDOK));
            }};
  }
  static std::u16string FormatNumber(int n) {
    // The digits are ASCII, so widening each char to char16_t keeps them exact.
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
  static std::pair<std::u16string, zk::test::UiUser::Answer> Opens(const char16_t* path) {
    // The file dialog takes the path typed into its name field and is accepted.
    return {u"Open", [=](const driver::DialogView& d) {
              EXPECT_TRUE(driver::Type(d.handle, kFileNameField, path));
              EXPECT_TRUE(driver::Press(d.handle, IDOK));
            }};
  }
  // Fills the bitmap fields and presses "Add"; the messages expected.
  static void AddBitmap(HWND dialog, std::u16string_view name, std::u16string_view x, std::u16string_view y,
                        std::vector<std::pair<std::u16string, zk::test::UiUser::Answer>> answers = {}) {
    ASSERT_TRUE(driver::Type(dialog, kName, name));
    ASSERT_TRUE(driver::Type(dialog, kX, x));
    ASSERT_TRUE(driver::Type(dialog, kY, y));
    Click(dialog, kAdd, std::move(answers));
  }
  // Rows are counted from the list control's cells.
  static int Rows(HWND dialog) { return static_cast<int>(Control(dialog, kList).state.cells.size()); }

  HWND sheet_ = nullptr;
};

TEST_F(UvInkDialogTest, ModeSixteenOpensWithExtractionAloneAndTheFileGroupOff) {
  AddUvPrinter();
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // With mode 16 on both sides only extraction is checked, the text colour button is disabled and
  // its value field hidden.
  for (const SideControls* s : {&kFront, &kBack}) {
    EXPECT_TRUE(Checked(dialog, s->extraction));
    EXPECT_FALSE(Checked(dialog, s->pageSplit));
    EXPECT_FALSE(Checked(dialog, s->text));
    EXPECT_FALSE(Checked(dialog, s->file));
    EXPECT_FALSE(Enabled(dialog, s->textChoose));
    EXPECT_FALSE(Control(dialog, s->textValue).visible);
  }
  // 0x123456 read low byte first: 0x56 is red 86, 0x34 green 52, 0x12 blue 18.
  EXPECT_EQ(driver::ViewOf(dialog)->Text(kFront.textShown), u"R:86 G:52 B:18");
  // The whole bitmap group is disabled because no side uses files.
  for (int id : {kList, kName, kSelect, kX, kY, kSide, kAdd, kDelete, kDeleteAll}) EXPECT_FALSE(Enabled(dialog, id)) << id;
  EXPECT_EQ(driver::ViewOf(dialog)->Text(kX), u"0.00");
  EXPECT_EQ(Control(dialog, kList).state.columns,
            (std::vector<std::u16string>{u"", u"Name", u"File", u"X", u"Y", u"Side"}));
  EXPECT_EQ(Control(dialog, kFilmPanels).state.items, (std::vector<std::u16string>{u"Auto", u"1 Panel", u"2 Panels"}));
  const auto dm = Finish(dialog);
  // Closing without changes keeps the mode and colour as stored.
  EXPECT_EQ(dm->front.uvMode, 16);
  EXPECT_EQ(dm->front.uvTextColor, 0x123456u);
}

TEST_F(UvInkDialogTest, PageSplitOnOneSideKeepsTheFileGroupWhileTheOtherUsesFiles) {
  AddUvPrinter([](PrivateDevmode& dm) {
    // Front 17 opens with Text checked and back 18 with File checked, so the bitmap group starts
    // enabled.
    dm.front.uvMode = 17;
    dm.back.uvMode = 18;
  });
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Checked(dialog, kFront.text));
  EXPECT_TRUE(Checked(dialog, kBack.file));
  EXPECT_TRUE(Enabled(dialog, kAdd));
  EXPECT_FALSE(Enabled(dialog, kDelete));  // no rows
  // Checking page split on the front unchecks and disables its Text; the list stays enabled for
  // the back's files.
  ASSERT_TRUE(driver::Press(dialog, kFront.pageSplit));
  EXPECT_FALSE(Checked(dialog, kFront.text));
  EXPECT_FALSE(Enabled(dialog, kFront.text));
  EXPECT_TRUE(Enabled(dialog, kList));
  // Clearing the back's File leaves no side using files, so the list turns off.
  ASSERT_TRUE(driver::Press(dialog, kBack.file));
  EXPECT_FALSE(Enabled(dialog, kList));
  ASSERT_TRUE(driver::Press(dialog, kFront.extraction));
  EXPECT_TRUE(Enabled(dialog, kFront.file));
  ASSERT_TRUE(driver::Press(dialog, kFront.file));
  EXPECT_TRUE(Enabled(dialog, kList));
  const auto dm = Finish(dialog);
  // The front ends at 18, and the back at 16 once its File is cleared.
  EXPECT_EQ(dm->front.uvMode, 18);
  EXPECT_EQ(dm->back.uvMode, 16);
}

TEST_F(UvInkDialogTest, TextColoursComeFromTheColourDialogAndBlackOrWhiteIsRefused) {
  AddUvPrinter([](PrivateDevmode& dm) { dm.back.uvTextColor = 0xFFFFFF; });
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(driver::Press(dialog, kFront.text));
  Click(dialog, kFront.textChoose, {PicksColour(10, 20, 30)});
  EXPECT_EQ(driver::ViewOf(dialog)->Text(kFront.textShown), u"R:10 G:20 B:30");
  // The stored word is red + green × 256 + blue × 65536: 10 + 5120 + 1966080 = 1971210.
  EXPECT_EQ(driver::ViewOf(dialog)->Text(kFront.textValue), u"1971210");
  // Its swatch is painted in it.
  const auto layout = windows::LayoutOf(dialog);
  const auto picture = windows::RenderDialog(dialog);
  ASSERT_TRUE(layout && picture);
  const auto swatch = std::find_if(layout->items.begin(), layout->items.end(),
                                   [](const DialogItem& item) { return item.id == kFront.textSwatch; });
  ASSERT_NE(swatch, layout->items.end());
  const auto box = windows::ItemRect(*swatch);
  // The swatch's centre as a pixel offset: (row × width + column) × 3, three bytes per pixel in
  // red, green, blue order.
  const std::size_t at = (static_cast<std::size_t>((box.top + box.bottom) / 2) * picture->width +
                          static_cast<std::size_t>((box.left + box.right) / 2)) * 3;
  EXPECT_EQ((std::array<int, 3>{picture->rgb[at], picture->rgb[at + 1], picture->rgb[at + 2]}),
            (std::array<int, 3>{10, 20, 30}));
  // Red 255 for the no-print colour, later stored as 0x0000FF because red is the low byte.
  Click(dialog, kFront.noPrintChoose, {PicksColour(255, 0, 0)});
  // The back's white is refused once its Text is checked.
  ASSERT_TRUE(driver::Press(dialog, kBack.text));
  // With the back's Text checked, its stored white makes OK show a refusal instead of closing.
  Click(dialog, IDOK, {Says(u"The color you specified is invalid.\nPlease specify the color other than the black and white.")});
  ASSERT_EQ(AwaitDialog(kUvCaption), dialog);  // kept open
  // Black on the front, picked in the colour dialog: refused first.
  Click(dialog, kFront.textChoose, {PicksColour(0, 0, 0)});
  Click(dialog, IDOK, {Says(u"The color you specified is invalid.\nPlease specify the color other than the black and white.")});
  // Both Text boxes are unchecked again so that OK can succeed.
  ASSERT_TRUE(driver::Press(dialog, kFront.text));
  ASSERT_TRUE(driver::Press(dialog, kBack.text));
  // Unchecked, the same colours are stored without a word.
  const auto dm = Finish(dialog);
  EXPECT_EQ(dm->front.uvMode, 16);
  // With Text off, black and white are stored as they stand: front 0, back 0xFFFFFF.
  EXPECT_EQ(dm->front.uvTextColor, 0u);
  EXPECT_EQ(dm->back.uvTextColor, 0xFFFFFFu);
  EXPECT_EQ(dm->front.noPrintColor, 0x0000FFu);
}

TEST_F(UvInkDialogTest, BitmapsAreCheckedKeptInDotsAndStoredInListOrder) {
  // Front mode 18 enables the bitmap group from the start.
  AddUvPrinter([](PrivateDevmode& dm) { dm.front.uvMode = 18; });
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // Refusals first: no name, no file, X past the card.
  AddBitmap(dialog, u"", u"1", u"1", {Says(u"The name you specified is invalid, or already exists.")});
  AddBitmap(dialog, u"logo", u"1", u"1", {Says(u"The file you specified is invalid.")});
  Click(dialog, kSelect, {Opens(kBitmap)});
  EXPECT_EQ(driver::ViewOf(dialog)->Text(kFile), kBitmap);
  // 87.41 is just over the X limit the message names.
  AddBitmap(dialog, u"logo", u"87.41", u"1", {Says(u"Please enter a value between 0.00 and 87.4")});
  EXPECT_EQ(Rows(dialog), 0);
  // Y is bounded by the card's length too.
  AddBitmap(dialog, u"logo", u"10.00", u"60.00");
  ASSERT_EQ(Rows(dialog), 1);
  EXPECT_EQ(Control(dialog, kList).state.cells[0],
            (std::vector<std::u16string>{u"", u"logo", kBitmap, u"10.00", u"60.00", u"1"}));
  // The same name again is refused, the same file under another name is not.
  AddBitmap(dialog, u"logo", u"0", u"0", {Says(u"The name you specified is invalid, or already exists.")});
  // Side list index 1 gives side "2" in the next row.
  ASSERT_TRUE(driver::Select(dialog, kSide, 1));
  AddBitmap(dialog, u"logo2", u"87.40", u"0");
  ASSERT_EQ(Rows(dialog), 2);
  EXPECT_EQ(Control(dialog, kList).state.cells[1][5], u"2");
  const auto dm = Finish(dialog);
  const auto& first = dm->overlay.entries[0];
  EXPECT_EQ(first.overlayUsed, 1u);
  EXPECT_EQ(text::FieldText(first.overlayName), u"logo");
  EXPECT_EQ(text::FieldText(first.overlayFile), kBitmap);
  // Millimetres turn into dots consistent with 300 dots per inch, rounded: 10.00 × 300 / 25.4 =
  // 118.1 gives 118, 60.00 gives 708.7 and so 709, 87.40 gives 1032.3 and so 1032.
  EXPECT_EQ(first.overlayX, 118);
  EXPECT_EQ(first.overlayY, 709);
  EXPECT_EQ(first.overlaySide, 1);
  EXPECT_EQ(dm->overlay.entries[1].overlaySide, 2);
  EXPECT_EQ(dm->overlay.entries[1].overlayX, 1032);
  // Entries after the last row stay empty.
  EXPECT_TRUE(dm->overlay.entries[2] == settings::OverlayFileEntry{});
}

TEST_F(UvInkDialogTest, StoredBitmapsShowInMillimetresAndANinthCannotBeAdded) {
  AddUvPrinter([](PrivateDevmode& dm) {
    dm.back.uvMode = 19;
    dm.back.uvTextColor = 0x00FF00;
    // Eight entries named "a" to "h", all on side 2, with X 118 and Y equal to their index.
    for (std::size_t i = 0; i < 8; ++i) {
      auto& e = dm.overlay.entries[i];
      e.overlayUsed = 1;
      text::CopyToField(e.overlayName, std::u16string(1, static_cast<char16_t>(u'a' + i)));
      text::CopyToField(e.overlayFile, kBitmap);
      e.overlayX = 118;
      e.overlayY = static_cast<LONG>(i);
      e.overlaySide = 2;
    }
  });
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(Rows(dialog), 8);
  // 118 dots shown back in millimetres: 118 × 25.4 / 300 = 9.99.
  EXPECT_EQ(Control(dialog, kList).state.cells[0][3], u"9.99");
  // With eight rows Add is disabled; deleting one enables it again.
  EXPECT_FALSE(Enabled(dialog, kAdd));
  EXPECT_TRUE(Enabled(dialog, kDeleteAll));
  // Row 2 is "c"; once it is deleted the later rows move up.
  ASSERT_TRUE(driver::Select(dialog, kList, 2));
  ASSERT_TRUE(driver::Press(dialog, kDelete));
  EXPECT_EQ(Rows(dialog), 7);
  EXPECT_TRUE(Enabled(dialog, kAdd));
  const auto dm = Finish(dialog);
  // "d" moves from entry 3 to entry 2 keeping its Y of 3, and the freed last entry is unused.
  EXPECT_EQ(text::FieldText(dm->overlay.entries[2].overlayName), u"d");
  EXPECT_EQ(dm->overlay.entries[0].overlayX, 118);  // dots come back as they were
  EXPECT_EQ(dm->overlay.entries[2].overlayY, 3);
  EXPECT_EQ(dm->overlay.entries[7].overlayUsed, 0u);
  EXPECT_EQ(dm->back.uvMode, 19);
}

TEST_F(UvInkDialogTest, ValuesNoControlOffersComeBackUnchanged) {
  // Positions and panels outside their lists, a colour word with high bits.
  AddUvPrinter([](PrivateDevmode& dm) {
    dm.front.macAddressPosition = 7;
    dm.back.macAddressPosition = 2;
    dm.overlay.uvFilmPanels = 9;
    dm.front.noPrintColor = 0x80000001;
  });
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The front's 7 and the panels' 9 match no list entry and show no selection; the back's 2 is
  // offered at index 1.
  EXPECT_EQ(Control(dialog, kFront.mac).state.selection, -1);
  EXPECT_EQ(Control(dialog, kBack.mac).state.selection, 1);
  EXPECT_EQ(Control(dialog, kFilmPanels).state.selection, -1);
  const auto dm = Finish(dialog);
  // Values no control changed are written back as they were, including the high bit of the colour
  // word.
  EXPECT_EQ(dm->front.macAddressPosition, 7);
  EXPECT_EQ(dm->back.macAddressPosition, 2);
  EXPECT_EQ(dm->overlay.uvFilmPanels, 9u);
  EXPECT_EQ(dm->front.noPrintColor, 0x80000001u);
}

TEST_F(UvInkDialogTest, CancelLeavesTheRecordAsItWas) {
  AddUvPrinter([](PrivateDevmode& dm) { dm.front.uvMode = 18; });
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // Chooses a file, adds a row, then switches page split and the panel choice, all thrown away by
  // Cancel.
  Click(dialog, kSelect, {Opens(kBitmap)});
  AddBitmap(dialog, u"logo", u"1", u"1");
  ASSERT_TRUE(driver::Press(dialog, kFront.pageSplit));
  ASSERT_TRUE(driver::Select(dialog, kFilmPanels, 2));
  const auto dm = Finish(dialog, IDCANCEL);
  // Cancel keeps mode 18 and leaves no overlay entry.
  EXPECT_EQ(dm->front.uvMode, 18);
  EXPECT_EQ(dm->overlay.entries[0].overlayUsed, 0u);
}

}  // namespace
}  // namespace zk::ui::test
