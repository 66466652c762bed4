// Fields on the display edit as the system's do: keys reach the field's own
// editing one by one, so a full field refuses a typed character and keeps
// its text; a one-line field scrolls to show its caret, on the display as
// in the picture; Delete and the word keys edit; Ctrl+V pastes what another
// program copied and Ctrl+C copies for it (through the X server's
// clipboard); a drag, Shift+click and a double click select, and a drag
// held past a one-line field's edge keeps selecting as the text scrolls.
#include "platform/desktop/desktop_host.h"
#include "platform/text/utf.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"
#include "tests/platform/desktop/shown_picture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

namespace field_editing_desktop_test {
namespace {

using zk::test::Await;
using zk::test::WindowThread;
namespace driver = zk::windows::driver;
using Selection = std::pair<std::size_t, std::size_t>;

constexpr int kName = 80, kPrinter = 81;

INT_PTR PortProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, 24, 0);
    SendDlgItemMessageW(dialog, kPrinter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"No Selection"));
    SendDlgItemMessageW(dialog, kPrinter, CB_LIMITTEXT, 15, 0);
    return TRUE;
  }
  return FALSE;
}

class FieldEditingDesktopTest : public zk::test::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    form_.caption = u"Port fields";
    form_.fontFace = u"Arial";
    form_.pointSize = 9;
    form_.style |= WS_VISIBLE;
    form_.cx = 180;
    form_.cy = 70;
    form_.items = {
        {ControlClass::kEdit, kName, u"", ES_AUTOHSCROLL | WS_TABSTOP, 10, 8, 120, 12},
        {ControlClass::kComboBox, kPrinter, u"", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 10, 28, 120, 40},
    };
    owner_ = std::make_unique<WindowThread>(
        [this] { return CreateDialogIndirectParamW(nullptr, &form_, nullptr, &PortProcedure, 0); });
    ASSERT_NE(Dialog(), nullptr);
    std::string problem;
    host_ = zk::desktop::DesktopHost::Start(problem);
    ASSERT_TRUE(host_) << problem;
    window_ = server_->FindWindow("Port fields");
    ASSERT_TRUE(window_);
    ASSERT_TRUE(server_->XdoTool({"windowfocus", "--sync", std::to_string(*window_)}));
  }
  void TearDown() override {
    host_.reset();
    owner_.reset();
  }

  HWND Dialog() const { return owner_->Window(); }
  driver::ControlView Field(int id) const { return *driver::ViewOf(Dialog())->Control(id); }
  Selection SelectionOf(int id) const {
    const auto field = Field(id);
    return {field.selectionStart, field.selectionEnd};
  }
  zk::windows::PixelRect Box(int id) const { return zk::windows::HitRect(form_.items[id == kName ? 0 : 1]); }
  bool Key(const std::string& name) const { return server_->XdoTool({"key", "--delay", "20", name}).has_value(); }
  bool Type(const std::string& text) const { return server_->XdoTool({"type", "--delay", "20", text}).has_value(); }
  // Clicks into the field and waits until it has the caret.
  bool ClickInto(int id) const {
    const auto box = Box(id);
    return server_->Click(*window_, box.left + 4, (box.top + box.bottom) / 2) &&
           Await([&] { return Field(id).focused; });
  }
  // Where character `at` of the field's text begins on the display.
  int XOf(int id, std::size_t at) const {
    const auto item = form_.items[id == kName ? 0 : 1];
    const auto box = Box(id);
    const int y = (box.top + box.bottom) / 2;
    for (int x = box.left; x < box.right; ++x) {
      if (zk::windows::CaretIndexAt(Dialog(), Field(id), item, zk::windows::TopOrigin(), x, y) >= at) return x;
    }
    return box.right;
  }

  // What another program pastes from the desktop's clipboard (xclip).
  std::string Pasted() const {
    zk::test::ChildOptions options;
    options.environment = {"DISPLAY=" + server_->Name()};
    const auto result = zk::test::RunChild(*zk::test::FindProgram("xclip"), {"-o", "-selection", "clipboard"}, options);
    return result && result->exitCode == 0 ? result->output : std::string();
  }
  // Another program (xclip) copies `text`, until something else is copied.
  bool CopyElsewhere(const std::string& text) {
    const auto file = folder_.Path() / ("copied" + std::to_string(copies_++) + ".txt");
    std::ofstream(file) << text;
    return server_->Launch(*zk::test::FindProgram("xclip"), {"-quiet", "-selection", "clipboard", file.string()}) &&
           Await([&] { return Pasted() == text; });
  }

  DialogTemplate form_;
  zk::test::TempSysroot folder_;
  int copies_ = 0;
  std::unique_ptr<WindowThread> owner_;
  std::unique_ptr<zk::desktop::DesktopHost> host_;
  std::optional<zk::test::XWindow> window_;
};

