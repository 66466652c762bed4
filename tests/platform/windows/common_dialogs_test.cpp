// The common file dialogs answered by the user: a file that must exist, a
// file that would be replaced, Cancel, and a buffer too small for the path.
#include "platform/sysroot/sysroot.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/ui_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

namespace {

namespace driver = zk::windows::driver;
using zk::test::UiUser;

// Base SetUp comes first, so the sysroot exists before HostPath maps C:\Cards\front.png onto a
// host file. The file is created so that front exists and back does not.
class CommonDialogsTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    TempSysrootTest::SetUp();
    const auto host = zk::sysroot::HostPath(u"C:\\Cards\\front.png");
    ASSERT_TRUE(host);
    std::filesystem::create_directories(host->parent_path());
    std::ofstream(*host) << "png";
  }
};

// The return value, CommDlgExtendedError, and the buffer up to its first null.
struct Outcome {
  BOOL chosen;
  DWORD error;
  std::u16string path;
};

std::future<Outcome> Ask(bool save, DWORD flags, DWORD capacity, const char16_t* proposed = u"",
                         const char16_t* folder = nullptr) {
  // The filter literal's own terminator follows its final "\0", ending the list with two nulls.
  return std::async(std::launch::async, [=] {
    std::u16string buffer(capacity, u'\0');
    // Copies at most capacity - 1 characters, so the buffer always keeps a terminating null.
    std::u16string(proposed).copy(buffer.data(), capacity - 1);
    OPENFILENAMEW request{sizeof(OPENFILENAMEW), nullptr, nullptr, u"Pictures\0*.png\0", buffer.data(), capacity,
                          nullptr, flags, u"png", folder};
    const BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
    // The error is read right after the call, on the same thread that made it.
    return Outcome{chosen, CommDlgExtendedError(), std::u16string(buffer.c_str())};
  });
}

// An answer that types the name into the file name field, then presses OK.
auto TypeAndOpen(const char16_t* name) {
  return [=](const driver::DialogView& d) {
    EXPECT_TRUE(driver::Type(d.handle, kFileNameField, name));
    EXPECT_TRUE(driver::Press(d.handle, IDOK));
  };
}

auto Press(int id) {
  return [=](const driver::DialogView& d) { EXPECT_TRUE(driver::Press(d.handle, id)); };
}

TEST_F(CommonDialogsTest, OpenTakesOnlyAFileThatExists) {
  UiUser user;
  auto outcome = Ask(false, OFN_FILEMUSTEXIST, 260);
  // The missing file's message box is also captioned Open. The last name differs in case from the
  // file on disk and has no extension, yet it is found.
  user.Expect(u"Open", TypeAndOpen(u"C:\\Cards\\back"))
      .Expect(u"Open", Press(IDOK))  // the message box: not found
      .Expect(u"Open", TypeAndOpen(u"C:\\cards\\FRONT"));
  ASSERT_TRUE(user.AnswerAll());
  const Outcome o = outcome.get();
  EXPECT_EQ(o.chosen, TRUE);
  EXPECT_EQ(o.path, u"C:\\cards\\FRONT.png");  // as typed, with the default extension
}

TEST_F(CommonDialogsTest, WithAFolderItShowsItAndANameWithoutOneIsAFileThere) {
  struct Case {
    const char16_t* typed;
    const char16_t* path;
  };
  // A relative name joins the folder. A name with a drive, or one starting with a backslash, is
  // kept as typed.
  const Case cases[] = {
      {u"back", u"C:\\Cards\\back.png"},
      {u"sub\\back.png", u"C:\\Cards\\sub\\back.png"},
      {u"D:\\other.png", u"D:\\other.png"},
      {u"\\top.png", u"\\top.png"},
  };
  for (const Case& c : cases) {
    // A trace label made by narrowing each UTF-16 unit of the typed name.
    SCOPED_TRACE(std::string(c.typed, c.typed + std::u16string_view(c.typed).size()));
    UiUser user;
    auto outcome = Ask(true, 0, 260, u"", u"C:\\Cards");
    user.Expect(u"Save As", [&](const driver::DialogView& d) {
      EXPECT_EQ(d.Text(kFileFolderLabel), u"Save in:");
      EXPECT_EQ(d.Text(kFileFolderField), u"C:\\Cards");
      TypeAndOpen(c.typed)(d);
    });
    ASSERT_TRUE(user.AnswerAll());
    EXPECT_EQ(outcome.get().path, c.path);
  }
  // Open finds the file of a plain name in the folder.
  UiUser user;
  // A folder given with a trailing backslash yields the same path, without a doubled separator.
  auto outcome = Ask(false, OFN_FILEMUSTEXIST, 260, u"", u"C:\\Cards\\");
  user.Expect(u"Open", TypeAndOpen(u"front"));
  ASSERT_TRUE(user.AnswerAll());
  EXPECT_EQ(outcome.get().path, u"C:\\Cards\\front.png");
}

TEST_F(CommonDialogsTest, SaveAsksBeforeItReplacesAFile) {
  UiUser user;
  auto outcome = Ask(true, OFN_OVERWRITEPROMPT, 260, u"C:\\Cards\\front.png");
  // The proposed file exists, so OK asks first. No returns to the dialog, and Yes ends it with the
  // path.
  user.Expect(u"Save As", Press(IDOK))
      .Expect(u"Save As", Press(IDNO))  // keeps the dialog
      .Expect(u"Save As", Press(IDOK))
      .Expect(u"Save As", Press(IDYES));
  ASSERT_TRUE(user.AnswerAll());
  EXPECT_EQ(outcome.get().path, u"C:\\Cards\\front.png");
}

TEST_F(CommonDialogsTest, CancelAndATooSmallBufferGiveNothing) {
  struct Case {
    DWORD capacity;
    std::function<void(const driver::DialogView&)> answer;
    DWORD error;
  };
  // "C:\Cards\front.png" is 18 characters and does not fit in 10. Both cases return FALSE with an
  // empty path, but only the small buffer sets an error.
  const Case cases[] = {{260, Press(IDCANCEL), 0},
                        {10, TypeAndOpen(u"C:\\Cards\\front.png"), FNERR_BUFFERTOOSMALL}};
  for (const Case& c : cases) {
    UiUser user;
    auto outcome = Ask(false, 0, c.capacity);
    user.Expect(u"Open", c.answer);
    ASSERT_TRUE(user.AnswerAll());
    const Outcome o = outcome.get();
    EXPECT_EQ(o.chosen, FALSE);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.path, u"");
  }
}

}  // namespace
