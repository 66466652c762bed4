// A message box is laid out round its text as the renderer draws it: the
// text box holds every line of it, broken at "\r", "\n" and "\r\n" and
// wrapped only where a line is long, its buttons hold their words, and the
// box is never wider than the screen.
#include "platform/sysroot/sysroot.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/menus.h"
#include "platform/windows/pixel_layout.h"
#include "platform/windows/render/canvas.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/user_locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>

namespace message_box_layout_test {

namespace driver = zk::windows::driver;

struct BoxCase {
  const char* locale;
  std::u16string text;
  UINT type;
  int lines;  // 0: more than one, as the text wraps
};

class MessageBoxLayoutTest : public zk::test::TempSysrootTest {};

TEST_F(MessageBoxLayoutTest, TheTextBoxHoldsEveryLineAndTheButtonsTheirWords) {
  std::u16string longText;
  for (int i = 0; i < 40; ++i) longText += u"The card printer could not be reached. ";
  const std::u16string longWord(1000, u'W');
  const BoxCase cases[] = {
      // Short questions stay on one line, in full-width characters too.
      {"ja_JP.UTF-8", u"インストールを中止しますか？", MB_YESNO | MB_ICONWARNING, 1},
      {"ja_JP.UTF-8", u"アンインストールを中止しますか？", MB_YESNO | MB_ICONWARNING, 1},
      {"zh_CN.UTF-8", u"要卸载该应用程序吗？", MB_YESNOCANCEL | MB_ICONQUESTION, 1},
      {"C.UTF-8", u"Do you want to cancel the installation?", MB_YESNO | MB_ICONWARNING, 1},
      // Every kind of line end breaks the line, and only once.
      {"ja_JP.UTF-8", u"通信エラーが発生しました。\r詳細：タイムアウト", MB_ICONERROR, 2},
      {"C.UTF-8", u"Line one\r\nLine two\nLine three", MB_OK, 3},
      {"C.UTF-8", longText, MB_RETRYCANCEL | MB_ICONERROR, 0},
      {"C.UTF-8", longWord, MB_ABORTRETRYIGNORE, 0},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.text.size()));
    const zk::test::UserLocale locale(c.locale);
    auto answer = std::async(std::launch::async, [&] { return MessageBoxW(nullptr, c.text.c_str(), u"ZK", c.type); });
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    const auto layout = zk::windows::LayoutOf(open[0].handle);
    ASSERT_TRUE(layout);
    const auto client = zk::windows::ClientBoxOf(*layout);
    EXPECT_LE(client.cx + 2 * zk::windows::kFrameBorder, GetSystemMetrics(SM_CXSCREEN));
    zk::windows::Canvas canvas(1, 1, layout->fontFace, layout->pointSize);
    ASSERT_TRUE(canvas.Ready());
    int textBottom = 0;
    for (const DialogItem& item : layout->items) {
      const auto box = zk::windows::PixelBoxOf(item);
      EXPECT_GE(box.x, 0);
      EXPECT_LE(box.x + box.cx, client.cx) << item.id;
      EXPECT_LE(box.y + box.cy, client.cy) << item.id;
      if (item.id == kMessageBoxTextId) {
        const auto lines = canvas.Wrap(item.text, box.cx);
        if (c.lines > 0) {
          EXPECT_EQ(static_cast<int>(lines.size()), c.lines);
        } else {
          EXPECT_GT(lines.size(), 1u);
        }
        EXPECT_GE(box.cy, static_cast<int>(lines.size()) * canvas.LineStep());
        textBottom = box.y + box.cy;
      } else if (item.controlClass == ControlClass::kButton) {
        EXPECT_GE(box.y, textBottom) << item.id;
        std::u16string word;
        for (const char16_t ch : item.text) {
          if (ch != u'&') word += ch;
        }
        EXPECT_LE(canvas.Width(word), box.cx) << item.id;
      }
    }
    EXPECT_GT(textBottom, 0);
    EXPECT_TRUE(driver::Press(open[0].handle, open[0].controls.back().id));
    answer.get();
  }
}

