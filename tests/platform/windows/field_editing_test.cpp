// A field's own editing as the user's keys and clicks reach it one by one
// (the test driver's TypeKeys, Key and PlaceCaret, as the desktop sends
// them): the limit refuses a character past it and nothing else changes,
// a program's text longer than the limit edits as the system's does, and
// Delete, Ctrl+Backspace, Ctrl+Left and Ctrl+Right, Ctrl+A, the clipboard's
// keys, Shift+click and the double click. An edit field and a combo box's
// own field take them alike.
#include "platform/text/utf.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace field_editing_test {
namespace {

namespace driver = zk::windows::driver;
using zk::test::Command;
using zk::test::ModalDialog;
using zk::windows::FieldClick;
using Selection = std::pair<std::size_t, std::size_t>;

// Ids of the four fields; Form gives each its control, every Case names one, and Arrange treats
// kPrinter alone as a combo box.
constexpr int kName = 10, kSecret = 11, kFixed = 12, kPrinter = 13;

// Builds a dialog of one-line fields, each 150 units wide: a plain name field, a password field, a
// read-only field and a drop-down combo box. ES_AUTOHSCROLL lets the edit fields scroll sideways,
// so only the set limit, not the box's width, stops typing.
DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Port";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 220;
  form.cy = 100;
  // The combo box's 40-unit height is room for its drop list. CBS_DROPDOWN gives it an editable
  // field of its own, which the cases drive with the same steps as an edit field.
  form.items = {
      {ControlClass::kEdit, kName, u"", ES_AUTOHSCROLL | WS_TABSTOP, 10, 8, 150, 12},
      {ControlClass::kEdit, kSecret, u"", ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, 10, 24, 150, 12},
      {ControlClass::kEdit, kFixed, u"", ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, 10, 40, 150, 12},
      {ControlClass::kComboBox, kPrinter, u"", CBS_DROPDOWN | WS_TABSTOP, 10, 56, 150, 40},
  };
  return form;
}

// One thing the user does in field `id`.
using Step = std::function<bool(HWND dialog, int id)>;

// Types each character of `keys` into the field. Control characters stand for keys that reach the
// field as characters: "\b" Backspace, "\x01" Ctrl+A, "\x03" Ctrl+C, "\x16" Ctrl+V, "\x18" Ctrl+X
// and "\x7F" Ctrl+Backspace.
Step Keys(std::u16string keys) {
  return [keys](HWND d, int id) { return driver::TypeKeys(d, id, keys); };
}
// The field id is ignored: the key goes to whatever control has the focus. An earlier Keys or
// Click step must therefore have focused the field.
Step Press(WPARAM key, bool shift = false, bool control = false) {
  return [=](HWND d, int) { return driver::Key(d, key, shift, control); };
}
// Puts the pointer at character index `at`. kPlace is a plain click, kWord a double click and
// kExtend a Shift+click.
Step Click(std::size_t at, FieldClick click = FieldClick::kPlace) {
  return [=](HWND d, int id) { return driver::PlaceCaret(d, id, at, click); };
}

// One scenario, run on a fresh dialog. Arrange sets the program's text and the limit, the arrange
// steps run, the commands heard so far are dropped, the act steps run, and then text, selection,
// commands and clipboard are compared.
struct Case {
  const char* name;
  int id;
  // With 0, Arrange sends no EM_LIMITTEXT or CB_LIMITTEXT, so the field keeps its default limit.
  std::size_t limit;         // 0: none set
  // For the combo box only kLongItem has an effect, selecting list item 1; any other value leaves
  // its field empty.
  std::u16string programs;   // the text the program sets (a combo box: the item it selects)
  // Set before the dialog opens; nullopt leaves the clipboard as the previous case left it.
  std::optional<std::u16string> clipboard;
  std::vector<Step> arrange;  // what the user did before
  std::vector<Step> act;      // what the case is about
  std::u16string text;        // the field's text after it
  Selection selection;
  // Only commands sent during the act steps, because those from Arrange and the arrange steps are
  // taken away first. Typing into an unfocused field in act therefore lists EN_SETFOCUS, while an
  // arrange step of Keys(u"") moves it out of the list.
  std::vector<Command> heard;  // by the parent while it ran
  // nullopt skips the check. Cases that must not touch the clipboard preset it and expect the
  // preset back, as "kept" for the password field.
  std::optional<std::u16string> copied;  // the clipboard's text after it
};

