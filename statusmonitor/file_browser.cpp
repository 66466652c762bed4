/*
 * Runs a file browser on a host window: a drive combo, a folder list inside a separate child
 * frame, a file list filtered by ";"-separated patterns, and a path edit. Start must come first:
 * it sets the host, makes the frame, measures the folder list and shows a folder. Apart from
 * Start's first setting, only ChangeFolder changes folder_; it rebuilds folderPaths_ line for line
 * with the folder list, moves the drive combo to match and refills the files, which rebuilds the
 * path text. OnMessage takes the host's WM_HSCROLL and WM_COMMAND, including the folder list's
 * notifications, which the frame forwards to the host.
 */
#include "statusmonitor/file_browser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/fileapi/fileapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/limits.h"
#include "platform/windows/controls.h"
#include "platform/windows/window_place.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/twips.h"

namespace zk::statmon {
namespace {

using namespace file_browser;

// A folder without its "\", a drive's root with it; drive letters upper case.
std::u16string Tidy(std::u16string folder) {
  // Example: "c:\data\\" becomes "C:\data" and "c:" becomes "C:\". Keeping a root's "\" lets
  // ChangeFolder check for the "X:\" prefix.
  if (folder.size() >= 2 && folder[1] == u':' && folder[0] >= u'a' && folder[0] <= u'z') {
    folder[0] = static_cast<char16_t>(folder[0] - u'a' + u'A');
  }
  while (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
  // A bare "C:" becomes the root "C:\" that the rest of the code expects.
  if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
  return folder;
}

// False when sysroot::HostPath gives no host path and when the check fails; the error_code
// overload keeps filesystem errors from throwing.
bool IsFolder(const std::u16string& folder) {
  const auto host = sysroot::HostPath(folder);
  std::error_code error;
  return host && std::filesystem::is_directory(*host, error);
}

// The entries of `folder` that match `pattern`, folders or files.
std::vector<std::u16string> Entries(std::u16string_view folder, std::u16string_view pattern, bool folders) {
  std::vector<std::u16string> names;
  std::u16string query(folder);
  // An empty folder leaves the pattern alone; otherwise one "\" joins them, e.g. "C:\" and "*.txt"
  // give "C:\*.txt".
  if (!query.empty() && query.back() != u'\\') query += u'\\';
  query += pattern;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(query.c_str(), &found);
  // No match or an unreadable folder gives an empty list.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::u16string name(found.cFileName);
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The directory attribute must agree with `folders`, so files and folders need separate calls;
    // "." and ".." are never listed.
    if (isFolder == folders && name != u"." && name != u"..") names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

// Case ignored, as the system's lists order names.
bool NameBefore(const std::u16string& a, const std::u16string& b) {
  const auto fa = text::FoldCase(a);
  const auto fb = text::FoldCase(b);
  // Names equal but for case are ordered by their exact text, so the order stays strict and exact
  // duplicates end up next to each other, which std::unique in MatchingFiles relies on; "A.txt"
  // and "a.txt" both stay.
  return fa != fb ? fa < fb : a < b;
}

std::u16string ListText(HWND list, LRESULT index, bool combo) {
  const UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT textMessage = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const LRESULT length = SendMessageW(list, lengthMessage, static_cast<WPARAM>(index), 0);
  // LB_ERR and CB_ERR are negative, so a bad index gives empty text.
  if (length < 0) return {};
  // One extra character for the terminator the control writes; the resize then cuts the string at
  // it.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(list, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

// The folder list's frame holds nothing else: what the list tells goes to
// the host, as if the list were the host's own.
INT_PTR FolderFrameProcedure(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  // The forwarded WM_COMMAND carries the list's own id, so the host's procedure hands it to
  // FileBrowser::OnMessage like any other control's notification.
  SendMessageW(GetParent(frame), message, wParam, lParam);
  return TRUE;
}

// The drive list's entry of a folder's first two characters.
std::u16string DriveOf(std::u16string_view folder) {
  // Lower case to match the entries from BrowserDrives ("c:"), while Tidy keeps folder_'s drive
  // letter upper case; "C:\data" gives "c:".
  std::u16string drive(folder.substr(0, 2));
  for (auto& c : drive) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return drive;
}

}  // namespace

FolderPlace FolderPlaceAt(int baseWidthTwips, int scrollValue) {
  // Example with scroll value 3 and base 1800: left -450 and width 2250. The right edge stays at
  // 1800 while the list slides left and uncovers the more deeply indented names. Values outside
  // 0..kScrollMax are clamped.
  const int v = std::clamp(scrollValue, 0, kScrollMax);
  return {-kSlideStepTwips * v, baseWidthTwips + kSlideStepTwips * v};
}

std::u16string BrowserPathText(std::u16string_view folder, std::u16string_view file) {
  std::u16string path(folder);
  // Example: "C:\" and "a.txt" give "C:\a.txt"; "C:\data" and "" give "C:\data\".
  if (path.empty() || path.back() != u'\\') path += u'\\';
  path += file;
  return path;
}

std::u16string DriveFolder(std::u16string_view driveText) {
  // The bracketed case returns no "\"; Tidy in ChangeFolder adds it to a bare "c:".
  if (const auto bracket = driveText.find(u'['); bracket != std::u16string_view::npos) {
    return std::u16string(driveText.substr(0, bracket));
  }
  return std::u16string(driveText) + u"\\";
}

std::vector<std::u16string> BrowserDrives() {
  std::vector<std::u16string> drives;
  std::error_code error;
  // With the error_code overloads, an unreadable root yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(sysroot::Root(), error)) {
    const std::string name = entry.path().filename().string();
    // Only one-letter lower-case folders under the sysroot count as drives, and each becomes "x:".
    if (name.size() == 1 && std::islower(static_cast<unsigned char>(name[0])) && entry.is_directory(error)) {
      drives.push_back(std::u16string{static_cast<char16_t>(name[0]), u':'});
    }
  }
  std::sort(drives.begin(), drives.end());
  return drives;
}

std::vector<std::u16string> MatchingFiles(std::u16string_view folder, std::u16string_view pattern) {
  std::vector<std::u16string> files;
  std::size_t start = 0;
  // Example "*.bmp;;*.jpg;": the pieces are "*.bmp", "", "*.jpg" and "", and the empty ones are
  // skipped. The last piece ends at pattern.size(), and start then passes it, which ends the loop.
  while (start <= pattern.size()) {
    const std::size_t end = std::min(pattern.find(u';', start), pattern.size());
    if (end > start) {
      for (auto& name : Entries(folder, pattern.substr(start, end - start), false)) files.push_back(std::move(name));
    }
    start = end + 1;
  }
  std::sort(files.begin(), files.end(), NameBefore);
  // A file that matches two patterns was found twice; the sort put the copies next to each other,
  // so unique drops them.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

std::vector<DialogItem> FileBrowserItems(const FileBrowserIds& ids, const BrowserArea& area) {
  // Layout in dialog units, for an area 252 wide and 140 high at y 0: the frame is 123 wide and 98
  // high at y 16. The scroll bar spans y 114 to 124, the file list starts at x 129 and also ends
  // at y 124, and the path field fills y 128 to 140. The combo's 80 is the height of its dropped
  // list.
  const auto [x, y, cx, cy] = area;
  const BrowserArea frame = FolderFrameArea(area);
  return {
      {ControlClass::kComboBox, ids.drives, u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, x, y, frame.cx, 80},
      {ControlClass::kScrollBar, ids.scroll, u"", SBS_HORZ, x, frame.y + frame.cy, frame.cx, 10},
      {ControlClass::kListBox, ids.files, u"", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, x + frame.cx + 6, y,
       cx - frame.cx - 6, frame.cy + 26},
      {ControlClass::kEdit, ids.path, u"", ES_AUTOHSCROLL | WS_TABSTOP, x, y + cy - 12, cx, 12},
  };
}

FileBrowser::FileBrowser(FileBrowserIds ids, BrowserArea area, std::u16string pattern,
                         std::optional<int> baseWidthTwips)
    : ids_(ids), area_(area), pattern_(std::move(pattern)), baseWidth_(baseWidthTwips) {}

void FileBrowser::MakeFrame() {
  // Needs host_ already set, since the layout lookup and the drive list's handle both use it.
  const auto host = windows::LayoutOf(host_);
  const BrowserArea at = FolderFrameArea(area_);
  DialogTemplate frame;
  if (host) {
    // The host's font, so the list's text and dialog units match the host's controls.
    frame.fontFace = host->fontFace;
    frame.pointSize = host->pointSize;
  }
  // The frame is visible only when the drive list is, so a browser on a hidden tab stays hidden.
  const bool shown = (GetWindowLongPtrW(Item(ids_.drives), GWL_STYLE) & WS_VISIBLE) != 0;
  // DS_CONTROL: the keyboard reaches the list as one of the host's controls.
  frame.style = WS_CHILD | DS_CONTROL | (shown ? WS_VISIBLE : 0);
  frame.x = at.x;
  frame.y = at.y;
  frame.cx = at.cx;
  frame.cy = at.cy;
  // The list fills the frame at first; PlaceFolders later moves it sideways, and the frame clips
  // it.
  frame.items = {{ControlClass::kListBox, ids_.folders, u"", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 0, 0, at.cx, at.cy}};
  frame_ = CreateDialogIndirectParamW(nullptr, &frame, host_, &FolderFrameProcedure, 0);
  // With the id ids_.folderFrame the frame is one of the host's controls; the list inside it is
  // reached through frame_ (see Item).
  if (frame_ != nullptr) SetWindowLongPtrW(frame_, GWLP_ID, ids_.folderFrame);
}

void FileBrowser::PlaceFolders() {
  RECT client{};
  GetClientRect(frame_, &client);
  const FolderPlace place = Place();
  // The height comes from the frame's client area and the left edge and width from the scroll
  // value, with twips turned into pixels. A negative left edge hides the list's left part behind
  // the frame's edge.
  MoveWindow(Item(ids_.folders), TwipsToPixels(place.left), 0, TwipsToPixels(place.width), client.bottom, TRUE);
}

void FileBrowser::Start(HWND host, std::u16string_view folder) {
  host_ = host;
  // The frame is made only once; a later Start reuses it.
  if (frame_ == nullptr) MakeFrame();
  // Measured only once, from the list as made (pixels times kTwipsPerPixel) and before any slide.
  if (!baseWidth_) {
    RECT list{};
    GetWindowRect(Item(ids_.folders), &list);
    baseWidth_ = (list.right - list.left) * kTwipsPerPixel;
  }
  // MAX_PATH - 1 characters, which leaves room for the terminator.
  SendMessageW(Item(ids_.path), EM_LIMITTEXT, MAX_PATH - 1, 0);
  // Range 0..kScrollMax with no page and the thumb at 0, in step with scroll_.
  SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, kScrollMax, 0, 0, 0};
  SetScrollInfo(Item(ids_.scroll), SB_CTL, &range, TRUE);
  scroll_ = 0;
  PlaceFolders();
  const std::u16string start = Tidy(std::u16string(folder));
  // folder_ is set before FillDrives, which selects the drive of folder_.
  folder_ = start;
  FillDrives();
  if (ChangeFolder(start)) return;
  // No drive letter (a network path) or a folder gone: the first drive.
  if (!drives_.empty()) ChangeFolder(DriveFolder(drives_.front()));
}

void FileBrowser::FillDrives() {
  // Read again each time, so drives that appeared or went are shown. The selection follows
  // folder_'s drive and is -1 (none) when that drive is not listed.
  drives_ = BrowserDrives();
  HWND list = Item(ids_.drives);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const auto& drive : drives_) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.c_str()));
  const auto at = std::find(drives_.begin(), drives_.end(), DriveOf(folder_));
  SendMessageW(list, CB_SETCURSEL, at == drives_.end() ? static_cast<WPARAM>(-1) : at - drives_.begin(), 0);
}

