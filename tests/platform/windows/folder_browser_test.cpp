// The folder browser answered by the user: the folder the caller preselects
// when the browser starts, going down from the sysroot's drives, OK only for
// a folder that exists, and the path and name that come back.
#include "platform/sysroot/sysroot.h"
#include "platform/windows/folder_browser.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/ui_user.h"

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
        {0, u"C:\\", {u"Program Files", u"Windows"}},  // the sysroot has its Windows folder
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

}  // namespace
