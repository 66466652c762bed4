// The standard controls as the user and the program use them: what the
// user cannot reach, text limits, radio groups, the keyboard of a dialog,
// sorted lists and their search, and which programmatic changes tell the
// parent.
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace driver = zk::windows::driver;
using zk::test::Command;
using zk::test::ModalDialog;

constexpr int kName = 10, kNote = 11, kAgree = 12, kColour = 13, kItems = 14, kSmall = 15, kLarge = 16,
              kPaper = 17, kCard = 18, kCustom = 19, kLabel = 20, kHidden = 21, kThree = 22, kHelp = 23;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Options";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 220;
  form.cy = 160;
  form.items = {
      {ControlClass::kStatic, kLabel, u"Name:", 0, 10, 10, 40, 10},
      {ControlClass::kEdit, kName, u"", WS_TABSTOP, 50, 8, 100, 12},
      {ControlClass::kEdit, kNote, u"fixed", ES_READONLY | WS_TABSTOP, 50, 22, 100, 12},
      {ControlClass::kButton, kAgree, u"Agree", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 36, 80, 10},
      {ControlClass::kButton, kThree, u"Mixed", BS_AUTO3STATE | WS_TABSTOP, 100, 36, 80, 10},
      {ControlClass::kComboBox, kColour, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 50, 80, 60},
      {ControlClass::kListBox, kItems, u"", LBS_NOTIFY | LBS_SORT | WS_TABSTOP, 100, 50, 80, 40},
      // Two radio groups; the first ends where the second's WS_GROUP begins.
      {ControlClass::kButton, kSmall, u"Small", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 96, 50, 10},
      {ControlClass::kButton, kLarge, u"Large", BS_AUTORADIOBUTTON, 10, 106, 50, 10},
      {ControlClass::kButton, kCustom, u"Custom", BS_AUTORADIOBUTTON, 10, 116, 50, 10},
      {ControlClass::kButton, kPaper, u"Paper", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 80, 96, 50, 10},
      {ControlClass::kButton, kCard, u"Card", BS_AUTORADIOBUTTON, 80, 106, 50, 10},
      {ControlClass::kButton, kHidden, u"Hidden", WS_TABSTOP | WS_GROUP, 140, 96, 50, 14},
      {ControlClass::kButton, kHelp, u"Help", WS_TABSTOP, 140, 116, 50, 14},
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 136, 50, 14},
      {ControlClass::kButton, IDCANCEL, u"Cancel", WS_TABSTOP, 100, 136, 50, 14},
  };
  return form;
}

