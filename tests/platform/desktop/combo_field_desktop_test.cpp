// A combo box with a field of its own on the display, as the TCP/IP port
// page has one for the printer's address: Tab selects its text so that what
// is typed replaces it, a click in the field puts the caret there and only
// the drop button opens the list, Home and Shift+End select, and the window
// shows the selection as the model's picture has it.
#include "platform/desktop/desktop_host.h"
#include "platform/text/utf.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace combo_field_desktop_test {

using zk::test::Await;
using zk::test::WindowThread;

constexpr int kName = 80, kPrinter = 81;

INT_PTR PortProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* item : {u"No Selection", u"10.0.0.1"}) {
      SendDlgItemMessageW(dialog, kPrinter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendDlgItemMessageW(dialog, kPrinter, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageW(dialog, kPrinter, CB_LIMITTEXT, 15, 0);
    return TRUE;
  }
  return FALSE;
}

using ComboFieldDesktopTest = zk::test::DisplayTest;

TEST_F(ComboFieldDesktopTest, TheFieldTakesTheCaretTheSelectionAndTheTyping) {
  DialogTemplate form;
  form.caption = u"Printer port";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 180;
  form.cy = 90;
  form.items = {
      {ControlClass::kEdit, kName, u"ZK Port", WS_TABSTOP, 10, 8, 120, 12},
      {ControlClass::kComboBox, kPrinter, u"", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 10, 28, 120, 60},
  };
  WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &PortProcedure, 0); });
  HWND dialog = owner.Window();
  ASSERT_NE(dialog, nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Printer port");
  ASSERT_TRUE(window);
  ASSERT_TRUE(server_->XdoTool({"windowfocus", "--sync", std::to_string(*window)}));
  const auto combo = [&] { return *zk::windows::driver::ViewOf(dialog)->Control(kPrinter); };
  const auto selection = [&] {
    const auto c = combo();
    return std::pair(c.selectionStart, c.selectionEnd);
  };
  const auto key = [&](const std::string& name) { return server_->XdoTool({"key", name}).has_value(); };
  const auto item = zk::windows::LayoutOf(dialog)->items[1];
  const auto box = zk::windows::HitRect(item);
  // How far the highlight of a selection runs along the field's middle row
  // on the display, in pixels.
  const auto highlighted = [&] {
    const auto shot = server_->Screenshot(*window);
    int run = 0;
    const int y = (box.top + box.bottom) / 2;
    for (int x = box.left; shot && x < box.right; ++x) {
      const std::uint8_t* p = shot->rgb.data() + (static_cast<std::size_t>(y) * shot->width + x) * 3;
      if (zk::windows::Rgb(p[0], p[1], p[2]) == zk::windows::palette::kHighlight) ++run;
    }
    return run;
  };

  // Tab from the name field: the box's text comes selected, and shows so;
  // typing replaces it.
  ASSERT_TRUE(Await([&] { return zk::windows::driver::ViewOf(dialog)->Control(kName)->focused; }));
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(Await([&] { return combo().focused && selection() == std::pair<std::size_t, std::size_t>{0, 12}; }));
  EXPECT_TRUE(Await([&] { return highlighted() > 40; }));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "127"}));
  EXPECT_TRUE(Await([&] { return combo().text == u"127"; })) << zk::text::Narrow(combo().text);

  // A click in the field right of the text: the caret goes to the end, the
  // list stays closed.
  ASSERT_TRUE(server_->Click(*window, box.left + 60, (box.top + box.bottom) / 2));
  EXPECT_TRUE(Await([&] { return selection() == std::pair<std::size_t, std::size_t>{3, 3}; }));
  EXPECT_FALSE(combo().state.dropped);
  EXPECT_TRUE(Await([&] { return highlighted() == 0; }));
  // Home, then Shift+End selects it all; typing replaces it.
  ASSERT_TRUE(key("Home"));
  ASSERT_TRUE(Await([&] { return selection() == std::pair<std::size_t, std::size_t>{0, 0}; }));
  ASSERT_TRUE(key("shift+End"));
  ASSERT_TRUE(Await([&] { return selection() == std::pair<std::size_t, std::size_t>{0, 3}; }));
  EXPECT_TRUE(Await([&] { const int run = highlighted(); return run > 5 && run < 40; }));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "10.0.0.9"}));
  EXPECT_TRUE(Await([&] { return combo().text == u"10.0.0.9"; })) << zk::text::Narrow(combo().text);

  // The drop button opens the list.
  ASSERT_TRUE(server_->Click(*window, box.right - 4, (box.top + box.bottom) / 2));
  EXPECT_TRUE(Await([&] { return combo().state.dropped; }));
}

}  // namespace combo_field_desktop_test
