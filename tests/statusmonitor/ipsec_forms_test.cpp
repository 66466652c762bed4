// The IPsec set-up's windows used as the user uses them, against the
// emulated printer and the real converter: the kind chosen in IPsecForm,
// the file in IPsecSubForm, the password in IPsecPwdForm; the selection
// window's checks; a password window closed by its close box; the texts of
// a failure, with the window left open.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/windows/controls.h"
#include "platform/windows/ui_driver.h"
#include "statusmonitor/file_dialog.h"
#include "statusmonitor/ipsec_forms.h"
#include "tests/statusmonitor/ipsec_fixture.h"
#include "tests/support/ui_user.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
namespace b = printer::buffer;
using certconv::test::ToBytes;

// The caption of the message boxes the forms show.
constexpr std::u16string_view kFormsTitle = u"ZK-710ステータスモニタ";

// The forms run on their own thread while the test drives them. TearDown joins that thread before
// the printer is stopped by the base fixture.
class IpsecFormsTest : public IpsecTest {
 protected:
  void TearDown() override {
    if (ui_.joinable()) ui_.join();
    IpsecTest::TearDown();
  }
  // IPsecForm on a window thread of its own; the kept state once closed.
  std::future<IpsecStateKept> Open() {
    // The task is held by a shared pointer and its future is taken before the thread starts, so
    // the test can wait for the kept state once the form closes. The selection starts in the
    // sysroot's C:\keys folder.
    auto task = std::make_shared<std::packaged_task<IpsecStateKept()>>(
        [this] { return ShowIpsecForm(nullptr, {access_, state_, values_}, sysroot_.Path() / "c" / "keys"); });
    auto result = task->get_future();
    ui_ = std::thread([task] { (*task)(); });
    return result;
  }
  // The open dialog with this caption.
  std::optional<driver::DialogView> Await(std::u16string_view caption) {
    // Polls the open dialogs for up to 20 seconds. Only an enabled dialog counts, so a window
    // disabled behind a modal child is not matched. On timeout it returns nothing.
    std::optional<driver::DialogView> found;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!found && std::chrono::steady_clock::now() < end) {
      for (const auto& dialog : driver::OpenDialogs()) {
        if (dialog.caption == caption && dialog.enabled) found = dialog;
      }
      if (!found) std::this_thread::yield();
    }
    return found;
  }
  // Waits up to 20 seconds for the window to disappear, and returns false if it is still there.
  bool Gone(HWND dialog) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (driver::ViewOf(dialog)) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::yield();
    }
    return true;
  }
  // The selection window for `kind`, from IPsecForm.
  std::optional<driver::DialogView> Choose(const driver::DialogView& form, int kind) {
    // Picks the kind by its index in the list, presses the choose button, and waits for the
    // selection window.
    if (!driver::Select(form.handle, ipsec_form::kKind, kind)) return std::nullopt;
    if (!driver::Press(form.handle, ipsec_form::kChoose)) return std::nullopt;
    return Await(ipsec_sub_form::kCaption);
  }
  // A message box's answer that checks its text.
  static test::UiUser::Answer Says(std::u16string text, int button = IDOK) {
    // The answer checks the box's text and then presses the button, OK unless another is given.
    return [text = std::move(text), button](const driver::DialogView& box) {
      EXPECT_EQ(box.Text(kMessageBoxTextId), text);
      driver::Press(box.handle, button);
    };
  }

  std::thread ui_;
};

// Kind 1 opens the selection on printer.pfx rather than the a.key placed beside it. The compare
// ignores case. Enter in the password field finishes the download and closes the selection window
// but leaves IPsecForm open. On close, the kept state is the mode from before the download (1, 1),
// while the record now holds auth 2.
TEST_F(IpsecFormsTest, ACertificateChosenByKindFileAndPasswordLandsAndTheFormStaysForTheNext) {
  Start();
  MakeCertificate("printer");
  const std::u16string path = Place("printer.pfx", MakePkcs12("printer", "secret"));
  values_.record.ipsecEnabled = 1;
  values_.record.ipsecAuth = 1;
  auto closed = Open();
  auto form = Await(ipsec_form::kCaption);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Text(ipsec_form::kFrame), u"証明書の設定");
  EXPECT_EQ(form->Text(ipsec_form::kKindLabel), u"ダウンロード　ファイルの種類");
  EXPECT_EQ(form->Control(ipsec_form::kKind)->state.selection, 0);

  // The selection starts in the program's folder on the first file of the
  // kind's pattern.
  Place("a.key", ToBytes("not this"));
  auto sub = Choose(*form, 1);
  ASSERT_TRUE(sub);
  EXPECT_TRUE(text::EqualsNoCase(sub->Text(file_dialog::kBrowser.path), path))
      << text::Narrow(sub->Text(file_dialog::kBrowser.path));
  ASSERT_TRUE(driver::Press(sub->handle, file_dialog::kAccept));
  const auto password = Await(ipsec_pwd_form::kCaption);
  ASSERT_TRUE(password);
  EXPECT_EQ(password->Text(ipsec_pwd_form::kLabel), u"プリンタ用の証明書のパスワードを入力してください.");
  const auto* field = password->Control(ipsec_pwd_form::kPassword);
  ASSERT_NE(field, nullptr);
  EXPECT_NE(field->style & ES_PASSWORD, 0u);  // never shown
  ASSERT_TRUE(driver::Type(password->handle, ipsec_pwd_form::kPassword, u"secret"));
  ASSERT_TRUE(driver::Key(password->handle, VK_RETURN));
  ASSERT_TRUE(Gone(sub->handle));

  EXPECT_EQ(WrittenIds(), (std::vector<std::uint8_t>{b::kCertificate, b::kPrivateKey, b::kCertificatePassword,
                                                     b::kIpsecMode, b::kClock}));
  // Still open for the CA certificate.
  ASSERT_TRUE(driver::ViewOf(form->handle));
  ASSERT_TRUE(driver::Press(form->handle, ipsec_form::kClose));
  ASSERT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const IpsecStateKept kept = closed.get();
  EXPECT_EQ(kept.enabled, 1);
  EXPECT_EQ(kept.auth, 1);
  EXPECT_EQ(values_.record.ipsecAuth, 2);
}