void Fill(HWND dialog) {
  for (const char16_t* colour : {u"Red", u"Blue"}) {
    SendDlgItemMessageW(dialog, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
  }
  for (const char16_t* item : {u"pear", u"Apple", u"banana", u"apricot"}) {
    SendDlgItemMessageW(dialog, kItems, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  ShowWindow(GetDlgItem(dialog, kHidden), SW_HIDE);
}

class ControlsTest : public zk::test::TempSysrootTest {};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

TEST_F(ControlsTest, DisabledAndHiddenControlsAndCoveredDialogsRefuseTheUser) {
  struct Case {
    const char* name;
    std::function<void(ModalDialog&)> arrange;
    std::function<bool(HWND)> act;
  };
  auto disable = [](int id) { return [id](ModalDialog& d) { EnableWindow(d.Item(id), FALSE); }; };
  const Case cases[] = {
      {"disabled button", disable(kHelp), [](HWND d) { return driver::Press(d, kHelp); }},
      {"disabled check box", disable(kAgree), [](HWND d) { return driver::Press(d, kAgree); }},
      {"disabled edit", disable(kName), [](HWND d) { return driver::Type(d, kName, u"x"); }},
      {"read-only edit", [](ModalDialog&) {}, [](HWND d) { return driver::Type(d, kNote, u"x"); }},
      {"disabled combo box", disable(kColour), [](HWND d) { return driver::Select(d, kColour, 1); }},
      {"disabled list box", disable(kItems), [](HWND d) { return driver::Select(d, kItems, 1); }},
      {"hidden button", [](ModalDialog&) {}, [](HWND d) { return driver::Press(d, kHidden); }},
      {"hidden edit", [](ModalDialog& m) { ShowWindow(m.Item(kName), SW_HIDE); },
       [](HWND d) { return driver::Type(d, kName, u"x"); }},
      {"disabled dialog", [](ModalDialog& m) { EnableWindow(m.Handle(), FALSE); },
       [](HWND d) { return driver::Press(d, kHelp); }},
      {"disabled dialog's keys", [](ModalDialog& m) { EnableWindow(m.Handle(), FALSE); },
       [](HWND d) { return driver::Key(d, VK_RETURN); }},
      {"a check box is no list", [](ModalDialog&) {}, [](HWND d) { return driver::Select(d, kAgree, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalDialog dialog(Form(), &Fill);
    ASSERT_NE(dialog.Handle(), nullptr);
    c.arrange(dialog);
    EXPECT_FALSE(c.act(dialog.Handle()));
    EXPECT_EQ(dialog.TakeCommands(), std::vector<Command>{});
    EXPECT_EQ(GetWindowTextLengthW(dialog.Item(kName)), 0);
    EXPECT_EQ(SendMessageW(dialog.Item(kNote), WM_CHAR, u'x', 0), 0);
    EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kNote), u"fixed");
    EXPECT_FALSE(Checked(dialog.Handle(), kAgree));
    EXPECT_EQ(SendMessageW(dialog.Item(kColour), CB_GETCURSEL, 0, 0), CB_ERR);
  }
}

TEST_F(ControlsTest, TheUserTypesWithinTheLimitAndTheProgramIsNotHeldToIt) {
  struct Case {
    WPARAM limit;
    std::u16string typed;
    std::u16string kept;
    std::vector<Command> heard;
  };
  const Case cases[] = {
      {5, u"abc", u"abc", {{kName, EN_SETFOCUS}, {kName, EN_CHANGE}}},
      {5, u"abcde", u"abcde", {{kName, EN_SETFOCUS}, {kName, EN_CHANGE}}},
      {5, u"abcdefgh", u"abcde", {{kName, EN_SETFOCUS}, {kName, EN_CHANGE}, {kName, EN_MAXTEXT}}},
      {2, u"名前です", u"名前", {{kName, EN_SETFOCUS}, {kName, EN_CHANGE}, {kName, EN_MAXTEXT}}},
      {0, std::u16string(40000, u'x'), std::u16string(40000, u'x'), {{kName, EN_SETFOCUS}, {kName, EN_CHANGE}}},  // 0: no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    ModalDialog dialog(Form(), [&](HWND d) { SendDlgItemMessageW(d, kName, EM_LIMITTEXT, c.limit, 0); });
    EXPECT_TRUE(driver::Type(dialog.Handle(), kName, c.typed));
    EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kName), c.kept);
    EXPECT_EQ(dialog.TakeCommands(), c.heard);
  }
  // Characters typed one by one stop at the limit; the program's own text
  // goes in whole.
  ModalDialog dialog(Form(), [](HWND d) { SendDlgItemMessageW(d, kName, EM_LIMITTEXT, 3, 0); });
  for (char16_t c : std::u16string(u"wxyz")) SendMessageW(dialog.Item(kName), WM_CHAR, c, 0);
  EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kName), u"wxy");
  SendMessageW(dialog.Item(kName), WM_CHAR, VK_BACK, 0);
  EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kName), u"wx");
  dialog.TakeCommands();
  EXPECT_TRUE(SetWindowTextW(dialog.Item(kName), u"longer than three"));
  EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kName), u"longer than three");
  EXPECT_EQ(dialog.TakeCommands(), (std::vector<Command>{{kName, EN_CHANGE}}));
  EXPECT_EQ(SendMessageW(dialog.Item(kName), EM_GETLIMITTEXT, 0, 0), 3);
}

