// The Setup page's orientation picture: the module's own icons, portrait
// (111) or landscape (112), following the radio buttons and a loaded file.
#include "driver/ui/page_controls.h"
#include "platform/sysroot/sysroot.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/ico_frame.h"
#include "platform/windows/images.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/window_info.h"
#include "tests/driver/ui/sheet_fixture.h"
#include "tests/support/ui_user.h"

#include <filesystem>

namespace orientation_icon_test {

using namespace zk;
using namespace zk::ui;
using zk::ui::test::SheetTest;
using zk::settings::test::kCardPrinter;
namespace driver = zk::windows::driver;

// Fixture that reaches the driver module's own resources through `module_`, so the expected icons
// come from the same module the page draws them from.
class OrientationIconTest : public SheetTest {
 protected:
  HINSTANCE Instance() const { return reinterpret_cast<HINSTANCE>(module_); }
  // The `Shown` comparisons rely on `LoadIconW` handing back the same shared handle each time the
  // same icon resource is loaded.
  HICON Icon(int id) const { return LoadIconW(Instance(), MAKEINTRESOURCEW(static_cast<WORD>(id))); }
  // The icon that the picture control currently shows; `kOrientationIcon` is looked up on the
  // given window, so pass the Setup page, not the sheet.
  static HICON Shown(HWND page) { return windows::ShownIcon(GetDlgItem(page, setup::kOrientationIcon)); }
};

TEST_F(OrientationIconTest, TheModuleKeepsBothIconsAtTheIconSize) {
  // Each icon must exist as raw resource bytes and decode, at frame 0, to a square of `kIconSize`;
  // the failing id is streamed into the message.
  for (const int id : {kPortraitIcon, kLandscapeIcon}) {
    const auto bytes = windows::ImageResourceBytes(Instance(), IMAGE_ICON, static_cast<WORD>(id));
    ASSERT_FALSE(bytes.empty()) << id;
    const auto picture = windows::DecodeIcon(bytes, 0);
    ASSERT_TRUE(picture.has_value()) << id;
    EXPECT_EQ(picture->width, windows::kIconSize);
    EXPECT_EQ(picture->height, windows::kIconSize);
  }
  // The two icons must also differ in pixels, not only in id, or a duplicated resource would still
  // pass the handle checks.
  EXPECT_NE(windows::IconPicture(Icon(kPortraitIcon))->rgba, windows::IconPicture(Icon(kLandscapeIcon))->rgba);
  EXPECT_TRUE(windows::ImageResourceBytes(Instance(), IMAGE_ICON, 113).empty());
}

TEST_F(OrientationIconTest, ThePictureFollowsTheStoredOrientationAndTheRadioButtons) {
  const struct {
    DWORD stored;
    int first;
  } cases[] = {{1, kPortraitIcon}, {2, kLandscapeIcon}};
  AddPrinter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    StoreSettings([&](settings::PrivateDevmode& dm) { dm.options.orientation = dm.job.orientation = c.stored; });
    const HWND sheet = OpenDocumentSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND setup = driver::ShownPage(sheet);
    // The picture must already match the stored value before any click.
    EXPECT_EQ(Shown(setup), Icon(c.first));
    // The sheet's picture shows it: the photo on the card is this blue.
    const auto picture = windows::RenderDialog(sheet);
    ASSERT_TRUE(picture.has_value());
    bool photo = false;
    // Scans the rendered sheet's RGB triples for that exact colour; stepping by 3 with `i + 2`
    // inside the buffer keeps the last read in range, and the loop stops at the first match.
    for (std::size_t i = 0; i + 2 < picture->rgb.size() && !photo; i += 3) {
      photo = picture->rgb[i] == 90 && picture->rgb[i + 1] == 140 && picture->rgb[i + 2] == 210;
    }
    EXPECT_TRUE(photo);
    // Each radio button swaps the icon at once, in both directions.
    ASSERT_TRUE(driver::Press(setup, setup::kLandscape));
    EXPECT_EQ(Shown(setup), Icon(kLandscapeIcon));
    ASSERT_TRUE(driver::Press(setup, setup::kPortrait));
    EXPECT_EQ(Shown(setup), Icon(kPortraitIcon));
    EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
  }
}

TEST_F(OrientationIconTest, ALoadedFileSetsThePicture) {
  std::filesystem::create_directories(*sysroot::HostPath(u"C:\\profiles"));
  AddPrinter();
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND setup = driver::ShownPage(sheet);
  // Builds a dialog answer that types the path into the file dialog's name field and confirms it.
  auto fileName = [](const char16_t* path) {
    return [=](const driver::DialogView& d) {
      EXPECT_TRUE(driver::Type(d.handle, kFileNameField, path));
      EXPECT_TRUE(driver::Press(d.handle, IDOK));
    };
  };
  // Presses a Setup button and answers each expected dialog by its caption; `AwaitIdle` waits
  // until the page has handled what the answers set off before the test reads it.
  auto click = [&](int button, std::vector<std::pair<std::u16string, zk::test::UiUser::Answer>> answers) {
    zk::test::UiUser user;
    for (auto& [caption, answer] : answers) user.Expect(caption, answer);
    ASSERT_TRUE(driver::Press(setup, button));
    ASSERT_TRUE(user.AnswerAll());
    ASSERT_TRUE(windows::AwaitIdle(setup));
  };
  // Save while portrait is chosen, then switch to landscape so the load has something to change.
  ASSERT_TRUE(driver::Press(setup, setup::kPortrait));
  click(setup::kSave, {{u"Save As", fileName(u"C:\\profiles\\upright.dat")}});
  ASSERT_TRUE(driver::Press(setup, setup::kLandscape));
  ASSERT_EQ(Shown(setup), Icon(kLandscapeIcon));
  // Loading asks twice: the Open dialog for the file, then a box captioned with the printer name,
  // answered Yes; only after that does the page take the file's portrait setting.
  click(setup::kLoad, {{u"Open", fileName(u"C:\\profiles\\upright.dat")},
                       {std::u16string(kCardPrinter), [](const driver::DialogView& d) {
                          EXPECT_TRUE(driver::Press(d.handle, IDYES));
                        }}});
  EXPECT_TRUE(Checked(setup, setup::kPortrait));
  EXPECT_EQ(Shown(setup), Icon(kPortraitIcon));
  EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
}

}  // namespace orientation_icon_test
