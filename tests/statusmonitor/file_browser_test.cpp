// The file browser over the sysroot's drives, in its modal window, as the
// user works it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/text/utf.h"
#include "platform/windows/content_rows.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "statusmonitor/file_dialog.h"
#include "statusmonitor/message_box.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/ui_user.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
namespace fd = file_dialog;

TEST(FileBrowserRules, TheFolderListSlidesByTheScrollValue) {
  EXPECT_EQ(FolderPlaceAt(2580, 0), (FolderPlace{0, 2580}));
  EXPECT_EQ(FolderPlaceAt(2580, 3), (FolderPlace{-450, 3030}));
  EXPECT_EQ(FolderPlaceAt(2100, 10), (FolderPlace{-1500, 3600}));
  EXPECT_EQ(FolderPlaceAt(2100, 11), (FolderPlace{-1500, 3600}));
}

TEST(FileBrowserRules, ThePathJoinsFolderAndFileWithOneBackslash) {
  EXPECT_EQ(BrowserPathText(u"C:\\", u"A.PRF"), u"C:\\A.PRF");
  EXPECT_EQ(BrowserPathText(u"C:\\fw", u"A.PRF"), u"C:\\fw\\A.PRF");
  EXPECT_EQ(BrowserPathText(u"C:\\fw", u""), u"C:\\fw\\");
  EXPECT_EQ(DriveFolder(u"c: [DATA]"), u"c: ");
  EXPECT_EQ(DriveFolder(u"c:"), u"c:\\");
}

class FileBrowserTest : public test::TempSysrootTest {
 protected:
  std::filesystem::path Host(const std::string& relative) { return sysroot_.Path() / relative; }
  void Touch(const std::string& relative) {
    std::filesystem::create_directories(Host(relative).parent_path());
    std::ofstream(Host(relative)) << "x";
  }
  // The window on a thread of its own, as a modal window runs.
  void Open(FileChoice choice) {
    choice_ = std::move(choice);
    result_ = std::async(std::launch::async, [this] { return ChooseFile(nullptr, choice_); });
  }
  // The window once it is up and takes input (a bound for a broken test,
  // not a delay: a loaded machine may take its time to show it).
  std::optional<driver::DialogView> Window() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      for (const auto& dialog : driver::OpenDialogs()) {
        if (dialog.caption == choice_.caption && dialog.enabled) return dialog;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }
  std::u16string PathText() { return Window()->Text(fd::kBrowser.path); }
  // The folder list's frame, a window of its own on the host.
  HWND Frame() { return GetDlgItem(Window()->handle, fd::kBrowser.folderFrame); }
  // The control as the user sees it, the folder list in its frame.
  driver::ControlView Control(int id) {
    return id == fd::kBrowser.folders ? *driver::ViewOf(Frame())->Control(id) : *Window()->Control(id);
  }
  std::vector<std::u16string> Items(int id) { return Control(id).state.items; }

  FileChoice choice_;
  std::future<std::optional<std::u16string>> result_;
};

TEST_F(FileBrowserTest, StartsInTheFolderWithTheFilesOfThePatternAndBuildsThePath) {
  Touch("c/zk/B.PRF");
  Touch("c/zk/a.hdf");
  Touch("c/zk/readme.txt");
  Touch("c/zk/sub/C.PRF");
  std::filesystem::create_directories(Host("d"));
  Open({u"選択", u"*.PRF;*.HDF", 2580, u"設定", u"キャンセル", u"C:\\zk", {}});
  ASSERT_TRUE(Window());
  EXPECT_EQ(Items(fd::kBrowser.drives), (std::vector<std::u16string>{u"c:", u"d:"}));
  EXPECT_EQ(Window()->Control(fd::kBrowser.drives)->state.selection, 0);
  EXPECT_EQ(Items(fd::kBrowser.folders), (std::vector<std::u16string>{u"C:\\", u"  zk", u"    sub"}));
  EXPECT_EQ(Control(fd::kBrowser.folders).state.selection, 1);
  EXPECT_EQ(Items(fd::kBrowser.files), (std::vector<std::u16string>{u"a.hdf", u"B.PRF"}));
  EXPECT_EQ(PathText(), u"C:\\zk\\a.hdf");
  EXPECT_EQ(Window()->Control(fd::kBrowser.scroll)->state.rangeMax, file_browser::kScrollMax);

  // A file clicked; a subfolder opened (its only file selected); the root.
  ASSERT_TRUE(driver::Select(Window()->handle, fd::kBrowser.files, 1));
  EXPECT_EQ(PathText(), u"C:\\zk\\B.PRF");
  ASSERT_TRUE(driver::Select(Frame(), fd::kBrowser.folders, 2));
  EXPECT_EQ(PathText(), u"C:\\zk\\sub\\C.PRF");
  ASSERT_TRUE(driver::Select(Frame(), fd::kBrowser.folders, 0));
  EXPECT_EQ(Items(fd::kBrowser.files), std::vector<std::u16string>{});
  EXPECT_EQ(PathText(), u"C:\\");  // the root keeps its one backslash

  // Another drive; the path typed over; accepted trimmed.
  ASSERT_TRUE(driver::Select(Window()->handle, fd::kBrowser.drives, 1));
  EXPECT_EQ(PathText(), u"D:\\");
  ASSERT_TRUE(driver::Type(Window()->handle, fd::kBrowser.path, u"  C:\\zk\\B.PRF "));
  ASSERT_TRUE(driver::Press(Window()->handle, fd::kAccept));
  EXPECT_EQ(result_.get(), std::optional<std::u16string>(u"C:\\zk\\B.PRF"));
}

