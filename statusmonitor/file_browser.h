// The file browser: five controls that work together on a host window (a
// dialog or a tab) over the sysroot's drives: a drive list, a folder list
// inside a frame that clips it and that a scroll bar slides sideways, a file
// list with a name pattern, and a path field the user may also edit. The
// path field always shows the file list's folder and its selected file.
#pragma once

#include <optional>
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
  int folders;      // list box, in the frame
  int files;        // list box
  int path;         // edit field
  int scroll;       // horizontal scroll bar
};

// Where the browser lies on its host, in dialog units.
struct BrowserArea {
  int x = 0, y = 0, cx = 0, cy = 0;
};
// The folder list's frame in that area: under the drive list, above the
// scroll bar, as wide as both.
constexpr BrowserArea FolderFrameArea(const BrowserArea& browser) {
  return {browser.x, browser.y + 16, (browser.cx - 6) / 2, browser.cy - 42};
}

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

// The controls for the host's template in `area`. The folder list's frame
// is no control of the template: a window of its own that clips the list,
// which the browser makes on the host when it starts.
std::vector<DialogItem> FileBrowserItems(const FileBrowserIds& ids, const BrowserArea& area);

class FileBrowser {
 public:
  // `baseWidthTwips`: the folder list's width before it slides; none for
  // its width as made, taken when the browser starts.
  FileBrowser(FileBrowserIds ids, BrowserArea area, std::u16string pattern, std::optional<int> baseWidthTwips);

  // From the host's initialisation: the folder list's frame made on the
  // host (shown when the drive list is), the drive of the folder's first
  // two characters, the folder and its files, the first file selected, the
  // path built, the folder list unslid. A folder that names no drive of the
  // sysroot starts at the first drive's root.
  void Start(HWND host, std::u16string_view folder);
  // The host's messages; true when the browser took it.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // What the path field shows now (the user may have edited it).
  std::u16string PathText() const;
  const std::u16string& Folder() const { return folder_; }
  FolderPlace Place() const { return FolderPlaceAt(baseWidth_.value_or(0), scroll_); }

 private:
  void FillDrives();
  void OnDriveChanged();
  // Shows `folder` in the folder list and its files; false when it cannot
  // be read.
  bool ChangeFolder(const std::u16string& folder);
  void FillFiles();
  void BuildPath();
  void OnScroll(WORD request, int thumb);
  void MakeFrame();
  // The folder list where the scroll value puts it in its frame.
  void PlaceFolders();
  HWND Item(int id) const { return GetDlgItem(id == ids_.folders ? frame_ : host_, id); }

  FileBrowserIds ids_;
  BrowserArea area_;
  std::u16string pattern_;
  std::optional<int> baseWidth_;
  HWND host_ = nullptr;
  HWND frame_ = nullptr;
  std::u16string folder_;
  std::vector<std::u16string> folderPaths_;  // the folder list's entries
  std::vector<std::u16string> drives_;
  int scroll_ = 0;
};

}  // namespace zk::statmon