TEST_F(FieldEditingDesktopTest, AFullFieldRefusesATypedCharacterAndKeepsItsText) {
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWX";
  ASSERT_TRUE(ClickInto(kName));
  ASSERT_TRUE(Type(full + "YZ"));
  ASSERT_TRUE(Await([&] { return Field(kName).text == zk::text::Widen(full); }));
  // Home, "12", then Right: once the caret has moved, the two characters
  // have been refused.
  ASSERT_TRUE(Key("Home"));
  ASSERT_TRUE(Type("12"));
  ASSERT_TRUE(Key("Right"));
  ASSERT_TRUE(Await([&] { return SelectionOf(kName) == Selection{1, 1}; }));
  EXPECT_EQ(Field(kName).text, zk::text::Widen(full)) << zk::text::Narrow(Field(kName).text);

  // The printer list's field, limit 15.
  ASSERT_TRUE(ClickInto(kPrinter));
  ASSERT_TRUE(Type("192.168.100.200"));
  ASSERT_TRUE(Await([&] { return Field(kPrinter).text == u"192.168.100.200"; }));
  ASSERT_TRUE(Key("Home"));
  ASSERT_TRUE(Type("9"));
  ASSERT_TRUE(Key("Right"));
  ASSERT_TRUE(Await([&] { return SelectionOf(kPrinter) == Selection{1, 1}; }));
  EXPECT_EQ(Field(kPrinter).text, u"192.168.100.200") << zk::text::Narrow(Field(kPrinter).text);
}

TEST_F(FieldEditingDesktopTest, ALongTextScrollsSoThatTheCaretShows) {
  // The wizard's longest printer name, 60 characters, in a field that
  // shows about 30.
  SendMessageW(GetDlgItem(Dialog(), kName), EM_LIMITTEXT, 0, 0);
  const std::string name = "ZK-710 Retransfer Card Printer on the Second Floor Office 01";
  ASSERT_EQ(name.size(), 60u);
  ASSERT_TRUE(ClickInto(kName));
  ASSERT_TRUE(Type(name));
  ASSERT_TRUE(Await([&] { return Field(kName).text == zk::text::Widen(name); }));
  const auto shownAsDrawn = [&] {
    const auto shot = server_->Screenshot(*window_);
    const auto drawn = zk::test::ShownPicture(Dialog());
    return shot && drawn && shot->rgb == drawn->rgb;
  };
  // The field shows the text's end with the caret, as the picture has it,
  // and the pointer finds the text's end where the caret shows.
  EXPECT_GT(Field(kName).firstShown, 20u);
  EXPECT_TRUE(Await(shownAsDrawn));
  const auto caret = zk::windows::CaretRect(Dialog(), Field(kName), form_.items[0], zk::windows::TopOrigin());
  ASSERT_TRUE(caret);
  EXPECT_EQ(zk::windows::CaretIndexAt(Dialog(), Field(kName), form_.items[0], zk::windows::TopOrigin(), caret->left,
                                      caret->top),
            name.size());
  // Home shows the start again, End the end.
  ASSERT_TRUE(Key("Home"));
  ASSERT_TRUE(Await([&] { return Field(kName).firstShown == 0; }));
  EXPECT_TRUE(Await(shownAsDrawn));
  ASSERT_TRUE(Key("End"));
  ASSERT_TRUE(Await([&] { return Field(kName).firstShown > 20; }));
  EXPECT_TRUE(Await(shownAsDrawn));
}