// 24 characters, so typing it into a field limited to 24 fills the field exactly.
const std::u16string kFull = u"ABCDEFGHIJKLMNOPQRSTUVWX";  // the port name's limit, 24
// 24 characters, longer than the combo box's limit of 15 in the long-item cases, so the program's
// text starts out over the limit.
const std::u16string kLongItem = u"ZK-710 (192.168.100.200)";

std::vector<Case> Cases() {
  // 14 characters: "print" at 0–4, a space at 5, "the" at 6–8, a space at 9, "card" at 10–13. For
  // example, Ctrl+Backspace at 14 removes 10–13, leaving "print the " with the caret at 10, and
  // Ctrl+Shift+Left from 10 selects 6–10.
  const std::u16string card = u"print the card";
  // A refused character changes no text and sends no EN_CHANGE. The edit field reports EN_MAXTEXT
  // once per refused character, so two in the first case; the combo field reports nothing.
  return {
      // The limit refuses what passes it, and nothing else changes.
      {"a full field refuses a character at its start", kName, 24, u"", {}, {Keys(kFull), Press(VK_HOME)},
       {Keys(u"12")}, kFull, {0, 0}, {{kName, EN_MAXTEXT}, {kName, EN_MAXTEXT}}},
      {"a full combo field refuses a character at its start", kPrinter, 15, u"", {},
       {Keys(u"192.168.100.200"), Press(VK_HOME)}, {Keys(u"9")}, u"192.168.100.200", {0, 0}, {}},
      {"typing stops at the limit", kName, 5, u"", {}, {}, {Keys(u"abcdefg")}, u"abcde", {5, 5},
       {{kName, EN_SETFOCUS}, {kName, EN_CHANGE}, {kName, EN_CHANGE}, {kName, EN_CHANGE}, {kName, EN_CHANGE},
        {kName, EN_CHANGE}, {kName, EN_MAXTEXT}, {kName, EN_MAXTEXT}}},
      {"a selected character is replaced in a full field", kName, 5, u"", {},
       {Keys(u"abcde"), Press(VK_HOME), Press(VK_RIGHT, true)}, {Keys(u"z")}, u"zbcde", {1, 1},
       {{kName, EN_CHANGE}}},
      {"a surrogate pair goes in whole or not at all", kName, 3, u"", {}, {Keys(u"ab")},
       {Keys(u"\U0001F600")}, u"ab", {2, 2}, {{kName, EN_MAXTEXT}}},
      // A program's text longer than the limit.
      {"Backspace after a long item takes one character", kPrinter, 15, kLongItem, {}, {Click(24)},
       {Keys(u"\b")}, kLongItem.substr(0, kLongItem.size() - 1), {23, 23}, {{kPrinter, CBN_EDITCHANGE}}},
      {"a long item refuses a typed character", kPrinter, 15, kLongItem, {}, {Click(24)}, {Keys(u"x")},
       kLongItem, {24, 24}, {}},
      {"a long text loses its selection to a character that does not fit", kName, 5, u"abcdefgh", {},
       {Click(8), Press(VK_LEFT, true), Press(VK_LEFT, true)}, {Keys(u"x")}, u"abcdef", {6, 6},
       {{kName, EN_CHANGE}, {kName, EN_MAXTEXT}}},
      // Delete and the word keys.
      {"Delete takes the character after the caret", kName, 0, u"abc", {}, {Click(0)}, {Press(VK_DELETE)}, u"bc",
       {0, 0}, {{kName, EN_CHANGE}}},
      {"Delete takes the selection", kName, 0, u"abcd", {}, {Click(0), Press(VK_RIGHT, true), Press(VK_RIGHT, true)},
       {Press(VK_DELETE)}, u"cd", {0, 0}, {{kName, EN_CHANGE}}},
      {"Delete at the end does nothing", kName, 0, u"abc", {}, {Click(3)}, {Press(VK_DELETE)}, u"abc", {3, 3}, {}},
      {"Delete in a combo field", kPrinter, 0, kLongItem, {}, {Click(0)}, {Press(VK_DELETE)}, kLongItem.substr(1),
       {0, 0}, {{kPrinter, CBN_EDITCHANGE}}},
      {"Ctrl+Backspace takes the word before the caret", kName, 0, card, {}, {Click(14)},
       {Press(VK_BACK, false, true)}, u"print the ", {10, 10}, {{kName, EN_CHANGE}}},
      {"Ctrl+Backspace past the spaces", kName, 0, card, {}, {Click(10)}, {Keys(u"\x7F")}, u"print card", {6, 6},
       {{kName, EN_CHANGE}}},
      {"Ctrl+Right goes to the next word", kName, 0, card, {}, {Click(1)},
       {Press(VK_RIGHT, false, true), Press(VK_RIGHT, false, true)}, card, {10, 10}, {}},
      {"Ctrl+Left goes to the word's start", kName, 0, card, {}, {Click(12)}, {Press(VK_LEFT, false, true)}, card,
       {10, 10}, {}},
      {"Ctrl+Shift+Left selects the word", kName, 0, card, {}, {Click(10)}, {Press(VK_LEFT, true, true)}, card,
       {6, 10}, {}},
      // Ctrl+A and the clipboard.
      {"Ctrl+A selects all", kName, 0, card, {}, {Click(3)}, {Keys(u"\x01")}, card, {0, 14}, {}},
      {"Ctrl+C copies the selection", kName, 0, card, u"before", {Click(6), Press(VK_END, true)}, {Keys(u"\x03")},
       card, {6, 14}, {}, u"the card"},
      {"Ctrl+X cuts it", kName, 0, card, u"before", {Click(5), Press(VK_END, true)}, {Keys(u"\x18")}, u"print", {5, 5},
       {{kName, EN_CHANGE}}, u" the card"},
      {"Ctrl+V pastes over the selection", kName, 0, card, u"label", {Click(10), Press(VK_END, true)},
       {Keys(u"\x16")}, u"print the label", {15, 15}, {{kName, EN_CHANGE}}, u"label"},
      {"a paste stops at the limit", kName, 8, u"", u"192.168.0.7", {}, {Keys(u"\x16")}, u"192.168.", {8, 8},
       {{kName, EN_SETFOCUS}, {kName, EN_CHANGE}, {kName, EN_MAXTEXT}}},
      {"a one-line field takes the first line pasted", kName, 0, u"", u"first\r\nsecond", {}, {Keys(u"\x16")},
       u"first", {5, 5}, {{kName, EN_SETFOCUS}, {kName, EN_CHANGE}}},
      {"a combo field pastes within its limit", kPrinter, 15, u"", u"192.168.100.2001", {}, {Keys(u"\x16")},
       u"192.168.100.200", {15, 15}, {{kPrinter, CBN_EDITCHANGE}}},
      {"a password field gives nothing away", kSecret, 0, u"secret", u"kept", {Keys(u"\x01")},
       {Keys(u"\x03"), Keys(u"\x18")}, u"secret", {0, 6}, {}, u"kept"},
      {"a read-only field copies", kFixed, 0, card, u"before", {Click(0), Press(VK_END, true)}, {Keys(u"\x03")},
       card, {0, 14}, {}, card},
      {"a read-only field changes by no key", kFixed, 0, card, u"pasted", {Click(5)},
       {Keys(u"\x16"), Keys(u"\x18"), Keys(u"\b"), Keys(u"x"), Press(VK_DELETE), Press(VK_BACK, false, true)}, card,
       {5, 5}, {}, u"pasted"},
      // The clipboard's other keys: Shift+Delete, Ctrl+Insert, Shift+Insert.
      {"Shift+Delete cuts the selection", kName, 0, card, u"before", {Click(5), Press(VK_END, true)},
       {Press(VK_DELETE, true)}, u"print", {5, 5}, {{kName, EN_CHANGE}}, u" the card"},
      {"Shift+Delete with nothing selected takes the character before the caret", kName, 0, card, u"before",
       {Click(5)}, {Press(VK_DELETE, true)}, u"prin the card", {4, 4}, {{kName, EN_CHANGE}}, u"before"},
      {"Ctrl+Insert copies", kName, 0, card, u"before", {Click(6), Press(VK_END, true)},
       {Press(VK_INSERT, false, true)}, card, {6, 14}, {}, u"the card"},
      {"Shift+Insert pastes over the selection", kName, 0, card, u"label", {Click(10), Press(VK_END, true)},
       {Press(VK_INSERT, true)}, u"print the label", {15, 15}, {{kName, EN_CHANGE}}, u"label"},
      {"Shift+Insert pastes within the limit", kName, 8, u"", u"192.168.0.7", {Keys(u"")}, {Press(VK_INSERT, true)},
       u"192.168.", {8, 8}, {{kName, EN_CHANGE}, {kName, EN_MAXTEXT}}},
      {"the keys in a combo field", kPrinter, 0, u"", u"192.168.0.7", {Keys(u"ZK")},
       {Press(VK_INSERT, true), Keys(u"\x01"), Press(VK_DELETE, true), Keys(u"x"), Press(VK_INSERT, true)},
       u"xZK192.168.0.7", {14, 14},
       {{kPrinter, CBN_EDITCHANGE}, {kPrinter, CBN_EDITCHANGE}, {kPrinter, CBN_EDITCHANGE},
        {kPrinter, CBN_EDITCHANGE}},
       u"ZK192.168.0.7"},
      {"a password field gives nothing away by them", kSecret, 0, u"secret", u"kept", {Keys(u"\x01")},
       {Press(VK_INSERT, false, true), Press(VK_DELETE, true)}, u"secret", {0, 6}, {}, u"kept"},
      {"a read-only field copies by Ctrl+Insert only", kFixed, 0, card, u"pasted",
       {Click(0), Press(VK_END, true)}, {Press(VK_DELETE, true), Press(VK_INSERT, true), Press(VK_INSERT, false, true)},
       card, {0, 14}, {}, card},
      {"a read-only field neither cuts nor pastes by Shift+Delete and Shift+Insert", kFixed, 0, card, u"pasted",
       {Click(0), Press(VK_END, true)}, {Press(VK_DELETE, true), Press(VK_INSERT, true)}, card, {0, 14}, {},
       u"pasted"},
      // Clicks.
      {"a double click selects the word and the spaces after it", kName, 0, card, {}, {},
       {Click(7, FieldClick::kWord)}, card, {6, 10}, {{kName, EN_SETFOCUS}}},
      {"a double click in a combo field", kPrinter, 0, kLongItem, {}, {}, {Click(10, FieldClick::kWord)}, kLongItem,
       {7, 24}, {}},
      {"Shift+click selects from the caret", kName, 0, card, {}, {Click(2)}, {Click(9, FieldClick::kExtend)}, card,
       {2, 9}, {}},
      {"Shift+click before the anchor", kName, 0, card, {}, {Click(6), Click(9, FieldClick::kExtend)},
       {Click(1, FieldClick::kExtend)}, card, {1, 6}, {}},
  };
}

