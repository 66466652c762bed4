// The file browser: five controls that work together on a host window (a
// dialog or a tab) over the sysroot's drives: a drive list, a folder list
// inside a frame that clips it and that a scroll bar slides sideways, a file
// list with a name pattern, and a path field the user may also edit. The
// path field always shows the file list's folder and its selected file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/dialogs.h"

namespace zk::statmon {

namespace file_browser {
inline constexpr int kScrollMax = 10;
inline constexpr int kSlideStepTwips = 150;
inline constexpr std::u16string_view kDeviceNotReady = u"デバイスが準備されていません。";
}  // namespace file_browser

// The controls' ids on the host.
struct FileBrowserIds {
  int drives;       // drop-down list
  int folderFrame;  // the caption-less frame that clips the folder list
  int folders;      // list box
  int files;        // list box
  int path;         // edit field
  int scroll;       // horizontal scroll bar
};

// The folder list's left edge and width in twips for a scroll value.
struct FolderPlace {
  int left = 0;
  int width = 0;
  bool operator==(const FolderPlace&) const = default;
};
FolderPlace FolderPlaceAt(int baseWidthTwips, int scrollValue);

// The folder, one "\" unless it ends with one, and the file name; the folder
// alone with its "\" when no file is selected.
std::u16string BrowserPathText(std::u16string_view folder, std::u16string_view file);

// The folder a drive list entry stands for: the text before the first "["
// (a volume label follows the drive), else the text and "\".
std::u16string DriveFolder(std::u16string_view driveText);

// The sysroot's drives as the drive list shows them ("c:"), in letter order.
std::vector<std::u16string> BrowserDrives();

// The files (not folders) of `folder` whose names match one of the
// ";"-separated patterns, in name order, each once.
std::vector<std::u16string> MatchingFiles(std::u16string_view folder, std::u16string_view pattern);

// The controls for the host's template, inside the rectangle (dialog units)
// whose corner is x, y.
std::vector<DialogItem> FileBrowserItems(const FileBrowserIds& ids, int x, int y, int cx, int cy);

class FileBrowser {
 public:
  FileBrowser(FileBrowserIds ids, std::u16string pattern, int baseWidthTwips);

  // From the host's initialisation: the drive of the folder's first two
  // characters, the folder and its files, the first file selected, the path
  // built, the folder list unslid. A folder that names no drive of the
  // sysroot starts at the first drive's root.
  void Start(HWND host, std::u16string_view folder);
  // The host's messages; true when the browser took it.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // What the path field shows now (the user may have edited it).
  std::u16string PathText() const;
  const std::u16string& Folder() const { return folder_; }
  FolderPlace Place() const { return FolderPlaceAt(baseWidth_, scroll_); }

 private:
  void FillDrives();
  void OnDriveChanged();
  // Shows `folder` in the folder list and its files; false when it cannot
  // be read.
  bool ChangeFolder(const std::u16string& folder);
  void FillFiles();
  void BuildPath();
  void OnScroll(WORD request, int thumb);
  HWND Item(int id) const { return GetDlgItem(host_, id); }

  FileBrowserIds ids_;
  std::u16string pattern_;
  int baseWidth_;
  HWND host_ = nullptr;
  std::u16string folder_;
  std::vector<std::u16string> folderPaths_;  // the folder list's entries
  std::vector<std::u16string> drives_;
  int scroll_ = 0;
};

}  // namespace zk::statmon