TEST_F(FileBrowserTest, AStartFolderOffTheDrivesOrGoneStartsAtTheFirstDrivesRoot) {
  Touch("c/A.PRF");
  std::filesystem::create_directories(Host("d"));
  for (const std::u16string start : {u"\\\\server\\share", u"D:\\gone"}) {
    SCOPED_TRACE(text::Narrow(start));
    Open({u"選択", u"*.PRF", 2580, u"設定", u"キャンセル", start, {}});
    ASSERT_TRUE(Window());
    EXPECT_EQ(Items(fd::kBrowser.drives), (std::vector<std::u16string>{u"c:", u"d:"}));
    EXPECT_EQ(Window()->Control(fd::kBrowser.drives)->state.selection, 0);
    EXPECT_EQ(Items(fd::kBrowser.folders).front(), u"C:\\");
    EXPECT_EQ(Control(fd::kBrowser.folders).state.selection, 0);
    EXPECT_EQ(PathText(), u"C:\\A.PRF");
    ASSERT_TRUE(driver::Press(Window()->handle, fd::kCancel));
    EXPECT_EQ(result_.get(), std::nullopt);
  }
}

TEST_F(FileBrowserTest, ADriveWithoutMediumSaysSoAndKeepsTheFolder) {
  Touch("c/zk/A.PRF");
  std::filesystem::create_directories(Host("e"));
  Open({u"選択", u"*.PRF", 2580, u"設定", u"キャンセル", u"C:\\zk", {}});
  ASSERT_TRUE(Window());
  std::filesystem::remove(Host("e"));
  test::UiUser user;
  user.Expect(MessageTitle(), [](const driver::DialogView& box) {
    EXPECT_EQ(box.Text(kMessageBoxTextId), file_browser::kDeviceNotReady);
    driver::Press(box.handle, IDOK);
  });
  ASSERT_TRUE(driver::Select(Window()->handle, fd::kBrowser.drives, 1));
  ASSERT_TRUE(user.AnswerAll());
  // The window reads the drives again once the box is answered.
  ASSERT_TRUE(windows::AwaitIdle(Window()->handle));
  EXPECT_EQ(Items(fd::kBrowser.drives), std::vector<std::u16string>{u"c:"});  // read again
  EXPECT_EQ(Window()->Control(fd::kBrowser.drives)->state.selection, 0);
  EXPECT_EQ(PathText(), u"C:\\zk\\A.PRF");
  ASSERT_TRUE(driver::Press(Window()->handle, fd::kCancel));
  EXPECT_EQ(result_.get(), std::nullopt);
}

TEST_F(FileBrowserTest, TheScrollBarSlidesTheFolderListAndTheAcceptCheckMayKeepTheWindow) {
  Touch("c/A.PRF");
  int tries = 0;
  Open({u"選択", u"*.PRF", 2100, u"書込", u"キャンセル", u"C:\\", [&](HWND, const std::u16string& path) {
          EXPECT_EQ(path, u"C:\\A.PRF");
          return ++tries == 2;
        }});
  ASSERT_TRUE(Window());
  ASSERT_TRUE(driver::ScrollBy(Window()->handle, fd::kBrowser.scroll, SB_LINERIGHT));
  ASSERT_TRUE(driver::Slide(Window()->handle, fd::kBrowser.scroll, 4));
  EXPECT_EQ(Window()->Control(fd::kBrowser.scroll)->state.position, 4);
  ASSERT_TRUE(driver::Slide(Window()->handle, fd::kBrowser.scroll, 12));
  EXPECT_EQ(Window()->Control(fd::kBrowser.scroll)->state.position, 10);
  ASSERT_TRUE(driver::Press(Window()->handle, fd::kAccept));
  EXPECT_EQ(tries, 1);
  EXPECT_TRUE(Window());  // still open
  ASSERT_TRUE(driver::Press(Window()->handle, fd::kAccept));
  EXPECT_EQ(result_.get(), std::optional<std::u16string>(u"C:\\A.PRF"));
}

