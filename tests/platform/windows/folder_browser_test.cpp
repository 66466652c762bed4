// The folder browser answered by the user: the folder the caller preselects
// when the browser starts, going down from the sysroot's drives, OK only for
// a folder that exists, and the path and name that come back; in every
// language its label and a long title show in full, in the language's face.
#include "platform/sysroot/sysroot.h"
#include "platform/windows/folder_browser.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/system_words.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/ui_user.h"
#include "tests/support/user_locale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace {

namespace driver = zk::windows::driver;
using zk::test::UiUser;

class FolderBrowserTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    for (const char16_t* folder : {u"C:\\Program Files\\ZK", u"C:\\Program Files\\Other", u"D:\\Cards"}) {
      const auto host = zk::sysroot::HostPath(folder);
      ASSERT_TRUE(host);
      std::filesystem::create_directories(*host);
    }
  }
};

struct Outcome {
  bool chosen = false;
  std::u16string path;
  std::u16string name;
};

// Selects the folder the caller gives, as an installer does.
int Preselect(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

std::future<Outcome> Ask(const char16_t* preselected) {
  return std::async(std::launch::async, [=] {
    WCHAR name[MAX_PATH] = u"unchanged";
    BROWSEINFOW request{nullptr, nullptr, name, u"Install to:", BIF_RETURNONLYFSDIRS,
                        preselected != nullptr ? &Preselect : nullptr, reinterpret_cast<LPARAM>(preselected), 0};
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&request);
    Outcome o;
    if (item == nullptr) return o;
    WCHAR path[MAX_PATH];
    o.chosen = SHGetPathFromIDListW(item, path) != FALSE;
    o.path = path;
    o.name = name;
    CoTaskMemFree(item);
    return o;
  });
}

TEST_F(FolderBrowserTest, TheUserGoesDownFromTheDrivesToAFolder) {
  UiUser user;
  auto outcome = Ask(nullptr);
  user.Expect(u"Browse For Folder", [](const driver::DialogView& d) {
    EXPECT_EQ(d.Text(kBrowseTitle), u"Install to:");
    EXPECT_EQ(d.Control(kFolderList)->state.items, (std::vector<std::u16string>{u"C:\\", u"D:\\"}));
    EXPECT_FALSE(d.Control(IDOK)->enabled);
    struct Step {
      int pick;
      std::u16string field;
      std::vector<std::u16string> list;
    };
    const Step steps[] = {
        {0, u"C:\\", {u"Program Files", u"Users", u"Windows"}},  // the sysroot has its Windows folder
        {0, u"C:\\Program Files", {u"Other", u"ZK"}},
        {1, u"C:\\Program Files\\ZK", {}},
    };
    for (const Step& step : steps) {
      EXPECT_TRUE(driver::Select(d.handle, kFolderList, step.pick));
      const auto now = driver::ViewOf(d.handle);
      EXPECT_EQ(now->Text(kFolderField), step.field);
      EXPECT_EQ(now->Control(kFolderList)->state.items, step.list);
      EXPECT_TRUE(now->Control(IDOK)->enabled);
    }
    EXPECT_TRUE(zk::windows::RenderDialog(d.handle).has_value());
    EXPECT_TRUE(driver::Press(d.handle, IDOK));
  });
  ASSERT_TRUE(user.AnswerAll());
  const Outcome o = outcome.get();
  EXPECT_TRUE(o.chosen);
  EXPECT_EQ(o.path, u"C:\\Program Files\\ZK");
  EXPECT_EQ(o.name, u"ZK");
}

TEST_F(FolderBrowserTest, OkOnlyForAFolderThatExists) {
  UiUser user;
  auto outcome = Ask(u"D:\\Cards\\");
  user.Expect(u"Browse For Folder", [](const driver::DialogView& d) {
    EXPECT_EQ(d.Text(kFolderField), u"D:\\Cards\\");  // preselected as the caller gave it
    EXPECT_TRUE(d.Control(IDOK)->enabled);
    for (const char16_t* typed : {u"D:\\Missing", u"Cards", u"Q:\\", u""}) {
      SCOPED_TRACE(zk::text::Narrow(typed));
      EXPECT_TRUE(driver::Type(d.handle, kFolderField, typed));
      EXPECT_FALSE(driver::Press(d.handle, IDOK));
    }
    EXPECT_TRUE(driver::Type(d.handle, kFolderField, u"c:/program files/"));
    EXPECT_TRUE(driver::Press(d.handle, IDOK));
  });
  ASSERT_TRUE(user.AnswerAll());
  const Outcome o = outcome.get();
  EXPECT_TRUE(o.chosen);
  EXPECT_EQ(o.path, u"c:\\program files");
  EXPECT_EQ(o.name, u"program files");
}

TEST_F(FolderBrowserTest, CancelChoosesNothing) {
  UiUser user;
  auto outcome = Ask(u"C:\\Program Files");
  user.Expect(u"Browse For Folder", [](const driver::DialogView& d) { EXPECT_TRUE(driver::Press(d.handle, IDCANCEL)); });
  ASSERT_TRUE(user.AnswerAll());
  EXPECT_FALSE(outcome.get().chosen);
  EXPECT_EQ(SHGetPathFromIDListW(nullptr, nullptr), FALSE);
}

// The label holds its word and a long path as the title runs down to the
// list at most, in the face of the user's language (a Japanese face would
// show the path's backslashes as yen signs to a Chinese or English user).
TEST_F(FolderBrowserTest, ItsLabelAndALongTitleShowInFullInEveryLanguage) {
  const std::u16string title =
      u"C:\\Program Files\\ZK Card Printer Suite\\Drivers\\Retransfer\\Model 710\\Setup\\Language Packs\\"
      u"Simplified Chinese\\Release";
  for (const auto& [locale, language] :
       {std::pair{"ja_JP.UTF-8", zk::system::Language::kJapanese}, std::pair{"zh_CN.UTF-8", zk::system::Language::kChinese},
        std::pair{"en_US.UTF-8", zk::system::Language::kEnglish}}) {
    SCOPED_TRACE(locale);
    const zk::test::UserLocale user(locale);
    auto outcome = std::async(std::launch::async, [&] {
      BROWSEINFOW request{nullptr, nullptr, nullptr, title.c_str(), BIF_RETURNONLYFSDIRS, nullptr, 0, 0};
      return SHBrowseForFolderW(&request);
    });
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    const HWND browser = open[0].handle;
    EXPECT_EQ(zk::windows::LayoutOf(browser)->fontFace, zk::windows::SystemWordsOf(language).boxFont);
    EXPECT_EQ(zk::windows::TextShowsInFull(browser, -1), true) << "the label";
    EXPECT_EQ(zk::windows::TextShowsInFull(browser, kBrowseTitle), true) << "the title";
    int titleBottom = 0, listTop = 0;
    for (const auto& shown : zk::windows::ShownControls(browser)) {
      if (shown.control.id == kFolderList) listTop = shown.box.top;
      if (shown.control.id != kBrowseTitle) continue;
      for (const auto& line : shown.lines) titleBottom = std::max(titleBottom, line.drawn.bottom);
    }
    EXPECT_GT(titleBottom, 0);
    EXPECT_LE(titleBottom, listTop);
    EXPECT_TRUE(driver::Press(browser, IDCANCEL));
    EXPECT_EQ(outcome.get(), nullptr);
  }
}

}  // namespace