TEST_F(ControlsTest, RadioButtonsCheckOnlyWithinTheirGroup) {
  ModalDialog dialog(Form(), [](HWND d) {
    Fill(d);
    CheckRadioButton(d, kSmall, kCustom, kSmall);
    CheckRadioButton(d, kPaper, kCard, kCard);
  });
  const HWND d = dialog.Handle();
  struct Step {
    std::function<bool()> act;
    std::vector<int> checked;  // of Small, Large, Custom, Paper, Card
    std::vector<Command> heard;
  };
  const Step steps[] = {
      {[&] { return driver::Press(d, kLarge); }, {kLarge, kCard}, {{kLarge, BN_CLICKED}}},
      {[&] { return driver::Press(d, kPaper); }, {kLarge, kPaper}, {{kPaper, BN_CLICKED}}},
      // Arrows move the check inside the focused button's group and wrap.
      {[&] { return driver::Key(d, VK_DOWN); }, {kLarge, kCard}, {{kCard, BN_CLICKED}}},
      {[&] { return driver::Key(d, VK_DOWN); }, {kLarge, kPaper}, {{kPaper, BN_CLICKED}}},
      {[&] { return driver::Press(d, kLarge); }, {kLarge, kPaper}, {{kLarge, BN_CLICKED}}},
      {[&] { return driver::Key(d, VK_DOWN); }, {kCustom, kPaper}, {{kCustom, BN_CLICKED}}},
      // A disabled member is skipped.
      {[&] {
         EnableWindow(GetDlgItem(d, kSmall), FALSE);
         return driver::Key(d, VK_DOWN);
       },
       {kLarge, kPaper},
       {{kLarge, BN_CLICKED}}},
      {[&] { return driver::Key(d, VK_UP); }, {kCustom, kPaper}, {{kCustom, BN_CLICKED}}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(steps[i].act());
    std::vector<int> checked;
    for (int id : {kSmall, kLarge, kCustom, kPaper, kCard}) {
      if (Checked(d, id)) checked.push_back(id);
    }
    EXPECT_EQ(checked, steps[i].checked);
    EXPECT_EQ(dialog.TakeCommands(), steps[i].heard);
  }
}

TEST_F(ControlsTest, TheDialogsKeysReachTheRightControl) {
  struct Case {
    const char* name;
    std::function<void(HWND)> arrange;  // on the dialog's thread, at WM_INITDIALOG
    std::vector<std::pair<WPARAM, bool>> keys;
    std::vector<Command> heard;
  };
  const Case cases[] = {
      {"Enter presses the default button", {}, {{VK_RETURN, false}}, {{IDOK, BN_CLICKED}}},
      {"Enter presses the focused push button", [](HWND d) { SetFocus(GetDlgItem(d, kHelp)); },
       {{VK_RETURN, false}}, {{kHelp, BN_CLICKED}}},
      {"Enter with a disabled default does nothing", [](HWND d) { EnableWindow(GetDlgItem(d, IDOK), FALSE); },
       {{VK_RETURN, false}}, {}},
      {"Escape cancels", {}, {{VK_ESCAPE, false}}, {{IDCANCEL, BN_CLICKED}}},
      {"Escape with a disabled Cancel does nothing", [](HWND d) { EnableWindow(GetDlgItem(d, IDCANCEL), FALSE); },
       {{VK_ESCAPE, false}}, {}},
      {"Space clicks the focused check box", [](HWND d) { SetFocus(GetDlgItem(d, kAgree)); },
       {{VK_SPACE, false}}, {{kAgree, BN_CLICKED}}},
      // Tab skips the hidden button and the controls without WS_TABSTOP.
      {"Tab goes round the tab stops", [](HWND d) { SetFocus(GetDlgItem(d, kPaper)); },
       {{VK_TAB, false}, {VK_SPACE, false}}, {{kHelp, BN_CLICKED}}},
      {"Shift+Tab goes back", [](HWND d) { SetFocus(GetDlgItem(d, kHelp)); },
       {{VK_TAB, true}, {VK_SPACE, false}}, {{kPaper, BN_CLICKED}}},
      {"Tab wraps to the first stop", [](HWND d) { SetFocus(GetDlgItem(d, IDCANCEL)); },
       {{VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false}, {VK_SPACE, false}},
       {{kName, EN_SETFOCUS}, {kName, EN_KILLFOCUS}, {kNote, EN_SETFOCUS}, {kNote, EN_KILLFOCUS},
        {kAgree, BN_CLICKED}}},
      {"the program moves the focus field to list",
       [](HWND d) {
         SetFocus(GetDlgItem(d, kName));
         SetFocus(GetDlgItem(d, kItems));
       },
       {},
       {{kName, EN_SETFOCUS}, {kName, EN_KILLFOCUS}, {kItems, LBN_SETFOCUS}}},
      {"arrows move a list's selection", [](HWND d) { SetFocus(GetDlgItem(d, kItems)); },
       {{VK_DOWN, false}, {VK_DOWN, false}, {VK_UP, false}},
       {{kItems, LBN_SETFOCUS}, {kItems, LBN_SELCHANGE}, {kItems, LBN_SELCHANGE}, {kItems, LBN_SELCHANGE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalDialog dialog(Form(), [&](HWND d) {
      Fill(d);
      if (c.arrange) c.arrange(d);
    });
    for (const auto& [key, shift] : c.keys) EXPECT_TRUE(driver::Key(dialog.Handle(), key, shift));
    auto heard = dialog.TakeCommands();
    EXPECT_EQ(heard, c.heard);
  }
}

// A focused drop-down list's keys, its list closed or open: F4 and Alt
// with an arrow open and close it, the arrows, Home and End move the choice
// and the shown text with it, Enter closes it (pressing no button), Tab
// closes it and moves on.
TEST_F(ControlsTest, AComboBoxsListOpensClosesAndChoosesByTheKeys) {
  struct Key {
    WPARAM key;
    bool alt = false;
  };
  struct Case {
    const char* name;
    bool open;  // the list open at the start
    std::vector<Key> keys;
    bool dropped;
    int selection;
    std::vector<Command> heard;
  };
  const Case cases[] = {
      {"F4 opens the list", false, {{VK_F4}}, true, -1, {{kColour, CBN_DROPDOWN}}},
      {"F4 again closes it", false, {{VK_F4}, {VK_F4}}, false, -1, {{kColour, CBN_DROPDOWN}, {kColour, CBN_CLOSEUP}}},
      {"Alt+Down opens it", false, {{VK_DOWN, true}}, true, -1, {{kColour, CBN_DROPDOWN}}},
      {"Alt+Up closes it", true, {{VK_UP, true}}, false, -1, {{kColour, CBN_CLOSEUP}}},
      {"F4 closes it with the choice the arrows made", true, {{VK_DOWN}, {VK_DOWN}, {VK_F4}}, false, 1,
       {{kColour, CBN_SELCHANGE}, {kColour, CBN_SELCHANGE}, {kColour, CBN_CLOSEUP}}},
      {"the arrows move the choice in the open list", true, {{VK_DOWN}, {VK_DOWN}, {VK_UP}}, true, 0,
       {{kColour, CBN_SELCHANGE}, {kColour, CBN_SELCHANGE}, {kColour, CBN_SELCHANGE}}},
      {"Enter closes it and presses no button", true, {{VK_DOWN}, {VK_RETURN}}, false, 0,
       {{kColour, CBN_SELCHANGE}, {kColour, CBN_CLOSEUP}}},
      {"Tab closes it and moves on", true, {{VK_DOWN}, {VK_TAB}}, false, 0,
       {{kColour, CBN_SELCHANGE}, {kColour, CBN_CLOSEUP}, {kItems, LBN_SETFOCUS}}},
      {"End picks the last item", false, {{VK_END}}, false, 1, {{kColour, CBN_SELCHANGE}}},
      {"Home the first, in the open list too", true, {{VK_END}, {VK_HOME}}, true, 0,
       {{kColour, CBN_SELCHANGE}, {kColour, CBN_SELCHANGE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalDialog dialog(Form(), [&](HWND d) {
      Fill(d);
      SetFocus(GetDlgItem(d, kColour));
      if (c.open) SendDlgItemMessageW(d, kColour, CB_SHOWDROPDOWN, TRUE, 0);
    });
    for (const Key& k : c.keys) EXPECT_TRUE(driver::Key(dialog.Handle(), k.key, false, false, k.alt));
    const auto view = driver::ViewOf(dialog.Handle());
    ASSERT_TRUE(view);
    const auto* combo = view->Control(kColour);
    EXPECT_EQ(combo->state.dropped, c.dropped);
    EXPECT_EQ(combo->state.selection, c.selection);
    // The closed box shows the choice.
    EXPECT_EQ(combo->text, c.selection < 0 ? u"" : c.selection == 0 ? u"Red" : u"Blue");
    EXPECT_EQ(dialog.TakeCommands(), c.heard);
  }
}

// An open list closes as its box loses the focus: a click into another
// control (as Ctrl+Tab to another page moves it away too).
TEST_F(ControlsTest, AnOpenListClosesAsItsBoxLosesTheFocus) {
  ModalDialog dialog(Form(), &Fill);
  ASSERT_TRUE(driver::Drop(dialog.Handle(), kColour, true));
  ASSERT_TRUE(driver::Key(dialog.Handle(), VK_DOWN));
  dialog.TakeCommands();
  ASSERT_TRUE(driver::PlaceCaret(dialog.Handle(), kName, 0));
  const auto view = driver::ViewOf(dialog.Handle());
  EXPECT_FALSE(view->Control(kColour)->state.dropped);
  EXPECT_EQ(view->Text(kColour), u"Red");
  EXPECT_EQ(dialog.TakeCommands(), (std::vector<Command>{{kColour, CBN_CLOSEUP}, {kName, EN_SETFOCUS}}));
}

// A letter typed on a focused drop-down list picks the next item beginning
// with it, the list closed or open.
TEST_F(ControlsTest, ADropDownListPicksByTheLetterTyped) {
  ModalDialog dialog(Form(), [](HWND d) {
    Fill(d);
    SendDlgItemMessageW(d, kColour, CB_SETCURSEL, 0, 0);
  });
  const auto shown = [&] { return driver::ViewOf(dialog.Handle())->Text(kColour); };
  dialog.TakeCommands();
  ASSERT_TRUE(driver::TypeKeys(dialog.Handle(), kColour, u"b"));
  EXPECT_EQ(shown(), u"Blue");
  EXPECT_EQ(zk::test::FocusedId(dialog.Handle()), kColour);
  ASSERT_TRUE(driver::Drop(dialog.Handle(), kColour, true));
  ASSERT_TRUE(driver::TypeKeys(dialog.Handle(), kColour, u"xR"));
  EXPECT_EQ(shown(), u"Red");
  EXPECT_EQ(dialog.TakeCommands(),
            (std::vector<Command>{{kColour, CBN_SELCHANGE}, {kColour, CBN_DROPDOWN}, {kColour, CBN_SELCHANGE}}));
}

TEST_F(ControlsTest, SortedListsFindByPrefixIgnoringCase) {
  ModalDialog dialog(Form(), &Fill);
  HWND list = dialog.Item(kItems);
  EXPECT_EQ(driver::ViewOf(dialog.Handle())->Control(kItems)->state.items,
            (std::vector<std::u16string>{u"Apple", u"apricot", u"banana", u"pear"}));
  struct Find {
    UINT message;
    int after;
    std::u16string text;
    LRESULT found;
  };
  const Find finds[] = {
      {LB_FINDSTRING, -1, u"ap", 0},       {LB_FINDSTRING, 0, u"AP", 1},     {LB_FINDSTRING, 1, u"ap", 0},  // wraps
      {LB_FINDSTRING, -1, u"BAN", 2},      {LB_FINDSTRING, -1, u"kiwi", LB_ERR},
      {LB_FINDSTRING, -1, u"", 0},         {LB_FINDSTRINGEXACT, -1, u"apple", 0},
      {LB_FINDSTRINGEXACT, -1, u"ap", LB_ERR}, {LB_FINDSTRING, 7, u"p", 3},  // past the end: from the start
  };
  for (const Find& f : finds) {
    SCOPED_TRACE(std::string(f.text.begin(), f.text.end()));
    EXPECT_EQ(SendMessageW(list, f.message, static_cast<WPARAM>(f.after), reinterpret_cast<LPARAM>(f.text.c_str())),
              f.found);
  }
  // Item data stays with its item as others sort in before it.
  SendMessageW(list, LB_SETITEMDATA, 2, 0xBA);
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"avocado")), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 3, 0), 0xBA);
  EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"PE")), 4);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 4);
  // Deleting an item before the selection keeps the same item selected.
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(dialog.TakeCommands(), std::vector<Command>{});
}

