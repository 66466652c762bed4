// The platform's own words follow the user's language: the buttons of
// message boxes, property sheets and wizards, and the common dialogs'
// captions and buttons, in Japanese, simplified Chinese, or English for any
// other locale.
#include "platform/windows/colour_dialog.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/folder_browser.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/user_locale.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace system_words_test {

namespace driver = zk::windows::driver;

struct Expected {
  const char* locale;
  // A message box of MB_YESNOCANCEL without a caption.
  std::u16string error;
  std::vector<std::u16string> yesNoCancel;
  std::vector<std::u16string> abortRetryIgnore;
  // A wizard's Back, Next, Finish and Cancel; a sheet's OK, Cancel, Apply.
  std::vector<std::u16string> wizard;
  std::vector<std::u16string> sheet;
  // The captions of the open, save, colour and folder dialogs, and the
  // open and save dialogs' OK buttons.
  std::vector<std::u16string> captions;
  std::vector<std::u16string> fileButtons;
  // The open and save dialogs' label of the folder they show.
  std::vector<std::u16string> folderLabels;
};

const Expected kLanguages[] = {
    {"ja_JP.UTF-8",
     u"エラー",
     {u"はい", u"いいえ", u"キャンセル"},
     {u"中止(&A)", u"再試行(&R)", u"無視(&I)"},
     {u"< 戻る(&B)", u"次へ(&N) >", u"完了", u"キャンセル"},
     {u"OK", u"キャンセル", u"適用(&A)"},
     {u"開く", u"名前を付けて保存", u"色の設定", u"フォルダーの参照"},
     {u"開く(&O)", u"保存(&S)"},
     {u"ファイルの場所(&I):", u"保存する場所(&I):"}},
    {"zh_CN.UTF-8",
     u"错误",
     {u"是", u"否", u"取消"},
     {u"中止(&A)", u"重试(&R)", u"忽略(&I)"},
     {u"< 上一步(&B)", u"下一步(&N) >", u"完成", u"取消"},
     {u"确定", u"取消", u"应用(&A)"},
     {u"打开", u"另存为", u"颜色", u"浏览文件夹"},
     {u"打开(&O)", u"保存(&S)"},
     {u"查找范围(&I):", u"保存在(&I):"}},
    {"de_DE.UTF-8",
     u"Error",
     {u"Yes", u"No", u"Cancel"},
     {u"Abort", u"Retry", u"Ignore"},
     {u"< &Back", u"&Next >", u"Finish", u"Cancel"},
     {u"OK", u"Cancel", u"&Apply"},
     {u"Open", u"Save As", u"Color", u"Browse For Folder"},
     {u"Open", u"Save"},
     {u"Look in:", u"Save in:"}},
};

// The texts of the dialog's controls of these ids, in that order.
std::vector<std::u16string> Texts(const driver::DialogView& view, std::initializer_list<int> ids) {
  std::vector<std::u16string> texts;
  for (const int id : ids) texts.push_back(view.Text(id));
  return texts;
}

// Opens a dialog with `open` on a thread of its own, reads it with `read`
// and cancels it.
template <class Open, class Read>
void Look(Open open, Read read) {
  auto answer = std::async(std::launch::async, open);
  const auto shown = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(shown.size(), 1u);
  read(shown[0]);
  EXPECT_TRUE(driver::Press(shown[0].handle, IDCANCEL));
  answer.get();
}

INT_PTR QuietPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class SystemWordsTest : public zk::test::TempSysrootTest {};

TEST_F(SystemWordsTest, BoxesAndSheetsSpeakTheUsersLanguage) {
  DialogTemplate page;
  page.fontFace = u"Arial";
  page.cx = 200;
  page.cy = 100;
  for (const Expected& e : kLanguages) {
    SCOPED_TRACE(e.locale);
    const zk::test::UserLocale locale(e.locale);
    Look([] { return MessageBoxW(nullptr, u"Card jam", nullptr, MB_YESNOCANCEL); },
         [&](const driver::DialogView& box) {
           EXPECT_EQ(box.caption, e.error);
           EXPECT_EQ(Texts(box, {IDYES, IDNO, IDCANCEL}), e.yesNoCancel);
         });
    auto boxOfThree = std::async(std::launch::async, [] { return MessageBoxW(nullptr, u"Jam", u"ZK", MB_ABORTRETRYIGNORE); });
    const auto three = zk::test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(Texts(three[0], {IDABORT, IDRETRY, IDIGNORE}), e.abortRetryIgnore);
    EXPECT_TRUE(driver::Press(three[0].handle, IDIGNORE));
    EXPECT_EQ(boxOfThree.get(), IDIGNORE);
    for (const DWORD flags : {DWORD{PSH_WIZARD}, DWORD{0}}) {
      const PROPSHEETPAGEW sheetPage{sizeof(PROPSHEETPAGEW), 0, nullptr, &page, nullptr, &QuietPage, 0};
      const PROPSHEETHEADERW header{sizeof(PROPSHEETHEADERW), PSH_PROPSHEETPAGE | flags, nullptr, nullptr, u"Printer",
                                    1, 0, &sheetPage, nullptr};
      Look([&] { return PropertySheetW(&header); }, [&](const driver::DialogView& sheet) {
        if (flags == PSH_WIZARD) {
          EXPECT_EQ(Texts(sheet, {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL}), e.wizard);
        } else {
          EXPECT_EQ(Texts(sheet, {IDOK, IDCANCEL, ID_APPLY_NOW}), e.sheet);
        }
      });
    }
  }
}

TEST_F(SystemWordsTest, TheCommonDialogsSpeakTheUsersLanguage) {
  for (const Expected& e : kLanguages) {
    SCOPED_TRACE(e.locale);
    const zk::test::UserLocale locale(e.locale);
    std::vector<std::u16string> captions, fileButtons, folderLabels;
    for (const bool save : {false, true}) {
      std::array<WCHAR, 260> name{};
      OPENFILENAMEW request{sizeof(OPENFILENAMEW), nullptr, nullptr, nullptr, name.data(), 260, nullptr, 0, nullptr,
                            u"C:\\Data"};
      Look([&] { return save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request); },
           [&](const driver::DialogView& dialog) {
             captions.push_back(dialog.caption);
             fileButtons.push_back(dialog.Text(IDOK));
             folderLabels.push_back(dialog.Text(kFileFolderLabel));
           });
    }
    std::array<COLORREF, 16> custom{};
    CHOOSECOLORW colour{sizeof(CHOOSECOLORW), nullptr, nullptr, 0, custom.data(), 0, 0, nullptr, nullptr};
    Look([&] { return ChooseColorW(&colour); }, [&](const driver::DialogView& dialog) { captions.push_back(dialog.caption); });
    BROWSEINFOW browse{};
    Look([&] { return SHBrowseForFolderW(&browse); },
         [&](const driver::DialogView& dialog) { captions.push_back(dialog.caption); });
    EXPECT_EQ(captions, e.captions);
    EXPECT_EQ(fileButtons, e.fileButtons);
    EXPECT_EQ(folderLabels, e.folderLabels);
  }
}

}  // namespace system_words_test
