// The dialog layer and its test driver: dialogs on a thread of their own,
// the test acting as the user from another.
#include "platform/windows/dialogs.h"
#include "platform/windows/remote_driver.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

namespace driver = zk::windows::driver;
using zk::test::AwaitDialogs;

// Control ids of the forms built below; GetDlgItem and the driver both find a control by its id,
// so these must differ from each other and from IDOK and IDCANCEL.
constexpr int kName = 10, kAgree = 11, kColour = 12, kItems = 13, kGroup = 14, kLabel = 15;

// Each call returns a fresh 200 by 140 template with eight items, so a test may change its copy,
// as the owned-dialogs test does when it clears WS_VISIBLE.
DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Settings";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  // Only a visible dialog is listed by driver::OpenDialogs; the owned-dialogs test shows that a
  // hidden one is not.
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = 140;
  form.items = {
      {ControlClass::kStatic, kLabel, u"Name:", 0, 10, 10, 40, 10},
      {ControlClass::kEdit, kName, u"", WS_TABSTOP, 50, 8, 100, 12},
      {ControlClass::kButton, kAgree, u"Agree", BS_AUTOCHECKBOX, 10, 26, 80, 10},
      {ControlClass::kComboBox, kColour, u"", 0, 10, 40, 80, 60},
      {ControlClass::kButton, kGroup, u"Items", BS_GROUPBOX, 100, 40, 90, 60},
      {ControlClass::kListBox, kItems, u"", LBS_NOTIFY, 104, 50, 80, 40},
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON, 40, 110, 50, 14},
      {ControlClass::kButton, IDCANCEL, u"Cancel", 0, 100, 110, 50, 14},
  };
  return form;
}

// What the form's procedure saw, in order, on its own thread.
struct Seen {
  // Each WM_COMMAND as (control id, notification code), in arrival order; the first test compares
  // the whole list.
  std::vector<std::pair<int, WORD>> commands;
  // The thread the procedure last handled a WM_COMMAND on.
  std::thread::id thread;
  // The name field's text when OK or Cancel ended the dialog; both paths set it.
  std::u16string nameAtOk;
};

// The Seen pointer comes as WM_INITDIALOG's lParam from DialogBoxIndirectParamW and is kept in
// GWLP_USERDATA, so later messages can reach it.
INT_PTR FormProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Nothing was stored before this, so a message that arrives earlier reads null user data and
    // is refused below.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    SendDlgItemMessageW(dialog, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Red"));
    SendDlgItemMessageW(dialog, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Blue"));
    SendDlgItemMessageW(dialog, kItems, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"One"));
    SendDlgItemMessageW(dialog, kItems, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Two"));
    // The EN_CHANGE branch below enables OK once the field has text and disables it again if the
    // field is emptied.
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);  // until a name is typed
    return TRUE;
  }
  auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  // Returning FALSE hands every message other than WM_COMMAND, and any command that arrives
  // without a Seen, to default handling.
  if (message != WM_COMMAND || seen == nullptr) return FALSE;
  seen->thread = std::this_thread::get_id();
  seen->commands.emplace_back(CommandId(wParam), CommandCode(wParam));
  if (CommandId(wParam) == kName && CommandCode(wParam) == EN_CHANGE) {
    EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLengthW(GetDlgItem(dialog, kName)) > 0);
  }
  if (CommandId(wParam) == IDOK || CommandId(wParam) == IDCANCEL) {
    // GetDlgItemTextW cuts a longer name to 63 characters plus the terminator.
    WCHAR name[64];
    GetDlgItemTextW(dialog, kName, name, 64);
    seen->nameAtOk = name;
    // Cancel gives 0 and OK gives 100 plus the Agree box's check state, so OK with Agree checked
    // (state 1) gives the 101 the first test expects.
    EndDialog(dialog, CommandId(wParam) == IDOK ? 100 + static_cast<int>(IsDlgButtonChecked(dialog, kAgree)) : 0);
  }
  return TRUE;
}

class DialogsTest : public zk::test::TempSysrootTest {};

