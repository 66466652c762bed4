// Every message of both builds' error tables shows in full in the question
// dialog's message field, as the renderer lays its lines out.
#include "platform/windows/render/dialog_render.h"
#include "portmon/monitor/error_tables.h"
#include "portmon/optionui/listener_templates.h"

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
