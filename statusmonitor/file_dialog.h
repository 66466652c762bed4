// A modal window that lets the user choose a file with the file browser:
// a frame "ファイル選択" holding the browser, an accept and a cancel button.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/dialogs.h"
#include "statusmonitor/file_browser.h"

namespace zk::statmon {

namespace file_dialog {
inline constexpr int kFrame = 500;        // Frame5
inline constexpr FileBrowserIds kBrowser{501, 502, 503, 504, 505, 506};  // Drive5, frame, Dir5, File5, Text5, HScroll5
inline constexpr BrowserArea kBrowserArea{14, 18, 248, 124};
inline constexpr int kAccept = 510;       // Cmd5(0)
inline constexpr int kCancel = 511;       // Cmd5(1)
inline constexpr std::u16string_view kFrameText = u"ファイル選択";
}  // namespace file_dialog

struct FileChoice {
  std::u16string caption;
  std::u16string pattern;       // e.g. "*.LOG;*.CSV;*.TXT"
  int folderWidthTwips = 2580;  // the folder list's width before it slides
  std::u16string acceptText = u"設定";
  std::u16string cancelText = u"キャンセル";
  std::u16string startFolder;   // Windows form; the browser starts there
  // Runs on the accept button with the path field's text trimmed of blanks;
  // true closes the window with that path, false keeps it open for another
  // try. Without it, accepting closes with the path.
  std::function<bool(HWND window, const std::u16string& path)> accept;
};

// The window's layout (tests find its controls there).
DialogTemplate FileDialogTemplate(const FileChoice& choice);

// Modal over `owner`; the path accepted, nothing when cancelled or closed.
std::optional<std::u16string> ChooseFile(HWND owner, const FileChoice& choice);

// The program's folder in Windows form, for FileChoice::startFolder and the
// maintenance tab's browser; empty when it lies outside the sysroot's drives.
std::u16string ProgramFolderText(const std::filesystem::path& programFolder);

}  // namespace zk::statmon