TEST_F(DialogsTest, AModalDialogIsFilledInAndEndedByTheUser) {
  Seen seen;
  // Carries the dialog thread's id to the test thread, so the test can check later that the
  // procedure ran there and not on the thread that drives it.
  std::promise<std::thread::id> ui;
  auto result = std::async(std::launch::async, [&] {
    ui.set_value(std::this_thread::get_id());
    const DialogTemplate form = Form();
    // `form` is a local that lives until DialogBoxIndirectParamW returns, which the dialog needs
    // because it reads the template.
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, &FormProcedure, reinterpret_cast<LPARAM>(&seen));
  });
  // Blocks until the dialog thread has started.
  const std::thread::id uiThread = ui.get_future().get();
  const auto open = AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const driver::DialogView& form = open[0];
  EXPECT_EQ(form.caption, u"Settings");
  EXPECT_EQ(form.Text(kLabel), u"Name:");
  ASSERT_NE(form.Control(IDOK), nullptr);
  EXPECT_TRUE(form.Control(IDOK)->isDefault);
  // Still disabled by WM_INITDIALOG, because nothing has been typed yet.
  EXPECT_FALSE(form.Control(IDOK)->enabled);
  // The combo's items are the two CB_ADDSTRING calls made in WM_INITDIALOG, in that order.
  EXPECT_EQ(form.Control(kColour)->state.items, (std::vector<std::u16string>{u"Red", u"Blue"}));

  // The user cannot press a disabled button, nor reach a missing control.
  EXPECT_FALSE(driver::Press(form.handle, IDOK));
  // No item has id 999.
  EXPECT_FALSE(driver::Press(form.handle, 999));
  // kAgree is a checkbox, so Type refuses it.
  EXPECT_FALSE(driver::Type(form.handle, kAgree, u"x"));
  EXPECT_TRUE(driver::Type(form.handle, kName, u"Hanako"));
  EXPECT_TRUE(driver::Press(form.handle, kAgree));
  EXPECT_TRUE(driver::Select(form.handle, kColour, 1));
  // The list holds two strings, so index 2 is out of range and refused; index 0 is the first
  // string.
  EXPECT_FALSE(driver::Select(form.handle, kItems, 2));
  EXPECT_TRUE(driver::Select(form.handle, kItems, 0));
  // The view is read again after the actions; the checks below read this fresh view.
  const auto now = driver::ViewOf(form.handle);
  ASSERT_TRUE(now);
  EXPECT_TRUE(now->Control(IDOK)->enabled);
  EXPECT_TRUE(now->Control(kAgree)->state.checked);
  EXPECT_EQ(now->Control(kColour)->state.selection, 1);
  // OK is enabled now, and pressing it runs the IDOK path with Agree checked, which ends the
  // dialog with 101.
  EXPECT_TRUE(driver::Press(form.handle, IDOK));

  EXPECT_EQ(result.get(), 101);
  EXPECT_FALSE(IsWindow(form.handle));
  EXPECT_EQ(seen.thread, uiThread);
  EXPECT_EQ(seen.nameAtOk, u"Hanako");
  // The focus follows the user's clicks: into the field, then the list.
  const std::vector<std::pair<int, WORD>> expected{
      {kName, EN_SETFOCUS},    {kName, EN_CHANGE},      {kName, EN_KILLFOCUS},  {kAgree, BN_CLICKED},
      {kColour, CBN_SELCHANGE}, {kItems, LBN_SETFOCUS}, {kItems, LBN_SELCHANGE}, {kItems, LBN_KILLFOCUS},
      {IDOK, BN_CLICKED}};
  // Typing gives one EN_CHANGE for the whole string, and the refused Press, Type and Select calls
  // add nothing to the list.
  EXPECT_EQ(seen.commands, expected);
  // Once the dialog has ended, nothing is left listed.
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

TEST_F(DialogsTest, MessageBoxesAnswerWithThePressedButton) {
  // A box type, the buttons it must show in order, and the one to press; MessageBoxW must return
  // that button's id.
  struct Case {
    UINT type;
    std::vector<int> buttons;
    int press;
  };
  const Case cases[] = {{MB_OK, {IDOK}, IDOK},
                        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
                        {MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, IDRETRY},
                        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE}};
  for (const Case& c : cases) {
    // The box runs on its own thread so this thread can find and answer it; `c` is captured by
    // reference and stays valid because answer.get() below waits for that thread before the next
    // case.
    auto answer = std::async(std::launch::async, [&] { return MessageBoxW(nullptr, u"Card jam", u"ZK", c.type); });
    const auto open = AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].caption, u"ZK");
    // The box's message text is found under the id kMessageBoxTextId.
    EXPECT_EQ(open[0].Text(kMessageBoxTextId), u"Card jam");
    std::vector<int> buttons;
    // Buttons are gathered in the order of the box's controls, so the check fixes their order as
    // well.
    for (const auto& control : open[0].controls) {
      if (control.controlClass == ControlClass::kButton) buttons.push_back(control.id);
    }
    EXPECT_EQ(buttons, c.buttons);
    // Escape is no answer where the box has no Cancel.
    if (c.type == MB_YESNO) {
      EXPECT_TRUE(driver::PressEscape(open[0].handle));
    }
    EXPECT_EQ(driver::OpenDialogs().size(), 1u);
    EXPECT_TRUE(driver::Press(open[0].handle, c.press));
    // Waits for MessageBoxW to return the pressed button's id.
    EXPECT_EQ(answer.get(), c.press);
  }
}