// Each rejected input leaves the selection window open with one message box: whitespace only, a
// file that does not exist, a folder, and a wrong password. After the wrong password, the typed
// path is still in place.
TEST_F(IpsecFormsTest, TheSelectionWindowStaysWithItsTextForNoFileAMissingFileAndAFailure) {
  Start();
  MakeCertificate("printer");
  const std::u16string path = Place("printer.p12", MakePkcs12("printer", "secret"));
  auto closed = Open();
  auto form = Await(ipsec_form::kCaption);
  ASSERT_TRUE(form);
  auto sub = Choose(*form, 1);
  ASSERT_TRUE(sub);
  // Each try with the text typed, answered as the user reads it.
  const auto tryWith = [&](std::u16string_view typed, const std::function<void(test::UiUser&)>& expect) {
    test::UiUser user;
    expect(user);
    ASSERT_TRUE(driver::Type(sub->handle, file_dialog::kBrowser.path, typed));
    ASSERT_TRUE(driver::Press(sub->handle, file_dialog::kAccept));
    EXPECT_TRUE(user.AnswerAll());
  };
  const auto oneBox = [](std::u16string_view text) {
    return [text](test::UiUser& user) { user.Expect(std::u16string(kFormsTitle), Says(std::u16string(text))); };
  };
  tryWith(u"   ", oneBox(maintenance_tab::kNoFileGiven));
  tryWith(u"C:\\keys\\none.p12", oneBox(maintenance_tab::kFileMissing));
  tryWith(u"C:\\keys", oneBox(maintenance_tab::kFileMissing));
  tryWith(path, [](test::UiUser& user) {
    user.Expect(std::u16string(ipsec_pwd_form::kCaption),
                [](const driver::DialogView& dialog) {
                  driver::Type(dialog.handle, ipsec_pwd_form::kPassword, u"wrong");
                  driver::Press(dialog.handle, ipsec_pwd_form::kOk);
                })
        .Expect(std::u16string(kFormsTitle),
                Says(u"プリンタ用の証明書の鍵変換(DLL)に失敗しました。\r詳細：DLLで障害が発生しました。パラメータが不正です。"));
  });
  EXPECT_TRUE(Writes().empty());
  ASSERT_TRUE(driver::ViewOf(sub->handle));
  EXPECT_EQ(driver::ViewOf(sub->handle)->Text(file_dialog::kBrowser.path), path);

  // The password window's close box: nothing written, nothing said, the
  // selection window still there.
  ASSERT_TRUE(driver::Press(sub->handle, file_dialog::kAccept));
  const auto password = Await(ipsec_pwd_form::kCaption);
  ASSERT_TRUE(password);
  ASSERT_TRUE(driver::Type(password->handle, ipsec_pwd_form::kPassword, u"secret"));
  // Closing with WM_CLOSE instead of OK must behave like a cancelled question: nothing written and
  // no box. The selection window becomes enabled again, which `Await` requires.
  PostMessageW(password->handle, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Gone(password->handle));
  ASSERT_TRUE(Await(ipsec_sub_form::kCaption));
  EXPECT_TRUE(Writes().empty());

  ASSERT_TRUE(driver::Press(sub->handle, file_dialog::kCancel));
  ASSERT_TRUE(Gone(sub->handle));
  ASSERT_TRUE(driver::Press(form->handle, ipsec_form::kClose));
  ASSERT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

// With no printer, pressing the choose button shows the no-printer message and never opens the
// selection window.
TEST_F(IpsecFormsTest, WithoutAPrinterTheChoiceSaysSoAndOpensNothing) {
  Start();
  state_.printerCount = 0;
  auto closed = Open();
  auto form = Await(ipsec_form::kCaption);
  ASSERT_TRUE(form);
  {
    test::UiUser user;
    user.Expect(std::u16string(kFormsTitle), Says(u"プリンタが接続されていません。"));
    ASSERT_TRUE(driver::Press(form->handle, ipsec_form::kChoose));
    EXPECT_TRUE(user.AnswerAll());
  }
  PostMessageW(form->handle, WM_CLOSE, 0, 0);
  ASSERT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

// `IpsecChangesSince` reports against the state kept when the form opened. Equal values report
// nothing. A different enabled flag is reported along with auth. A change in auth alone leaves the
// enabled part empty. A cleared record against kept (1, 2) reports false and 0.
TEST(IpsecTabChangeTest, OnlyWhatDiffersFromTheKeptStateReachesTheTab) {
  SettingsRecord record;
  record.ipsecEnabled = 1;
  record.ipsecAuth = 2;
  EXPECT_EQ(IpsecChangesSince({1, 2}, record), IpsecTabChange{});
  EXPECT_EQ(IpsecChangesSince({0, 0}, record), (IpsecTabChange{true, 2}));
  EXPECT_EQ(IpsecChangesSince({1, 1}, record), (IpsecTabChange{std::nullopt, 2}));
  record = {};
  EXPECT_EQ(IpsecChangesSince({1, 2}, record), (IpsecTabChange{false, 0}));
}

}  // namespace
}  // namespace zk::statmon
