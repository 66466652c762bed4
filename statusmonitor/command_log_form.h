// SubForm, the command-log dialog: saves the USB library's command log of
// the selected USB printer to a file the user chooses, then opens the file
// in the log viewer, a program started from an argument vector (never a
// shell) that the INI file may name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/windows/dialogs.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

// SubForm is the file window (file_dialog.h) with this caption.
namespace command_log_form {
inline constexpr std::u16string_view kCaption = u"コマンドログ";
inline constexpr int kFolderWidthTwips = 2100;
inline constexpr std::u16string_view kPattern = u"*.LOG;*.CSV;*.TXT";
inline constexpr std::u16string_view kOverwriteQuestion = u"すでに存在するファイルに上書きします。";
inline constexpr std::u16string_view kWriteQuestion = u"ログデータをファイルに書き込みます。";
inline constexpr std::u16string_view kNotRead = u"ログデータを取得できませんでした。";
inline constexpr std::u16string_view kEmpty = u"ログデータがありません。";
}  // namespace command_log_form

// The viewer: [COMMANDLOG] VIEWER of the program's INI file, an absolute
// host program; the desktop's opener when the key is missing or empty.
inline constexpr char kDefaultLogViewer[] = "/usr/bin/xdg-open";
std::filesystem::path LogViewerOf(const std::filesystem::path& ini);

// The dialog, modal over `owner`; returns once it is closed.
void ShowCommandLogForm(HWND owner, const Transfer& transfer, const std::filesystem::path& programFolder,
                        const std::filesystem::path& ini);

}  // namespace zk::statmon