// Accepts WM_INITDIALOG and leaves every other message to default handling.
INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// OK asks in a box whose answer it keeps; Cancel ends the dialog.
std::atomic<int> boxAnswer{0};
// On OK, a Yes/No box owned by the dialog runs inside the WM_COMMAND handling, and its answer is
// stored when it returns; boxAnswer is atomic because the test thread reads it while the dialog
// thread writes it.
INT_PTR Asking(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return message == WM_INITDIALOG ? TRUE : FALSE;
  if (CommandId(wParam) == IDOK) boxAnswer = MessageBoxW(dialog, u"Print the card now?", u"Printing", MB_YESNO);
  if (CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  return TRUE;
}

// A box takes the focus on its default button, so Tab goes on to the next
// one and Space presses the focused one; once answered, the field the user
// was typing in has the focus again.
TEST_F(DialogsTest, ABoxFocusesItsDefaultButtonAndGivesTheFocusBack) {
  // boxAnswer is a global, so it is reset before each run.
  boxAnswer = 0;
  auto result = std::async(std::launch::async, [] {
    const DialogTemplate form = Form();
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, &Asking, 0);
  });
  const auto open = AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  HWND form = open[0].handle;
  // The caret in the name field gives that field the focus; Enter then reaches OK, the default
  // button, and Asking opens the box.
  ASSERT_TRUE(driver::PlaceCaret(form, kName, 0));
  ASSERT_TRUE(driver::Key(form, VK_RETURN));
  // Waits for the dialog captioned "Printing", which is the box Asking opens.
  const auto box = zk::test::AwaitDialog(&driver::OpenDialogs, [](const auto& d) { return d.caption == u"Printing"; });
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->Control(IDYES)->focused);
  EXPECT_FALSE(driver::ViewOf(form)->Control(kName)->focused);
  // From Yes, Tab moves the focus to No and Space presses it, so boxAnswer becomes IDNO.
  ASSERT_TRUE(driver::Key(box->handle, VK_TAB));
  ASSERT_TRUE(driver::Key(box->handle, VK_SPACE));
  // Lets the dialog thread store the answer and restore the focus before they are read.
  ASSERT_TRUE(zk::windows::AwaitIdle(form));
  EXPECT_EQ(boxAnswer.load(), IDNO);
  EXPECT_TRUE(driver::ViewOf(form)->Control(kName)->focused);
  // Escape acts as Cancel, so Asking ends the dialog with 0.
  ASSERT_TRUE(driver::Key(form, VK_ESCAPE));
  EXPECT_EQ(result.get(), 0);
}