TEST_F(ControlsTest, OnlyTheChangesTheSystemNotifiesReachTheParent) {
  struct Case {
    const char* name;
    std::function<void(ModalDialog&)> act;
    std::vector<Command> heard;
  };
  auto send = [](int id, UINT message, WPARAM wParam, const char16_t* text = nullptr) {
    return [=](ModalDialog& d) { SendMessageW(d.Item(id), message, wParam, reinterpret_cast<LPARAM>(text)); };
  };
  const Case cases[] = {
      {"SetWindowText on an edit", [](ModalDialog& d) { SetWindowTextW(d.Item(kName), u"x"); }, {{kName, EN_CHANGE}}},
      {"SetWindowText on a static", [](ModalDialog& d) { SetWindowTextW(d.Item(kLabel), u"x"); }, {}},
      {"EM_REPLACESEL", send(kName, EM_REPLACESEL, TRUE, u"x"), {{kName, EN_CHANGE}}},
      {"EM_REPLACESEL on a read-only edit", send(kNote, EM_REPLACESEL, TRUE, u"x"), {{kNote, EN_CHANGE}}},
      {"CB_SETCURSEL", send(kColour, CB_SETCURSEL, 1), {}},
      {"CB_SELECTSTRING", send(kColour, CB_SELECTSTRING, static_cast<WPARAM>(-1), u"bl"), {}},
      {"LB_SETCURSEL", send(kItems, LB_SETCURSEL, 1), {}},
      {"BM_SETCHECK", send(kAgree, BM_SETCHECK, BST_CHECKED), {}},
      {"CheckRadioButton", [](ModalDialog& d) { CheckRadioButton(d.Handle(), kSmall, kCustom, kLarge); }, {}},
      {"BM_CLICK", send(kAgree, BM_CLICK, 0), {{kAgree, BN_CLICKED}}},
      {"the user picks a combo item", [](ModalDialog& d) { driver::Select(d.Handle(), kColour, 1); },
       {{kColour, CBN_SELCHANGE}}},
      {"the user picks the item already selected",
       [](ModalDialog& d) {
         SendMessageW(d.Item(kColour), CB_SETCURSEL, 1, 0);
         driver::Select(d.Handle(), kColour, 1);
       },
       {}},
      {"the user opens and closes a combo's list",
       [](ModalDialog& d) {
         driver::Drop(d.Handle(), kColour, true);
         driver::Drop(d.Handle(), kColour, false);
       },
       {{kColour, CBN_DROPDOWN}, {kColour, CBN_CLOSEUP}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalDialog dialog(Form(), &Fill);
    c.act(dialog);
    EXPECT_EQ(dialog.TakeCommands(), c.heard);
  }
}

TEST_F(ControlsTest, ThreeStateAndComboTextFollowTheirState) {
  ModalDialog dialog(Form(), &Fill);
  const HWND d = dialog.Handle();
  std::vector<UINT> states;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(driver::Press(d, kThree));
    states.push_back(IsDlgButtonChecked(d, kThree));
  }
  EXPECT_EQ(states, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}));
  // A two-state box takes the third state as checked.
  SendMessageW(dialog.Item(kAgree), BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(IsDlgButtonChecked(d, kAgree), BST_CHECKED);
  // A drop-down list shows its selected item as its text.
  SendMessageW(dialog.Item(kColour), CB_SETCURSEL, 1, 0);
  EXPECT_EQ(driver::ViewOf(d)->Text(kColour), u"Blue");
  SendMessageW(dialog.Item(kColour), CB_SETITEMDATA, 1, 42);
  EXPECT_EQ(SendMessageW(dialog.Item(kColour), CB_GETITEMDATA, 1, 0), 42);
  EXPECT_EQ(SendMessageW(dialog.Item(kColour), CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(driver::ViewOf(d)->Text(kColour), u"");
}

TEST_F(ControlsTest, TheUserTypesIntoAComboBoxsOwnFieldWithinItsLimit) {
  constexpr int kPrinter = 24;
  DialogTemplate form = Form();
  form.items.push_back({ControlClass::kComboBox, kPrinter, u"", CBS_DROPDOWN | WS_TABSTOP, 100, 96, 80, 40});
  struct Case {
    WPARAM limit;  // 0: CB_LIMITTEXT never sent
    std::u16string typed, kept;
  };
  const Case cases[] = {
      {0, u"192.168.0.20", u"192.168.0.20"},
      {15, u"192.168.100.200", u"192.168.100.200"},
      {15, u"192.168.100.2001", u"192.168.100.200"},
      {2, u"名前です", u"名前"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zk::text::Narrow(c.typed));
    ModalDialog dialog(form, [&](HWND d) {
      Fill(d);
      SendDlgItemMessageW(d, kPrinter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"No Selection"));
      SendDlgItemMessageW(d, kPrinter, CB_SETCURSEL, 0, 0);
      if (c.limit != 0) SendDlgItemMessageW(d, kPrinter, CB_LIMITTEXT, c.limit, 0);
    });
    EXPECT_TRUE(driver::Type(dialog.Handle(), kPrinter, c.typed));
    EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kPrinter), c.kept);
    EXPECT_EQ(dialog.TakeCommands(), (std::vector<Command>{{kPrinter, CBN_EDITCHANGE}}));
    // Characters typed one by one stop at the limit too.
    SendMessageW(dialog.Item(kPrinter), WM_CHAR, u'9', 0);
    EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kPrinter),
              c.limit != 0 && c.kept.size() >= c.limit ? c.kept : c.kept + u"9");
  }
  // A drop-down list has no field to type into.
  ModalDialog dialog(form, &Fill);
  EXPECT_FALSE(driver::Type(dialog.Handle(), kColour, u"Red"));
  EXPECT_EQ(driver::ViewOf(dialog.Handle())->Text(kColour), u"");
  EXPECT_EQ(dialog.TakeCommands(), std::vector<Command>{});
}

}  // namespace

