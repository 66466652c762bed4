// Access keys: "&" marks the letter of a control's text that Alt reaches,
// and is not drawn ("&&" is one "&", SS_NOPREFIX shows every "&"). Alt with
// the letter presses a push button, checks and focuses a check box or a
// radio button, and moves from a label to the field after it; a disabled
// button, a mark of "&&" and a static without prefixes take no key.
#include "platform/windows/access_keys.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using zk::test::FocusedId;

namespace driver = zk::windows::driver;
using zk::test::Command;
using zk::test::ModalDialog;

TEST(AccessKeyTest, TheMarkedLetterAndTheTextAsDrawn) {
  const struct {
    std::u16string_view text;
    std::optional<char16_t> key;
    std::u16string_view drawn;
    std::optional<std::size_t> mark;  // where the marked character is drawn
  } cases[] = {
      {u"&Save", u'S', u"Save", 0},
      {u"次へ(&N) >", u'N', u"次へ(N) >", 3},
      {u"< 戻る(&b)", u'B', u"< 戻る(b)", 5},
      {u"Page &2", u'2', u"Page 2", 5},
      {u"R&&D", std::nullopt, u"R&D", std::nullopt},
      {u"R&&&D", u'D', u"R&D", 2},
      {u"Print", std::nullopt, u"Print", std::nullopt},
      {u"End&", std::nullopt, u"End", std::nullopt},
      {u"&é", std::nullopt, u"é", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zk::windows::AccessKeyOf(c.text), c.key);
    EXPECT_EQ(zk::windows::WithoutAccessMark(c.text), c.drawn);
    EXPECT_EQ(zk::windows::AccessMarkAt(c.text), c.mark);
  }
}

constexpr int kNameLabel = 10, kName = 11, kBack = 12, kEco = 13, kFast = 14, kSave = 15, kSkip = 16, kRnD = 17,
              kPlain = 18, kNote = 19, kQualityLabel = 20;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Card";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 220;
  form.cy = 120;
  form.items = {
      {ControlClass::kStatic, kNameLabel, u"&Name:", 0, 6, 8, 40, 10},
      {ControlClass::kEdit, kName, u"Aoi", WS_TABSTOP, 50, 6, 100, 12},
      {ControlClass::kButton, kBack, u"&Back side too", BS_AUTOCHECKBOX | WS_TABSTOP, 50, 22, 100, 10},
      {ControlClass::kStatic, kQualityLabel, u"&Quality:", 0, 6, 34, 40, 10},
      {ControlClass::kButton, kEco, u"&Eco", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 50, 34, 60, 10},
      {ControlClass::kButton, kFast, u"&Fast", BS_AUTORADIOBUTTON, 50, 46, 60, 10},
      {ControlClass::kStatic, kRnD, u"R&&D", WS_GROUP, 6, 60, 40, 10},
      {ControlClass::kStatic, kPlain, u"&Plain", SS_NOPREFIX, 6, 72, 40, 10},
      {ControlClass::kEdit, kNote, u"", WS_TABSTOP, 50, 60, 100, 12},
      {ControlClass::kButton, kSave, u"&Save", BS_PUSHBUTTON | WS_TABSTOP, 6, 100, 46, 14},
      {ControlClass::kButton, kSkip, u"S&kip", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 58, 100, 46, 14},
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 100, 46, 14},
      {ControlClass::kButton, IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 162, 100, 46, 14},
  };
  return form;
}

// The presses among the commands heard (the fields' focus notes left out).
std::vector<Command> Presses(const std::vector<Command>& heard) {
  std::vector<Command> presses;
  for (const Command& command : heard) {
    if (command.second == BN_CLICKED) presses.push_back(command);
  }
  return presses;
}

class AccessKeyDialogTest : public zk::test::TempSysrootTest {};

TEST_F(AccessKeyDialogTest, AltWithALetterReachesTheControlItMarks) {
  ModalDialog dialog(Form(), [](HWND d) { SetFocus(GetDlgItem(d, IDOK)); });
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  const auto checked = [&](int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; };
  const struct {
    const char* what;
    WPARAM key;
    int focused;
    std::vector<Command> heard;
  } steps[] = {
      {"a label: the field after it, its text selected", 'N', kName, {}},
      {"a check box: checked and focused", 'B', kBack, {{kBack, BN_CLICKED}}},
      {"a radio button: chosen and focused", 'F', kFast, {{kFast, BN_CLICKED}}},
      {"a push button: pressed, the focus stays", 'S', kFast, {{kSave, BN_CLICKED}}},
      {"a disabled button: nothing", 'K', kFast, {}},
      {"\"&&\" marks no key", 'D', kFast, {}},
      {"a static without prefixes marks no key", 'P', kFast, {}},
      {"a letter nothing marks", 'Z', kFast, {}},
      {"a label again", 'N', kName, {}},
      {"a label before a radio group: its checked button, as Tab lands", 'Q', kFast, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(driver::Key(d, step.key, false, false, true));
    EXPECT_EQ(FocusedId(d), step.focused);
    EXPECT_EQ(Presses(dialog.TakeCommands()), step.heard);
  }
  EXPECT_TRUE(checked(kBack));
  EXPECT_TRUE(checked(kFast));
  EXPECT_FALSE(checked(kEco));
  const auto view = driver::ViewOf(d);
  const auto* name = view->Control(kName);
  EXPECT_EQ(name->text, u"Aoi");
  EXPECT_EQ(name->selectionEnd - name->selectionStart, 3u);
  // Without Alt the letter is no access key: Save is not pressed.
  ASSERT_TRUE(driver::Key(d, 'S'));
  EXPECT_EQ(Presses(dialog.TakeCommands()), std::vector<Command>{});
  EXPECT_EQ(dialog.End(), IDCANCEL);
}

// A label's mark is not drawn: "&Name:" looks as "Name:" does; with
// SS_NOPREFIX the "&" shows.
TEST_F(AccessKeyDialogTest, ALabelsMarkIsNotDrawn) {
  const auto picture = [](const char16_t* label, DWORD style) {
    DialogTemplate form = Form();
    form.items = {{ControlClass::kStatic, kNameLabel, label, style, 6, 8, 60, 10}};
    ModalDialog dialog(form);
    return zk::windows::RenderDialog(dialog.Handle());
  };
  const auto marked = picture(u"&Name:", 0), plain = picture(u"Name:", 0), noPrefix = picture(u"&Name:", SS_NOPREFIX);
  ASSERT_TRUE(marked && plain && noPrefix);
  EXPECT_EQ(marked->rgb, plain->rgb);
  EXPECT_NE(noPrefix->rgb, plain->rgb);
}

}  // namespace