TEST_F(DialogsTest, OwnedDialogsGoWithTheirOwnerAndHiddenOnesAreNotOpen) {
  DialogTemplate hidden = Form();
  // With WS_VISIBLE cleared, the owner is not listed by OpenDialogs.
  hidden.style &= ~WS_VISIBLE;
  // CreateDialogIndirectParamW returns at once with the window, and the dialog lives on this
  // thread.
  HWND owner = CreateDialogIndirectParamW(nullptr, &hidden, nullptr, &Quiet, 0);
  ASSERT_NE(owner, nullptr);
  EXPECT_TRUE(driver::OpenDialogs().empty());
  const DialogTemplate shown = Form();
  HWND owned = CreateDialogIndirectParamW(nullptr, &shown, owner, &Quiet, 0);
  ASSERT_NE(owned, nullptr);
  // GetParent gives the owner that was passed at creation.
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_EQ(driver::OpenDialogs().size(), 1u);
  // The edit's handle is kept so the test can check that it is destroyed along with its dialog.
  HWND edit = GetDlgItem(owned, kName);
  EXPECT_TRUE(SetDlgItemTextW(owned, kName, u"abc"));
  WCHAR text[3];
  // A buffer of 3 holds two characters plus the terminator, so "abc" comes back as "ab" with a
  // count of 2.
  EXPECT_EQ(GetDlgItemTextW(owned, kName, text, 3), 2u);  // cut to the buffer
  EXPECT_EQ(std::u16string(text), u"ab");
  EXPECT_EQ(GetDlgItem(owned, 999), nullptr);
  // Destroying the owner destroys the dialog it owns and that dialog's controls.
  EXPECT_TRUE(DestroyWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

// What a modal dialog's procedure saw of its owner when it ended itself.
struct OwnerAtEnd {
  // Set by the test before the modal dialog starts.
  HWND owner = nullptr;
  // Both flags start at the opposite of the values the test expects, so a step that never runs
  // fails the checks.
  BOOL enabledWhileUp = TRUE;
  BOOL enabledAfterEnd = FALSE;
};

// Ends the dialog with 7 during WM_INITDIALOG, reading the owner's enabled state just before and
// just after EndDialog.
INT_PTR EndsAtOnce(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* seen = reinterpret_cast<OwnerAtEnd*>(lParam);
  seen->enabledWhileUp = IsWindowEnabled(seen->owner);
  EndDialog(dialog, 7);
  seen->enabledAfterEnd = IsWindowEnabled(seen->owner);
  return TRUE;
}

// As on the system, EndDialog gives the owner back its input at once: a user
// (or test) acting on the owner right after the answer must not find it
// still disabled until the dialog's loop wakes up.
TEST_F(DialogsTest, EndDialogEnablesTheOwnerAtOnce) {
  const DialogTemplate form = Form();
  OwnerAtEnd seen;
  // A modeless owner on the test thread; the modal dialog below disables it while it is up.
  seen.owner = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Quiet, 0);
  ASSERT_NE(seen.owner, nullptr);
  const DialogTemplate box = Form();
  // The modal dialog runs on the test thread and returns the 7 that EndsAtOnce gave EndDialog.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &box, seen.owner, &EndsAtOnce, reinterpret_cast<LPARAM>(&seen)), 7);
  EXPECT_FALSE(seen.enabledWhileUp);
  EXPECT_TRUE(seen.enabledAfterEnd);
  EXPECT_TRUE(IsWindowEnabled(seen.owner));
  EXPECT_TRUE(DestroyWindow(seen.owner));
}

TEST_F(DialogsTest, AnActionThatEndsTheDialogReturnsWhileItsThreadGoesOn) {
  // The dialog's thread goes on to other work once the dialog is over, and
  // pumps no messages until the action has returned.
  Seen seen;
  // Holds the dialog thread after the dialog returns, so that thread pumps no messages until the
  // test releases it.
  std::promise<void> released;
  auto result = std::async(std::launch::async, [&] {
    const DialogTemplate form = Form();
    const INT_PTR answer = DialogBoxIndirectParamW(nullptr, &form, nullptr, &FormProcedure, reinterpret_cast<LPARAM>(&seen));
    released.get_future().wait();
    return answer;
  });
  const auto open = AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  // Press runs on a thread of its own so the test can wait on it with a time limit.
  auto press = std::async(std::launch::async, [&] { return driver::Press(open[0].handle, IDCANCEL); });
  // Press must return within 10 seconds while the dialog thread is parked on `released`.
  const bool returned = press.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // The release comes before the checks, so the dialog thread can finish and result.get() can
  // return.
  released.set_value();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(press.get());
  EXPECT_EQ(result.get(), 0);
}

TEST_F(DialogsTest, AnotherProcessesDriverSeesAndPressesTheSameDialogs) {
  // Served and reached in one process here; the listener's test does it
  // across processes.
  auto server = driver::RemoteDriverServer::Start("dialogs-test");
  ASSERT_TRUE(server);
  // Start refuses a name that holds "../".
  EXPECT_FALSE(driver::RemoteDriverServer::Start("../escape"));
  Seen seen;
  auto result = std::async(std::launch::async, [&] {
    const DialogTemplate form = Form();
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, &FormProcedure, reinterpret_cast<LPARAM>(&seen));
  });
  // Connects under the same name the server was started with.
  auto remote = driver::RemoteDriver::Connect("dialogs-test");
  ASSERT_TRUE(remote);
  // AwaitDialogs takes a lambda here, so the list it reads is the remote one.
  const auto open = AwaitDialogs([&] { return remote->OpenDialogs(); });
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].caption, u"Settings");
  EXPECT_FALSE(open[0].Control(IDOK)->enabled);
  // The typed text, with non-ASCII characters and a newline, must cross the connection unchanged
  // in both directions.
  EXPECT_TRUE(remote->Type(open[0].handle, kName, u"名前 two\nlines"));
  EXPECT_EQ(remote->OpenDialogs()[0].Text(kName), u"名前 two\nlines");
  EXPECT_TRUE(remote->Press(open[0].handle, IDCANCEL));
  EXPECT_EQ(result.get(), 0);
  // Cancel also records the name, so nameAtOk holds the typed text.
  EXPECT_EQ(seen.nameAtOk, u"名前 two\nlines");
}

}  // namespace