// Runs in the dialog's setup callback, before any step. For the combo box, CB_SETCURSEL index 1 is
// kLongItem because of the order in which the items are added.
void Arrange(HWND dialog, const Case& c) {
  HWND field = GetDlgItem(dialog, c.id);
  if (c.id == kPrinter) {
    for (const std::u16string& item : {std::u16string(u"No Selection"), kLongItem}) {
      SendMessageW(field, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    if (c.programs == kLongItem) SendMessageW(field, CB_SETCURSEL, 1, 0);
    // The limit comes after the selection, so the 24-character item stays in a field limited to
    // 15.
    if (c.limit != 0) SendMessageW(field, CB_LIMITTEXT, c.limit, 0);
    return;
  }
  // Likewise, the program's text is set before EM_LIMITTEXT, so "abcdefgh" stays whole under a
  // limit of 5.
  SetWindowTextW(field, c.programs.c_str());
  if (c.limit != 0) SendMessageW(field, EM_LIMITTEXT, c.limit, 0);
}

class FieldEditingTest : public zk::test::TempSysrootTest {};

TEST_F(FieldEditingTest, KeysAndClicksEditAsTheSystemsFieldsDo) {
  // Each case opens and closes its own dialog, so no field state carries over; only the clipboard
  // can.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Set before the dialog exists, so no field sees a clipboard change during the case.
    if (c.clipboard) zk::windows::SetClipboardText(*c.clipboard);
    // The setup callback captures `c` by reference, which is safe here because `c` lives until the
    // end of this iteration.
    ModalDialog dialog(Form(), [&](HWND d) { Arrange(d, c); });
    const HWND d = dialog.Handle();
    ASSERT_NE(d, nullptr);
    // An ASSERT failing here ends the whole test, so the cases after it do not run.
    for (const Step& step : c.arrange) ASSERT_TRUE(step(d, c.id));
    // Discards the commands from setup and the arrange steps, such as EN_SETFOCUS and the
    // EN_CHANGE for each typed character.
    dialog.TakeCommands();
    for (const Step& step : c.act) ASSERT_TRUE(step(d, c.id));
    const auto view = driver::ViewOf(d);
    const auto* field = view->Control(c.id);
    // Narrow prints the text in the failure message.
    EXPECT_EQ(field->text, c.text) << zk::text::Narrow(field->text);
    EXPECT_EQ((Selection{field->selectionStart, field->selectionEnd}), c.selection);
    EXPECT_EQ(dialog.TakeCommands(), c.heard);
    if (c.copied) { EXPECT_EQ(zk::windows::ClipboardText(), c.copied); }
  }
}

// A program that subclasses a field sees what the user types one
// character at a time, as WM_CHAR, and may keep a character from it.
WNDPROC formerProcedure = nullptr;
// Swallows each space arriving as WM_CHAR by returning 0 without calling the former procedure, so
// the field never inserts it; every other message goes on to the field's own procedure.
LRESULT NoSpaces(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR && wParam == u' ') return 0;
  return CallWindowProcW(formerProcedure, window, message, wParam, lParam);
}

TEST_F(FieldEditingTest, TypedKeysComeToTheFieldAsCharacters) {
  ModalDialog dialog(Form(), [](HWND d) {
    // The former procedure is read before the replacement, because NoSpaces forwards to it from
    // the first message it handles.
    formerProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(GetDlgItem(d, kName), GWLP_WNDPROC));
    SetWindowLongPtrW(GetDlgItem(d, kName), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoSpaces));
  });
  // Of "ZK Port 1", both spaces are dropped, leaving "ZKPort1". This shows that TypeKeys delivers
  // each character separately through the field's window procedure.
  ASSERT_TRUE(driver::TypeKeys(dialog.Handle(), kName, u"ZK Port 1"));
  EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kName), u"ZKPort1");
  // Typing moved the keyboard focus into the field it typed into.
  EXPECT_EQ(zk::test::FocusedId(dialog.Handle()), kName);
  // No control to type into.
  EXPECT_FALSE(driver::TypeKeys(dialog.Handle(), 999, u"x"));
}

}  // namespace
}  // namespace field_editing_test
