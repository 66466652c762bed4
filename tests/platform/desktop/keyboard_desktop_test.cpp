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

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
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

// A dialog of the test's shown on the display, its window given the
// keyboard with no click on it.
class KeyboardDesktopTest : public zk::test::DisplayTest {
 protected:
  void Show(const DialogTemplate& form, DLGPROC procedure) {
    owner_ = std::make_unique<WindowThread>(
        [&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, procedure, 0); });
    dialog_ = owner_->Window();
    ASSERT_NE(dialog_, nullptr);
    std::string problem;
    host_ = zk::desktop::DesktopHost::Start(problem);
    ASSERT_TRUE(host_) << problem;
    window_ = server_->FindWindow(zk::text::Narrow(form.caption));
    ASSERT_TRUE(window_);
    ASSERT_TRUE(server_->XdoTool({"windowfocus", "--sync", std::to_string(*window_)}));
  }
  void TearDown() override {
    host_.reset();
    owner_.reset();
  }

  zk::windows::driver::DialogView View() const { return *zk::windows::driver::ViewOf(dialog_); }
  bool Focused(int id) const {
    const auto shown = View();
    const auto* control = shown.Control(id);
    return control != nullptr && control->focused;
  }

  std::unique_ptr<WindowThread> owner_;
  HWND dialog_ = nullptr;
  std::unique_ptr<zk::desktop::DesktopHost> host_;
  std::optional<zk::test::XWindow> window_;
};

TEST_F(KeyboardDesktopTest, TabSpaceArrowsAndEnterOperateTheWholeDialog) {
  {
    std::lock_guard guard(lock);
    pressed.clear();
  }
  const DialogTemplate form = Form();
  ASSERT_NO_FATAL_FAILURE(Show(form, &Options));
  const auto key = [&](const std::string& name) { return server_->XdoTool({"key", name}).has_value(); };
  // The window shows the model's picture, its focus mark included.
  const auto shownAsDrawn = [&] {
    const auto shot = server_->Screenshot(*window_);
    const auto drawn = zk::windows::RenderDialog(dialog_);
    return shot && drawn && shot->rgb == drawn->rgb;
  };

  // The field, the first tab stop, has the focus as the window opens: the
  // typing goes there with no Tab first.
  ASSERT_TRUE(Await([&] { return Focused(kHolder); }));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "Aoi"}));
  EXPECT_TRUE(Await([&] { return View().Text(kHolder) == u"Aoi"; })) << zk::text::Narrow(View().Text(kHolder));

  // Alt with the button's marked letter presses it; the letter is no typing.
  ASSERT_TRUE(key("alt+v"));
  EXPECT_TRUE(Await([&] { return Pressed() == std::vector<int>{kPreview}; }));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "!"}));
  EXPECT_TRUE(Await([&] { return View().Text(kHolder) == u"Aoi!"; })) << zk::text::Narrow(View().Text(kHolder));

  // The check box: Space checks it; typed letters do not reach the field.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return Focused(kLaminate); }));
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(Await([&] { return View().Control(kLaminate)->state.checked; }));
  EXPECT_TRUE(Await(shownAsDrawn));
  ASSERT_TRUE(server_->XdoTool({"type", "x"}));

  // The radio group: Down moves the check on to Fast.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return Focused(kEco); }));
  ASSERT_TRUE(key("Down"));
  EXPECT_TRUE(Await([&] { return Focused(kFast) && View().Control(kFast)->state.checked; }));
  EXPECT_FALSE(View().Control(kEco)->state.checked);

  // The combo box: Down picks the next finish.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return Focused(kFinish); }));
  ASSERT_TRUE(key("Down"));
  EXPECT_TRUE(Await([&] { return View().Text(kFinish) == u"Matte"; }));
  // A letter picks the finish it begins with.
  ASSERT_TRUE(server_->XdoTool({"type", "g"}));
  EXPECT_TRUE(Await([&] { return View().Text(kFinish) == u"Gloss"; }));
  ASSERT_TRUE(key("Down"));
  EXPECT_TRUE(Await([&] { return View().Text(kFinish) == u"Matte"; }));

  // A push button: the window marks it, Space presses it.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return Focused(kPreview); }));
  EXPECT_TRUE(Await(shownAsDrawn));
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(Await([&] { return Pressed() == std::vector<int>{kPreview, kLaminate, kFast, kPreview}; }));

  // Shift+Tab goes back; Enter away from a push button presses the
  // default one.
  ASSERT_TRUE(key("shift+Tab"));
  ASSERT_TRUE(Await([&] { return Focused(kFinish); }));
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(Await([&] { return Pressed() == std::vector<int>{kPreview, kLaminate, kFast, kPreview, IDOK}; }));
  EXPECT_EQ(View().Text(kHolder), u"Aoi!");
}

