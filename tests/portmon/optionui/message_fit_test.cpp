// Every message of both builds' error tables shows in full in the question
// dialog's message field, as the renderer lays its lines out.
#include "platform/windows/render/dialog_render.h"
#include "portmon/monitor/error_tables.h"
#include "portmon/optionui/listener_templates.h"
#include "tests/support/whole_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

TEST(MessageFitTest, EveryRowOfBothBuildsShowsInFull) {
  const auto* question = zk::optionui::FindTemplate(1000);
  ASSERT_NE(question, nullptr);
  HWND dialog = CreateDialogIndirectParamW(nullptr, question, nullptr, &Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  std::size_t rows = 0;
  for (const auto tables : {zk::portmon::TcpIpErrorTables(), zk::portmon::UsbErrorTables()}) {
    for (const auto& table : tables) {
      table.ForEachRow([&](const zk::portmon::ErrorEntry& row) {
        const std::u16string message(row.message);
        ASSERT_TRUE(SetDlgItemTextW(dialog, zk::optionui::kMessageText, message.c_str()));
        EXPECT_EQ(zk::windows::TextShowsInFull(dialog, zk::optionui::kMessageText), true)
            << "table " << table.name << " code " << std::hex << row.code;
        ++rows;
      });
    }
  }
  EXPECT_GT(rows, 100u);
  const std::u16string other(zk::portmon::kOtherErrorMessage);
  SetDlgItemTextW(dialog, zk::optionui::kMessageText, other.c_str());
  EXPECT_EQ(zk::windows::TextShowsInFull(dialog, zk::optionui::kMessageText), true);
  // A text far too long for the field is seen not to fit.
  const std::u16string tooLong(200, u'あ');
  SetDlgItemTextW(dialog, zk::optionui::kMessageText, tooLong.c_str());
  EXPECT_EQ(zk::windows::TextShowsInFull(dialog, zk::optionui::kMessageText), false);
  DestroyWindow(dialog);
}

}  // namespace

namespace whole_questions {

// Every question dialog shows its texts whole with the longest message of
// the error tables, and with a message naming a file by its shortened path
// (40 characters, as the monitor shortens it), beside a printer line and a
// status line.
TEST(QuestionWindowsTest, EveryTemplateWithTheLongestRowAndALongPath) {
  std::u16string longest;
  for (const auto tables : {zk::portmon::TcpIpErrorTables(), zk::portmon::UsbErrorTables()}) {
    for (const auto& table : tables) {
      table.ForEachRow([&](const zk::portmon::ErrorEntry& row) {
        if (row.message.size() > longest.size()) longest = std::u16string(row.message);
      });
    }
  }
  const std::u16string path = u"C:\\Documents and Settings\\...\\カード001.bmp";
  ASSERT_EQ(path.size(), 40u);
  const std::u16string withPath = u"指定されたファイルが見つかりません。\n(" + path + u")";
  for (const int id : {1000, 1001, 1002, 1003, 1004}) {
    const auto* question = zk::optionui::FindTemplate(id);
    ASSERT_NE(question, nullptr);
    HWND dialog = CreateDialogIndirectParamW(nullptr, question, nullptr, &Quiet, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    SetDlgItemTextW(dialog, zk::optionui::kPrinterLineText, u"Printer : 192.168.100.200");
    SetDlgItemTextW(dialog, zk::optionui::kStatusLineText, u"Status  : 0x0102D100");
    for (const std::u16string& message : {longest, withPath}) {
      SetDlgItemTextW(dialog, zk::optionui::kMessageText, message.c_str());
      zk::test::ExpectWholeWindow(dialog, "template " + std::to_string(id));
    }
    DestroyWindow(dialog);
  }
}

}  // namespace whole_questions