TEST_F(FieldEditingDesktopTest, ADragHeldPastTheRightEdgeKeepsSelectingAsTheTextScrolls) {
  SendMessageW(GetDlgItem(Dialog(), kName), EM_LIMITTEXT, 0, 0);
  const std::string name = "ZK-710 Retransfer Card Printer on the Second Floor Office 01";
  ASSERT_TRUE(ClickInto(kName));
  ASSERT_TRUE(Type(name));
  ASSERT_TRUE(Await([&] { return Field(kName).text == zk::text::Widen(name); }));
  ASSERT_TRUE(Key("Home"));
  ASSERT_TRUE(Await([&] { return Field(kName).firstShown == 0; }));
  const auto box = Box(kName);
  const int y = (box.top + box.bottom) / 2;
  const std::string id = std::to_string(*window_);
  // Pressed before "Retransfer", dragged just past the right edge and held
  // still there.
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", id, std::to_string(XOf(kName, 7)),
                                std::to_string(y), "mousedown", "1", "mousemove", "--sync", "--window", id,
                                std::to_string(box.right + 6), std::to_string(y)}));
  ASSERT_TRUE(Await([&] { return Field(kName).firstShown > 0; }));
  // The selection runs on to the text's end, the field's end showing, with
  // no pointer motion at all.
  EXPECT_TRUE(Await([&] { return SelectionOf(kName) == Selection{7, name.size()}; }));
  ASSERT_TRUE(server_->XdoTool({"mouseup", "1"}));
  const auto caret = zk::windows::CaretRect(Dialog(), Field(kName), form_.items[0], zk::windows::TopOrigin());
  ASSERT_TRUE(caret);
  EXPECT_GT(caret->left, box.right - 16);
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*window_);
    const auto drawn = zk::test::ShownPicture(Dialog());
    return shot && drawn && shot->rgb == drawn->rgb;
  }));
}

TEST_F(FieldEditingDesktopTest, DeleteAndTheWordKeysEdit) {
  ASSERT_TRUE(ClickInto(kName));
  ASSERT_TRUE(Type("print the card"));
  ASSERT_TRUE(Await([&] { return Field(kName).text == u"print the card"; }));
  ASSERT_TRUE(Key("ctrl+BackSpace"));
  ASSERT_TRUE(Await([&] { return Field(kName).text == u"print the "; }));
  ASSERT_TRUE(Key("ctrl+Left"));
  ASSERT_TRUE(Await([&] { return SelectionOf(kName) == Selection{6, 6}; }));
  ASSERT_TRUE(Key("ctrl+Left"));
  ASSERT_TRUE(Await([&] { return SelectionOf(kName) == Selection{0, 0}; }));
  ASSERT_TRUE(Key("ctrl+shift+Right"));
  ASSERT_TRUE(Await([&] { return SelectionOf(kName) == Selection{0, 6}; }));
  ASSERT_TRUE(Key("Delete"));
  ASSERT_TRUE(Await([&] { return Field(kName).text == u"the "; }));
  ASSERT_TRUE(Key("Delete"));
  EXPECT_TRUE(Await([&] { return Field(kName).text == u"he "; }));
}

TEST_F(FieldEditingDesktopTest, TheClipboardIsTheDesktops) {
  if (!zk::test::FindProgram("xclip")) GTEST_SKIP() << "xclip is not installed (scripts/packages.txt)";
  // Another program copies an address: Ctrl+V pastes it.
  ASSERT_TRUE(CopyElsewhere("192.168.0.77"));
  ASSERT_TRUE(ClickInto(kPrinter));
  ASSERT_TRUE(Key("ctrl+v"));
  EXPECT_TRUE(Await([&] { return Field(kPrinter).text == u"192.168.0.77"; })) << zk::text::Narrow(Field(kPrinter).text);

  // Ctrl+A, Ctrl+C in the name field: another program pastes it.
  ASSERT_TRUE(ClickInto(kName));
  ASSERT_TRUE(Type("ZK Port 7"));
  ASSERT_TRUE(Await([&] { return Field(kName).text == u"ZK Port 7"; }));
  ASSERT_TRUE(Key("ctrl+a"));
  ASSERT_TRUE(Key("ctrl+c"));
  EXPECT_TRUE(Await([&] { return Pasted() == "ZK Port 7"; })) << Pasted();
  // Ctrl+X takes it out; Ctrl+V in the printer field puts it there.
  ASSERT_TRUE(Key("ctrl+x"));
  ASSERT_TRUE(Await([&] { return Field(kName).text.empty(); }));
  ASSERT_TRUE(ClickInto(kPrinter));
  ASSERT_TRUE(Key("ctrl+a"));
  ASSERT_TRUE(Key("ctrl+v"));
  EXPECT_TRUE(Await([&] { return Field(kPrinter).text == u"ZK Port 7"; })) << zk::text::Narrow(Field(kPrinter).text);
}