void FileBrowser::OnDriveChanged() {
  const LRESULT index = SendMessageW(Item(ids_.drives), CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const std::u16string root = DriveFolder(ListText(Item(ids_.drives), index, true));
  // An unreadable drive leaves folder_ as it was; after the warning, FillDrives puts the selection
  // back on folder_'s drive.
  if (!IsFolder(root)) {
    ShowMessage(host_, kDeviceNotReady, MB_OK | MB_ICONWARNING);
    FillDrives();
    return;
  }
  ChangeFolder(root);
}

bool FileBrowser::ChangeFolder(const std::u16string& wanted) {
  const std::u16string folder = Tidy(wanted);
  // Rejected input leaves folder_, the lists and folderPaths_ untouched; callers use the false
  // result to fall back.
  if (folder.size() < 3 || folder[1] != u':' || folder[2] != u'\\' || !IsFolder(folder)) return false;
  folder_ = folder;
  // folderPaths_ and the list's lines are kept index for index, so OnMessage can turn a selected
  // line into its path; the folder list has no LBS_SORT, which would reorder the lines.
  folderPaths_.clear();
  std::vector<std::u16string> shown;
  // The folder's ancestors from its drive's root down to it, then its
  // subfolders, each indented by its depth.
  folderPaths_.push_back(folder.substr(0, 3));
  shown.push_back(folderPaths_.back());
  std::size_t depth = 1;
  // Example "C:\a\b": the lines are "C:\", "  a" and "    b", with paths "C:\", "C:\a" and
  // "C:\a\b". The loop ends with depth 3, so subfolders get six spaces and current is 2. For a
  // root the loop does not run and subfolders get two spaces.
  for (std::size_t start = 3; start < folder.size(); ++depth) {
    const std::size_t end = std::min(folder.find(u'\\', start), folder.size());
    folderPaths_.push_back(folder.substr(0, end));
    shown.push_back(std::u16string(depth * 2, u' ') + folder.substr(start, end - start));
    start = end + 1;
  }
  const std::size_t current = folderPaths_.size() - 1;
  auto subfolders = Entries(folder, u"*", true);
  std::sort(subfolders.begin(), subfolders.end(), NameBefore);
  for (const auto& name : subfolders) {
    folderPaths_.push_back(BrowserPathText(folder, name));
    shown.push_back(std::u16string(depth * 2, u' ') + name);
  }
  HWND list = Item(ids_.folders);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const auto& text : shown) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(list, LB_SETCURSEL, current, 0);
  const auto drive = std::find(drives_.begin(), drives_.end(), DriveOf(folder_));
  // Keeps the drive list on folder_'s drive when the folder came from the folder list or from
  // Start.
  if (drive != drives_.end()) SendMessageW(Item(ids_.drives), CB_SETCURSEL, drive - drives_.begin(), 0);
  FillFiles();
  return true;
}