TEST_F(FileBrowserTest, TheSlidFolderListShowsAndIsPickedOnlyInsideItsFrame) {
  using test::PixelAt;
  Touch("c/zk/sub/A.PRF");
  Touch("c/zk/other/B.PRF");
  Open({u"選択", u"*.PRF", 2580, u"設定", u"キャンセル", u"C:\\zk", {}});
  ASSERT_TRUE(Window());
  const HWND window = Window()->handle;
  const auto unslid = windows::RenderDialog(window);
  ASSERT_TRUE(unslid);
  ASSERT_TRUE(driver::Slide(window, fd::kBrowser.scroll, file_browser::kScrollMax));
  // 150 twips a step: 10 pixels left, as much wider.
  const HWND folders = GetDlgItem(Frame(), fd::kBrowser.folders);
  const auto item = windows::ItemOf(folders);
  ASSERT_TRUE(item && item->placed);
  EXPECT_EQ(item->placed->x, -100);
  EXPECT_EQ(item->placed->cx, 2580 / 15 + 100);
  const auto slid = windows::RenderDialog(window);
  ASSERT_TRUE(slid);
  const auto frame = windows::PartClip(window, Frame());
  ASSERT_LT(frame.left, frame.right);
  // Left of the frame the window is as it was, though the list now starts
  // 100 pixels further left; inside, the list's left border is gone.
  for (int x = 0; x < frame.left; ++x) {
    for (int y = frame.top; y < frame.bottom; ++y) {
      ASSERT_EQ(PixelAt(*slid, x, y), PixelAt(*unslid, x, y)) << x << "," << y;
    }
  }
  EXPECT_NE(PixelAt(*unslid, frame.left, frame.bottom - 3), windows::palette::kWhite);
  EXPECT_EQ(PixelAt(*slid, frame.left, frame.bottom - 3), windows::palette::kWhite);

  // A point of the frame picks the row under it; the rows are "C:\", "  zk",
  // then the subfolders in name order.
  const auto origin = windows::ShownParts(window).back().second;
  const int y = windows::ItemRect(*item, origin).top + windows::kListTop + 3 * windows::kListRow + 2;
  ASSERT_TRUE(frame.Contains(frame.left + 4, y));
  ASSERT_FALSE(frame.Contains(windows::ItemRect(*item, origin).left + 4, y));
  const int row = windows::ListRowAt(*item, y, origin);
  ASSERT_EQ(row, 3);
  ASSERT_TRUE(driver::Select(Frame(), fd::kBrowser.folders, row));
  EXPECT_EQ(PathText(), u"C:\\zk\\sub\\A.PRF");
  ASSERT_TRUE(driver::Press(window, fd::kCancel));
  EXPECT_EQ(result_.get(), std::nullopt);
}

TEST_F(FileBrowserTest, TabReachesTheFolderListInItsFrameAndTheArrowsMoveIt) {
  Touch("c/zk/sub/A.PRF");
  Touch("c/zk/B.PRF");
  Open({u"選択", u"*.PRF", 2580, u"設定", u"キャンセル", u"C:\\zk", {}});
  ASSERT_TRUE(Window());
  const HWND window = Window()->handle;
  ASSERT_TRUE(driver::Select(window, fd::kBrowser.drives, 0));
  // The frame is made after the window's own controls, so it comes last:
  // the files, the path, the two buttons, then the folder list.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(Control(fd::kBrowser.folders).state.focused) << i;
    ASSERT_TRUE(driver::Key(window, VK_TAB));
  }
  EXPECT_TRUE(Control(fd::kBrowser.folders).state.focused);
  EXPECT_EQ(Control(fd::kBrowser.folders).state.selection, 1);
  ASSERT_TRUE(driver::Key(window, VK_DOWN));
  EXPECT_EQ(Control(fd::kBrowser.folders).state.selection, 2);
  EXPECT_EQ(PathText(), u"C:\\zk\\sub\\A.PRF");
  ASSERT_TRUE(driver::Key(window, VK_UP));
  EXPECT_EQ(PathText(), u"C:\\zk\\B.PRF");
  // Shift+Tab leaves it for the window's own controls; Tab comes back.
  ASSERT_TRUE(driver::Key(window, VK_TAB, true));
  EXPECT_FALSE(Control(fd::kBrowser.folders).state.focused);
  ASSERT_TRUE(driver::Key(window, VK_TAB));
  EXPECT_TRUE(Control(fd::kBrowser.folders).state.focused);
  // Escape is still the window's.
  ASSERT_TRUE(driver::Key(window, VK_ESCAPE));
  EXPECT_EQ(result_.get(), std::nullopt);
}

}  // namespace
}  // namespace zk::statmon
