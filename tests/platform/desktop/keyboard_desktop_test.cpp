// A dialog on the display walked with the keyboard only: it opens with the
// focus on its first tab stop (a field, which takes the typing), Tab
// reaches every other one (a check box, a radio group, a combo box,
// buttons) and the window shows which one has the focus; Space checks and
// presses, Alt with a button's marked letter presses it, the arrows move in
// a radio group and a combo box, a letter picks in a combo box, Enter
// presses the default button.
#include "platform/desktop/desktop_host.h"
#include "platform/text/utf.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace keyboard_desktop_test {

using zk::test::Await;
using zk::test::WindowThread;

constexpr int kHolder = 70, kLaminate = 71, kEco = 72, kFast = 73, kFinish = 74, kPreview = 75;

// The buttons the dialog heard pressed, in turn.
std::mutex lock;
std::vector<int> pressed;

std::vector<int> Pressed() {
  std::lock_guard guard(lock);
  return pressed;
}

INT_PTR Options(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* finish : {u"Gloss", u"Matte"}) {
      SendDlgItemMessageW(dialog, kFinish, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(finish));
    }
    SendDlgItemMessageW(dialog, kFinish, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog, kEco, BST_CHECKED);
    return TRUE;
  }
  if (message == WM_COMMAND && CommandCode(wParam) == BN_CLICKED) {
    std::lock_guard guard(lock);
    pressed.push_back(CommandId(wParam));
  }
  return FALSE;
}

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Card options";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = 110;
  form.items = {
      {ControlClass::kEdit, kHolder, u"", WS_TABSTOP, 10, 8, 120, 12},
      {ControlClass::kButton, kLaminate, u"Laminate", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 26, 80, 10},
      {ControlClass::kButton, kEco, u"Eco", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 40, 60, 10},
      {ControlClass::kButton, kFast, u"Fast", BS_AUTORADIOBUTTON, 10, 52, 60, 10},
      {ControlClass::kComboBox, kFinish, u"", CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP, 100, 26, 80, 50},
      {ControlClass::kButton, kPreview, u"Pre&view", BS_PUSHBUTTON | WS_TABSTOP, 30, 88, 60, 14},
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 88, 60, 14},
  };
  return form;
}

using KeyboardDesktopTest = zk::test::DisplayTest;

TEST_F(KeyboardDesktopTest, TabSpaceArrowsAndEnterOperateTheWholeDialog) {
  {
    std::lock_guard guard(lock);
    pressed.clear();
  }
  const DialogTemplate form = Form();
  WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &Options, 0); });
  HWND dialog = owner.Window();
  ASSERT_NE(dialog, nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Card options");
  ASSERT_TRUE(window);
  // The keyboard is the window's, with no click on it.
  ASSERT_TRUE(server_->XdoTool({"windowfocus", "--sync", std::to_string(*window)}));

  const auto view = [&] { return *zk::windows::driver::ViewOf(dialog); };
  const auto focused = [&](int id) {
    const auto shown = view();
    const auto* control = shown.Control(id);
    return control != nullptr && control->focused;
  };
  const auto key = [&](const std::string& name) { return server_->XdoTool({"key", name}).has_value(); };
  // The window shows the model's picture, its focus mark included.
  const auto shownAsDrawn = [&] {
    const auto shot = server_->Screenshot(*window);
    const auto drawn = zk::windows::RenderDialog(dialog);
    return shot && drawn && shot->rgb == drawn->rgb;
  };

  // The field, the first tab stop, has the focus as the window opens: the
  // typing goes there with no Tab first.
  ASSERT_TRUE(Await([&] { return focused(kHolder); }));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "Aoi"}));
  EXPECT_TRUE(Await([&] { return view().Text(kHolder) == u"Aoi"; })) << zk::text::Narrow(view().Text(kHolder));

  // Alt with the button's marked letter presses it; the letter is no typing.
  ASSERT_TRUE(key("alt+v"));
  EXPECT_TRUE(Await([&] { return Pressed() == std::vector<int>{kPreview}; }));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "!"}));
  EXPECT_TRUE(Await([&] { return view().Text(kHolder) == u"Aoi!"; })) << zk::text::Narrow(view().Text(kHolder));

  // The check box: Space checks it; typed letters do not reach the field.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return focused(kLaminate); }));
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(Await([&] { return view().Control(kLaminate)->state.checked; }));
  EXPECT_TRUE(Await(shownAsDrawn));
  ASSERT_TRUE(server_->XdoTool({"type", "x"}));

  // The radio group: Down moves the check on to Fast.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return focused(kEco); }));
  ASSERT_TRUE(key("Down"));
  EXPECT_TRUE(Await([&] { return focused(kFast) && view().Control(kFast)->state.checked; }));
  EXPECT_FALSE(view().Control(kEco)->state.checked);

  // The combo box: Down picks the next finish.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return focused(kFinish); }));
  ASSERT_TRUE(key("Down"));
  EXPECT_TRUE(Await([&] { return view().Text(kFinish) == u"Matte"; }));
  // A letter picks the finish it begins with.
  ASSERT_TRUE(server_->XdoTool({"type", "g"}));
  EXPECT_TRUE(Await([&] { return view().Text(kFinish) == u"Gloss"; }));
  ASSERT_TRUE(key("Down"));
  EXPECT_TRUE(Await([&] { return view().Text(kFinish) == u"Matte"; }));

  // A push button: the window marks it, Space presses it.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return focused(kPreview); }));
  EXPECT_TRUE(Await(shownAsDrawn));
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(Await([&] { return Pressed() == std::vector<int>{kPreview, kLaminate, kFast, kPreview}; }));

  // Shift+Tab goes back; Enter away from a push button presses the
  // default one.
  ASSERT_TRUE(key("shift+Tab"));
  ASSERT_TRUE(Await([&] { return focused(kFinish); }));
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(Await([&] { return Pressed() == std::vector<int>{kPreview, kLaminate, kFast, kPreview, IDOK}; }));
  EXPECT_EQ(view().Text(kHolder), u"Aoi!");
}

}  // namespace keyboard_desktop_test