void FileBrowser::FillFiles() {
  HWND list = Item(ids_.files);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const auto& name : MatchingFiles(folder_, pattern_)) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  // The first file is selected when there is one, so the path names a file from the start.
  if (SendMessageW(list, LB_GETCOUNT, 0, 0) > 0) SendMessageW(list, LB_SETCURSEL, 0, 0);
  BuildPath();
}

void FileBrowser::BuildPath() {
  HWND list = Item(ids_.files);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // With no file selected, the path is the folder with its "\".
  const std::u16string file = selected < 0 ? std::u16string() : ListText(list, selected, false);
  SetWindowTextW(Item(ids_.path), BrowserPathText(folder_, file).c_str());
}

void FileBrowser::OnScroll(WORD request, int thumb) {
  int value = scroll_;
  switch (request) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
      --value;
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      ++value;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      value = thumb;
      break;
    case SB_TOP:
      value = 0;
      break;
    case SB_BOTTOM:
      value = kScrollMax;
      break;
    default:
      // Other requests, such as SB_ENDSCROLL, change nothing.
      return;
  }
  // Clamped to 0..kScrollMax, so repeated steps at an end stay there; the bar, scroll_ and the
  // list's place move together.
  scroll_ = std::clamp(value, 0, kScrollMax);
  SetScrollPos(Item(ids_.scroll), SB_CTL, scroll_, TRUE);
  PlaceFolders();
}