namespace {

// The selection of a combo box's field (start, end) as the view shows it.
std::pair<std::size_t, std::size_t> FieldSelection(HWND dialog, int id) {
  const auto view = driver::ViewOf(dialog);
  const auto* control = view->Control(id);
  return {control->selectionStart, control->selectionEnd};
}

}  // namespace

// A combo box's own field is edited as an edit field is: Tab selects its
// text so that typing replaces it, a click puts the caret without opening
// the list, Home, End and the arrows with Shift select; Up and Down still
// pick in the list, whose choice comes selected whole.
TEST_F(ControlsTest, AComboBoxsFieldIsEditedAsAnEditFieldIs) {
  constexpr int kPrinter = 24;
  DialogTemplate form = Form();
  form.items.push_back({ControlClass::kComboBox, kPrinter, u"", CBS_DROPDOWN | WS_TABSTOP, 100, 96, 80, 40});
  ModalDialog dialog(form, [](HWND d) {
    Fill(d);
    for (const char16_t* item : {u"No Selection", u"10.0.0.1"}) {
      SendDlgItemMessageW(d, kPrinter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendDlgItemMessageW(d, kPrinter, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageW(d, kPrinter, CB_LIMITTEXT, 15, 0);
  });
  const HWND d = dialog.Handle();
  const HWND combo = dialog.Item(kPrinter);
  using Selection = std::pair<std::size_t, std::size_t>;
  // Shift+Tab from the first field goes round to the box, its text selected.
  ASSERT_TRUE(driver::Key(d, VK_TAB, true));
  ASSERT_EQ(zk::test::FocusedId(d), kPrinter);
  EXPECT_EQ(FieldSelection(d, kPrinter), (Selection{0, 12}));
  DWORD start = 9, end = 9;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ((Selection{start, end}), (Selection{0, 12}));
  dialog.TakeCommands();
  for (const char16_t c : std::u16string(u"127")) SendMessageW(combo, WM_CHAR, c, 0);
  EXPECT_EQ(driver::ViewOf(d)->Text(kPrinter), u"127");
  EXPECT_EQ(dialog.TakeCommands(), (std::vector<Command>(3, Command{kPrinter, CBN_EDITCHANGE})));
  // A click puts the caret; the list stays closed.
  ASSERT_TRUE(driver::PlaceCaret(d, kPrinter, 1));
  EXPECT_EQ(FieldSelection(d, kPrinter), (Selection{1, 1}));
  EXPECT_FALSE(driver::ViewOf(d)->Control(kPrinter)->state.dropped);
  EXPECT_EQ(dialog.TakeCommands(), std::vector<Command>{});
  const struct {
    WPARAM key;
    bool shift;
    Selection selection;
  } steps[] = {
      {VK_HOME, false, {0, 0}}, {VK_END, true, {0, 3}},    {VK_LEFT, true, {0, 2}},
      {VK_RIGHT, false, {2, 2}}, {VK_HOME, true, {0, 2}}, {VK_END, false, {3, 3}},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(driver::Key(d, step.key, step.shift));
    EXPECT_EQ(FieldSelection(d, kPrinter), step.selection) << step.key << (step.shift ? " with Shift" : "");
  }
  ASSERT_TRUE(driver::Key(d, VK_LEFT, true));
  SendMessageW(combo, WM_CHAR, u'0', 0);
  EXPECT_EQ(driver::ViewOf(d)->Text(kPrinter), u"120");
  ASSERT_TRUE(driver::Key(d, VK_BACK));
  EXPECT_EQ(driver::ViewOf(d)->Text(kPrinter), u"12");
  // Down picks the next item, shown selected whole.
  ASSERT_TRUE(driver::Key(d, VK_DOWN));
  EXPECT_EQ(driver::ViewOf(d)->Text(kPrinter), u"10.0.0.1");
  EXPECT_EQ(FieldSelection(d, kPrinter), (Selection{0, 8}));
  // A drop-down list has no caret to place.
  EXPECT_FALSE(driver::PlaceCaret(d, kColour, 0));
}

// Typing into the field of a box whose list is open moves the list's
// choice to the first item that begins with the field's text (ignoring
// case), with the list showing it at its top as far as it can, silently:
// the field keeps what was typed, and the parent hears only the typing.
// None matching leaves none. The arrows go on from there and replace the
// field's text; Enter closes the list on the choice.
TEST_F(ControlsTest, TypingIntoAComboBoxsFieldMovesItsOpenListToTheFirstItemBeginningWithIt) {
  constexpr int kPrinter = 24;
  DialogTemplate form = Form();
  // Three rows of the list show under the closed box.
  form.items.push_back({ControlClass::kComboBox, kPrinter, u"", CBS_DROPDOWN | WS_TABSTOP, 100, 96, 80, 40});
  ModalDialog dialog(form, [](HWND d) {
    for (const char16_t* item : {u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo", u"Foxtrot", u"Golf", u"Hotel"}) {
      SendDlgItemMessageW(d, kPrinter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendDlgItemMessageW(d, kPrinter, CB_SETCURSEL, 0, 0);
  });
  const HWND d = dialog.Handle();
  const auto combo = [&] { return *driver::ViewOf(d)->Control(kPrinter); };
  ASSERT_TRUE(driver::Drop(d, kPrinter, true));
  dialog.TakeCommands();
  struct Step {
    const char* name;
    std::function<bool()> act;
    std::u16string text;
    int selection, top;
  };
  const Step steps[] = {
      {"a letter over the chosen item's text", [&] { return driver::TypeKeys(d, kPrinter, u"g"); }, u"g", 6, 5},
      {"none beginning so", [&] { return driver::TypeKeys(d, kPrinter, u"x"); }, u"gx", -1, 0},
      {"deleted back", [&] { return driver::Key(d, VK_BACK); }, u"g", 6, 5},
      {"another case", [&] { return driver::TypeKeys(d, kPrinter, u"O"); }, u"gO", 6, 5},
      {"all deleted: none", [&] { return driver::Key(d, VK_BACK) && driver::Key(d, VK_BACK); }, u"", -1, 0},
      {"one in the middle", [&] { return driver::TypeKeys(d, kPrinter, u"d"); }, u"d", 3, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.act());
    const auto shown = combo();
    EXPECT_EQ(shown.text, step.text);
    EXPECT_EQ(shown.state.selection, step.selection);
    EXPECT_EQ(SendDlgItemMessageW(d, kPrinter, CB_GETCURSEL, 0, 0), step.selection);
    EXPECT_EQ(shown.state.top, step.top);
    EXPECT_TRUE(shown.state.dropped);
    for (const auto& command : dialog.TakeCommands()) EXPECT_EQ(command, (Command{kPrinter, CBN_EDITCHANGE}));
  }
  // Down picks the next item and shows it in the field; past the last row
  // shown the list scrolls to show it.
  ASSERT_TRUE(driver::Key(d, VK_DOWN));
  EXPECT_EQ(combo().text, u"Echo");
  EXPECT_EQ(dialog.TakeCommands(), (std::vector<Command>{{kPrinter, CBN_SELCHANGE}}));
  ASSERT_TRUE(driver::Key(d, VK_DOWN));
  ASSERT_TRUE(driver::Key(d, VK_DOWN));
  EXPECT_EQ((std::pair{combo().state.selection, combo().state.top}), (std::pair{6, 4}));
  // Enter closes the list on the choice.
  dialog.TakeCommands();
  ASSERT_TRUE(driver::Key(d, VK_RETURN));
  EXPECT_FALSE(combo().state.dropped);
  EXPECT_EQ(combo().text, u"Golf");
  EXPECT_EQ(dialog.TakeCommands(), (std::vector<Command>{{kPrinter, CBN_CLOSEUP}}));
  // Opened again, the list shows its choice first, as far as it can.
  ASSERT_TRUE(driver::Drop(d, kPrinter, true));
  EXPECT_EQ(combo().state.top, 5);
  // Items deleted under it, it shows no rows past its last.
  for (int i = 0; i < 4; ++i) SendDlgItemMessageW(d, kPrinter, CB_DELETESTRING, 0, 0);
  EXPECT_EQ(combo().state.top, 1);
}