// A caption wider than its box takes one line all the same, cut with an
// ellipsis inside the title bar (a box captioned with a long printer name).
TEST_F(MessageBoxLayoutTest, ALongCaptionIsOneLineCutWithAnEllipsis) {
  const zk::test::UserLocale locale("ja_JP.UTF-8");
  const std::u16string caption = u"ZK-710ステータスモニタ - 本社二階総務部カード発行室のプリンタ（ネットワーク接続）";
  auto answer = std::async(std::launch::async, [&] { return MessageBoxW(nullptr, u"OK?", caption.c_str(), MB_OK); });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const auto picture = zk::windows::RenderDialog(open[0].handle);
  const auto layout = zk::windows::LayoutOf(open[0].handle);
  EXPECT_TRUE(driver::Press(open[0].handle, open[0].controls.back().id));
  answer.get();
  ASSERT_TRUE(picture && layout);

  zk::windows::Canvas canvas(1, 1, layout->fontFace, layout->pointSize);
  ASSERT_TRUE(canvas.Ready());
  const int width = static_cast<int>(picture->width);
  const std::u16string shown = canvas.Fitted(caption, width, true);
  ASSERT_LT(shown.size(), caption.size());
  EXPECT_EQ(shown.back(), u'\u2026');
  // White letters on the title bar only on its first line's rows, and
  // inside its right edge.
  using zk::windows::kFrameBorder;
  using zk::windows::kTitleHeight;
  const int firstLineEnd = kFrameBorder + (kTitleHeight - zk::windows::kLineHeight) / 2 + canvas.LineStep();
  int lastWhiteRow = -1, lastWhiteColumn = -1;
  for (int y = kFrameBorder; y < kFrameBorder + kTitleHeight; ++y) {
    for (int x = kFrameBorder; x < width - kFrameBorder; ++x) {
      if (zk::test::PixelAt(*picture, x, y) != 0xFFFFFF) continue;
      lastWhiteRow = std::max(lastWhiteRow, y);
      lastWhiteColumn = std::max(lastWhiteColumn, x);
    }
  }
  EXPECT_GT(lastWhiteRow, kFrameBorder);
  EXPECT_LT(lastWhiteRow, firstLineEnd);
  EXPECT_LT(lastWhiteColumn, width - kFrameBorder - 2);
  // A caption that fits stays whole.
  EXPECT_EQ(canvas.Fitted(u"ZK", width, true), u"ZK");
}

// The box of a file not found is laid out alike in every language: the
// path, the words that say it is missing, and those that say what to do,
// each a line of its own.
TEST_F(MessageBoxLayoutTest, TheFileNotFoundBoxTakesTheSameLinesInEveryLanguage) {
  const auto host = zk::sysroot::HostPath(u"C:\\Cards");
  ASSERT_TRUE(host);
  std::filesystem::create_directories(*host);
  for (const char* language : {"C.UTF-8", "ja_JP.UTF-8", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(language);
    const zk::test::UserLocale locale(language);
    auto chosen = std::async(std::launch::async, [] {
      std::u16string buffer(260, u'\0');
      std::u16string(u"C:\\Cards\\back.png").copy(buffer.data(), buffer.size() - 1);
      OPENFILENAMEW request{sizeof(OPENFILENAMEW), nullptr, nullptr, u"Pictures\0*.png\0", buffer.data(), 260,
                            nullptr, OFN_FILEMUSTEXIST, u"png"};
      return GetOpenFileNameW(&request);
    });
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(driver::Press(open[0].handle, IDOK));
    const auto box = zk::test::AwaitDialog(&driver::OpenDialogs, [](const driver::DialogView& d) {
      return d.Control(kMessageBoxTextId) != nullptr;
    });
    ASSERT_TRUE(box);
    const auto layout = zk::windows::LayoutOf(box->handle);
    ASSERT_TRUE(layout);
    zk::windows::Canvas canvas(1, 1, layout->fontFace, layout->pointSize);
    ASSERT_TRUE(canvas.Ready());
    const auto text = std::find_if(layout->items.begin(), layout->items.end(),
                                   [](const DialogItem& item) { return item.id == kMessageBoxTextId; });
    ASSERT_NE(text, layout->items.end());
    EXPECT_EQ(canvas.Wrap(text->text, zk::windows::PixelBoxOf(*text).cx).size(), 3u);
    EXPECT_TRUE(driver::Press(box->handle, IDOK));
    const auto again = zk::test::AwaitDialog(&driver::OpenDialogs, [](const driver::DialogView& d) {
      return d.Control(kMessageBoxTextId) == nullptr;
    });
    ASSERT_TRUE(again);
    EXPECT_TRUE(driver::Press(again->handle, IDCANCEL));
    EXPECT_EQ(chosen.get(), FALSE);
  }
}

}  // namespace message_box_layout_test