bool FileBrowser::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Before Start there is no host and no controls, so nothing is taken.
  if (host_ == nullptr) return false;
  if (message == WM_HSCROLL) {
    // lParam is the sending bar; any other bar on the host is left to the host.
    if (reinterpret_cast<HWND>(lParam) != Item(ids_.scroll)) return false;
    // The low word is the request and the high word the thumb position, read as a signed 16-bit
    // value.
    OnScroll(static_cast<WORD>(wParam & 0xFFFF), static_cast<short>((wParam >> 16) & 0xFFFF));
    return true;
  }
  if (message != WM_COMMAND) return false;
  const int id = CommandId(wParam);
  const WORD code = CommandCode(wParam);
  if (id == ids_.drives) {
    if (code == CBN_SELCHANGE) OnDriveChanged();
  } else if (id == ids_.folders) {
    const LRESULT index = SendMessageW(Item(ids_.folders), LB_GETCURSEL, 0, 0);
    if (code == LBN_SELCHANGE && index >= 0 && static_cast<std::size_t>(index) < folderPaths_.size() &&
        !ChangeFolder(folderPaths_[static_cast<std::size_t>(index)])) {
      ChangeFolder(folder_);  // gone meanwhile: show what is there now
    }
  } else if (id == ids_.files) {
    if (code == LBN_SELCHANGE) BuildPath();
  } else if (id != ids_.path) {
    return false;
  }
  return true;
}

std::u16string FileBrowser::PathText() const {
  HWND field = Item(ids_.path);
  const int length = GetWindowTextLengthW(field);
  // The buffer has room for the terminator; the resize drops it, and a negative length gives an
  // empty string.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  GetWindowTextW(field, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

}  // namespace zk::statmon