// A field, then a drop-down list with three finishes beginning with G.
DialogTemplate FieldThenList() {
  DialogTemplate form;
  form.caption = u"Card finish";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = 60;
  form.items = {
      {ControlClass::kEdit, kHolder, u"", WS_TABSTOP, 10, 8, 120, 12},
      {ControlClass::kComboBox, kFinish, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 26, 80, 60},
  };
  return form;
}

INT_PTR Finishes(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  for (const char16_t* finish : {u"Gloss", u"Grain", u"Green", u"Matte"}) {
    SendDlgItemMessageW(dialog, kFinish, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(finish));
  }
  SendDlgItemMessageW(dialog, kFinish, CB_SETCURSEL, 3, 0);
  return TRUE;
}

// A letter typed just after Tab left the field picks in the list once,
// whether the window had followed the focus to the list when the letter
// came or not; and a letter the display gives as text alone (an input
// method's) picks there too. Each pick goes on to the next finish with G.
TEST_F(KeyboardDesktopTest, ALetterTypedAsTheFocusLeavesTheFieldForAListPicksThereOnce) {
  const DialogTemplate form = FieldThenList();
  ASSERT_NO_FATAL_FAILURE(Show(form, &Finishes));
  std::uint32_t shown = 0;
  ASSERT_TRUE(Await([&] {
    SDL_Window* focused = SDL_GetKeyboardFocus();
    if (focused == nullptr || std::string(SDL_GetWindowTitle(focused)) != "Card finish") return false;
    shown = SDL_GetWindowID(focused);
    return true;
  }));

  const auto keyDown = [&](SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = shown;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    return event;
  };
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = shown;
  text.text.text[0] = 'g';
  // Back to the field, which the window follows (it takes typing again);
  // the picks queued before Shift+Tab have all been made by then.
  const auto backToTheField = [&] {
    return server_->XdoTool({"key", "shift+Tab"}) &&
           Await([&] { return Focused(kHolder) && SDL_IsTextInputActive() == SDL_TRUE; });
  };
  ASSERT_TRUE(Await([&] { return Focused(kHolder) && SDL_IsTextInputActive() == SDL_TRUE; }));

  // Tab and the letter (its key and its text) come at once: the window
  // takes the letter while its focus is still the field's.
  std::array<SDL_Event, 3> typed{keyDown(SDLK_TAB), keyDown(SDLK_g), text};
  ASSERT_EQ(SDL_PeepEvents(typed.data(), static_cast<int>(typed.size()), SDL_ADDEVENT, 0, 0), 3);
  EXPECT_TRUE(Await([&] { return Focused(kFinish) && View().Text(kFinish) == u"Gloss"; }))
      << zk::text::Narrow(View().Text(kFinish));
  ASSERT_TRUE(backToTheField());
  EXPECT_EQ(View().Text(kFinish), u"Gloss");

  // The focus is on the list when the letter comes: its key and its text
  // (the display makes text of keys whichever control has the keyboard)
  // pick once.
  ASSERT_TRUE(server_->XdoTool({"key", "Tab"}));
  ASSERT_TRUE(Await([&] { return Focused(kFinish); }));
  ASSERT_TRUE(server_->XdoTool({"key", "g"}));
  EXPECT_TRUE(Await([&] { return View().Text(kFinish) == u"Grain"; })) << zk::text::Narrow(View().Text(kFinish));
  ASSERT_TRUE(backToTheField());
  EXPECT_EQ(View().Text(kFinish), u"Grain");

  // An input method gives the letter as text with no key: after Tab, still
  // in the field's time, it picks in the list too.
  std::array<SDL_Event, 2> committed{keyDown(SDLK_TAB), text};
  ASSERT_EQ(SDL_PeepEvents(committed.data(), static_cast<int>(committed.size()), SDL_ADDEVENT, 0, 0), 2);
  EXPECT_TRUE(Await([&] { return Focused(kFinish) && View().Text(kFinish) == u"Green"; }))
      << zk::text::Narrow(View().Text(kFinish));
  ASSERT_TRUE(backToTheField());
  EXPECT_EQ(View().Text(kFinish), u"Green");
  EXPECT_EQ(View().Text(kHolder), u"");
}

}  // namespace keyboard_desktop_test