// Japanese text copies both ways; Shift+Insert, Shift+Delete and
// Ctrl+Insert paste, cut and copy as Ctrl+V, Ctrl+X and Ctrl+C do; a text
// copied again after another program copied goes to the desktop again.
TEST_F(FieldEditingDesktopTest, TheClipboardsOtherKeysAndJapaneseText) {
  if (!zk::test::FindProgram("xclip")) GTEST_SKIP() << "xclip is not installed (scripts/packages.txt)";
  const std::string name = "カードプリンター 1", port = "ポート名";
  SetWindowTextW(GetDlgItem(Dialog(), kName), zk::text::Widen(name).c_str());
  ASSERT_TRUE(ClickInto(kName));
  ASSERT_TRUE(Key("ctrl+a"));
  ASSERT_TRUE(Key("ctrl+c"));
  EXPECT_TRUE(Await([&] { return Pasted() == name; })) << Pasted();
  // Another program's copy, then the same text copied again here.
  ASSERT_TRUE(CopyElsewhere("other"));
  ASSERT_TRUE(Key("ctrl+c"));
  EXPECT_TRUE(Await([&] { return Pasted() == name; })) << Pasted();
  // Shift+Insert pastes another program's Japanese text over the selection.
  ASSERT_TRUE(CopyElsewhere(port));
  ASSERT_TRUE(Key("shift+Insert"));
  EXPECT_TRUE(Await([&] { return Field(kName).text == zk::text::Widen(port); })) << zk::text::Narrow(Field(kName).text);
  // Shift+Delete cuts, Shift+Insert in the combo field pastes it.
  ASSERT_TRUE(CopyElsewhere("other"));
  ASSERT_TRUE(Key("shift+Home"));
  ASSERT_TRUE(Await([&] { return SelectionOf(kName) == Selection{0, 4}; }));
  ASSERT_TRUE(Key("shift+Delete"));
  EXPECT_TRUE(Await([&] { return Field(kName).text.empty(); }));
  EXPECT_TRUE(Await([&] { return Pasted() == port; })) << Pasted();
  ASSERT_TRUE(ClickInto(kPrinter));
  ASSERT_TRUE(Key("shift+Insert"));
  EXPECT_TRUE(Await([&] { return Field(kPrinter).text == zk::text::Widen(port); }))
      << zk::text::Narrow(Field(kPrinter).text);
  // Ctrl+Insert copies.
  ASSERT_TRUE(CopyElsewhere("other"));
  ASSERT_TRUE(Key("shift+Home"));
  ASSERT_TRUE(Key("ctrl+Insert"));
  EXPECT_TRUE(Await([&] { return Pasted() == port; })) << Pasted();
}

TEST_F(FieldEditingDesktopTest, ADragShiftClickAndADoubleClickSelect) {
  ASSERT_TRUE(ClickInto(kName));
  ASSERT_TRUE(Type("print the card"));
  ASSERT_TRUE(Await([&] { return Field(kName).text == u"print the card"; }));
  const auto box = Box(kName);
  const int y = (box.top + box.bottom) / 2;
  const std::string id = std::to_string(*window_);
  // A drag from before "the" to before "card".
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", id, std::to_string(XOf(kName, 6)),
                                std::to_string(y), "mousedown", "1", "mousemove", "--sync", "--window", id,
                                std::to_string(XOf(kName, 8)), std::to_string(y), "mousemove", "--sync", "--window",
                                id, std::to_string(XOf(kName, 10)), std::to_string(y), "mouseup", "1"}));
  EXPECT_TRUE(Await([&] { return SelectionOf(kName) == Selection{6, 10}; }));
  // Shift+click from there to the end.
  ASSERT_TRUE(server_->XdoTool({"keydown", "shift"}));
  ASSERT_TRUE(server_->Click(*window_, box.right - 4, y));
  ASSERT_TRUE(server_->XdoTool({"keyup", "shift"}));
  EXPECT_TRUE(Await([&] { return SelectionOf(kName) == Selection{6, 14}; }));
  // A double click on "print" selects it with its space.
  ASSERT_TRUE(server_->Click(*window_, XOf(kName, 2), y, 2));
  EXPECT_TRUE(Await([&] { return SelectionOf(kName) == Selection{0, 6}; }));
}

}  // namespace
}  // namespace field_editing_desktop_test
