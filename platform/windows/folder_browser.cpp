/*
 * Offers SHBrowseForFolderW as a modal dialog holding a folder list, a path field, OK and Cancel,
 * laid out from a template sized to the user's words. A Browser record on SHBrowseForFolderW's
 * stack is passed as the dialog's init parameter and kept in DWLP_USER, and the OK handler writes
 * the chosen path into it. Each change to the field refreshes the list to that folder's
 * subfolders, or to the sysroot's drives when the field names no existing folder, and enables OK
 * only for an existing folder. Picking a list entry writes the deeper path into the field. The
 * returned item is a heap copy of the path's UTF-16 string, which SHGetPathFromIDListW reads back
 * and CoTaskMemFree releases.
 */
#include "platform/windows/folder_browser.h"

#include "platform/sysroot/sysroot.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls.h"
#include "platform/windows/system_words.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// The request stays the caller's; chosen is set only when OK ends the dialog on an existing
// folder.
struct Browser {
  const BROWSEINFOW* request;
  std::u16string chosen;
};

// Valid only once WM_INITDIALOG has stored the Browser pointer.
Browser& BrowserOf(HWND dialog) { return *reinterpret_cast<Browser*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::u16string FieldText(HWND dialog) {
  WCHAR text[MAX_PATH + 1];
  // The field is limited to MAX_PATH - 1 characters at WM_INITDIALOG, so its text fits this buffer
  // with its terminator.
  const UINT length = GetDlgItemTextW(dialog, kFolderField, text, MAX_PATH + 1);
  return std::u16string(text, length);
}

// "C:\a\" is "C:\a"; a drive keeps its backslash.
std::u16string Tidy(std::u16string path) {
  std::replace(path.begin(), path.end(), u'/', u'\\');
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  if (path.size() == 2 && path[1] == u':') path += u'\\';
  return path;
}

bool IsFolder(const std::u16string& path) {
  // Only the shape of a full path is checked here; the sysroot maps it to a host path, and the
  // error_code overload keeps is_directory from throwing.
  if (path.size() < 3 || path[1] != u':' || path[2] != u'\\') return false;  // full paths only
  const auto host = zk::sysroot::HostPath(path);
  std::error_code error;
  return host && std::filesystem::is_directory(*host, error);
}

std::u16string Widen(const std::string& name) { return std::u16string(name.begin(), name.end()); }

// The drives of the sysroot ("C:\"), or the subfolders of `folder`, sorted.
std::vector<std::u16string> Entries(const std::u16string& folder) {
  std::vector<std::u16string> entries;
  std::error_code error;
  if (folder.empty()) {
    // An empty folder lists the sysroot root's one-letter directories as drives, upper-cased; e.g.
    // a directory named c becomes "C:\".
    for (const auto& entry : std::filesystem::directory_iterator(zk::sysroot::Root(), error)) {
      const std::string name = entry.path().filename().string();
      // The cast to unsigned char keeps isalpha defined for bytes above 0x7F.
      if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])) && entry.is_directory(error)) {
        entries.push_back(std::u16string(1, static_cast<char16_t>(std::toupper(name[0]))) + u":\\");
      }
    }
  } else if (const auto host = zk::sysroot::HostPath(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(*host, error)) {
      const std::string name = entry.path().filename().string();
      // Host names outside plain ASCII are left out rather than shown wrong.
      const bool plain = std::all_of(name.begin(), name.end(), [](char c) { return c > 0x1F && c < 0x7F; });
      if (plain && entry.is_directory(error)) entries.push_back(Widen(name));
    }
  }
  // Sorted by UTF-16 code unit, so upper-case names come before lower-case ones.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The field names the folder chosen: the list shows what lies in it, and OK
// is there only for a folder that exists.
void Refresh(HWND dialog) {
  const std::u16string folder = Tidy(FieldText(dialog));
  const bool exists = IsFolder(folder);
  HWND list = GetDlgItem(dialog, kFolderList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // A field naming no existing folder shows the drives, so there is always somewhere to start
  // from.
  for (const auto& entry : Entries(exists ? folder : u"")) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  EnableWindow(GetDlgItem(dialog, IDOK), exists);
}

void Descend(HWND dialog) {
  HWND list = GetDlgItem(dialog, kFolderList);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  const std::u16string folder = Tidy(FieldText(dialog));
  std::u16string entry;
  // The string is sized to the reported length, and the trim after it stops at the first null
  // should fewer characters be written.
  entry.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0)));
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(entry.data()));
  entry.resize(std::char_traits<char16_t>::length(entry.c_str()));
  // An entry picked while the field names no folder is a drive and replaces the field; e.g. "C:\a"
  // with "b" gives "C:\a\b", "xyz" with "D:\" gives "D:\".
  std::u16string next = IsFolder(folder) ? folder : u"";
  if (!next.empty() && next.back() != u'\\') next += u'\\';
  next += entry;
  SetDlgItemTextW(dialog, kFolderField, Tidy(next).c_str());
}

INT_PTR BrowseProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before anything else so every later message can reach the Browser through BrowserOf.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    SendDlgItemMessageW(dialog, kFolderField, EM_LIMITTEXT, MAX_PATH - 1, 0);
    Refresh(dialog);
    const BROWSEINFOW& request = *reinterpret_cast<Browser*>(lParam)->request;
    // The caller's callback runs once the list and OK match the empty field, and may send
    // BFFM_SETSELECTIONW to preset a path.
    if (request.lpfn != nullptr) request.lpfn(dialog, BFFM_INITIALIZED, 0, request.lParam);
    return TRUE;
  }
  if (message == BFFM_SETSELECTIONW) {
    // Only a nonzero wParam with a string in lParam sets the field; other forms are answered but
    // ignored.
    if (wParam != 0 && lParam != 0) SetDlgItemTextW(dialog, kFolderField, reinterpret_cast<const WCHAR*>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (CommandId(wParam)) {
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      break;
    case IDOK: {
      const std::u16string folder = Tidy(FieldText(dialog));
      // OK on a path that is no existing folder leaves the dialog open.
      if (!IsFolder(folder)) break;
      BrowserOf(dialog).chosen = folder;
      EndDialog(dialog, IDOK);
      break;
    }
    case kFolderField:
      if (CommandCode(wParam) == EN_CHANGE) Refresh(dialog);
      break;
    case kFolderList:
      if (CommandCode(wParam) == LBN_SELCHANGE) Descend(dialog);
      break;
    default:
      break;
  }
  // Every WM_COMMAND is reported handled, whether a case acted on it or not.
  return TRUE;
}

// The browser's form in the user's words. The label is as wide as its word
// in the dialog's face, the field takes the rest of the row; the title takes
// as many lines as it breaks into, the controls below it moving down.
DialogTemplate BrowserForm(const std::u16string& title) {
  constexpr int kWidth = 208, kTitleHeight = 20, kLabelGap = 2;
  const auto& words = zk::windows::Words();
  DialogTemplate form = zk::windows::CommonDialogForm(std::u16string(words.browseFolderTitle), 220, 200);
  const auto units = zk::windows::DialogUnitsOf(form.fontFace, form.pointSize);
  const std::u16string label(words.folder);
  const int labelWidth = zk::windows::UnitsAcross(
      zk::windows::TextExtent(form.fontFace, form.pointSize, label, zk::windows::PixelsAcross(kWidth, units)).cx, units);
  const int titleHeight = std::max(
      kTitleHeight,
      zk::windows::UnitsDown(
          zk::windows::TextExtent(form.fontFace, form.pointSize, title, zk::windows::PixelsAcross(kWidth, units)).cy,
          units));
  // Extra title lines push everything below down; e.g. a title 28 units tall gives down 8, the
  // list at 38 and the form 8 units taller.
  const int down = titleHeight - kTitleHeight;
  // The field runs to kWidth + 6 so its right edge meets the list's; e.g. a label 20 units wide
  // puts it at 28, 186 wide.
  const int fieldX = 6 + labelWidth + kLabelGap;
  form.cy += down;
  form.items = {
      {ControlClass::kStatic, kBrowseTitle, title, SS_NOPREFIX, 6, 6, kWidth, titleHeight},
      {ControlClass::kListBox, kFolderList, u"", LBS_NOTIFY | WS_TABSTOP, 6, 30 + down, kWidth, 120},
      {ControlClass::kStatic, -1, label, 0, 6, 158 + down, labelWidth, 10},
      {ControlClass::kEdit, kFolderField, u"", ES_AUTOHSCROLL | WS_TABSTOP, fieldX, 156 + down, kWidth + 6 - fieldX, 12},
      {ControlClass::kButton, IDOK, std::u16string(words.ok), BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 180 + down, 50, 14},
      {ControlClass::kButton, IDCANCEL, std::u16string(words.cancel), WS_TABSTOP, 164, 180 + down, 50, 14}};
  return form;
}

PIDLIST_ABSOLUTE MakeItem(const std::u16string& path) {
  // The byte count includes the terminator, which SHGetPathFromIDListW relies on to find the end.
  const std::size_t bytes = (path.size() + 1) * sizeof(char16_t);
  void* block = CoTaskMemAlloc(bytes);
  if (block == nullptr) return nullptr;
  std::memcpy(block, path.c_str(), bytes);
  return static_cast<PIDLIST_ABSOLUTE>(block);
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(const BROWSEINFOW* request) {
  if (request == nullptr) return nullptr;
  Browser browser{request, {}};
  // A null title gives an empty title line.
  DialogTemplate form = BrowserForm(request->lpszTitle != nullptr ? request->lpszTitle : u"");
  const INT_PTR answer =
      DialogBoxIndirectParamW(nullptr, &form, request->hwndOwner, &BrowseProcedure, reinterpret_cast<LPARAM>(&browser));
  if (answer != IDOK) return nullptr;
  if (request->pszDisplayName != nullptr) {
    const auto slash = browser.chosen.find_last_of(u'\\');
    // A drive root is named whole, any other folder by its last component; e.g. "C:\a\b" gives
    // "b", cut to MAX_PATH - 1 characters.
    std::u16string name = browser.chosen.size() <= 3 ? browser.chosen : browser.chosen.substr(slash + 1);
    name.resize(std::min<std::size_t>(name.size(), MAX_PATH - 1));
    std::copy(name.begin(), name.end(), request->pszDisplayName);
    request->pszDisplayName[name.size()] = 0;
  }
  // Null when the allocation fails, even though OK was pressed.
  return MakeItem(browser.chosen);
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, WCHAR* path) {
  if (item == nullptr || path == nullptr) return FALSE;
  const auto* text = reinterpret_cast<const char16_t*>(item);
  const std::size_t length = std::char_traits<char16_t>::length(text);
  // A path needing more than MAX_PATH units with its terminator fails with an empty string
  // written.
  if (length + 1 > MAX_PATH) {
    path[0] = 0;
    return FALSE;
  }
  std::copy(text, text + length + 1, path);
  return TRUE;
}

// Backed by malloc and free, so an item from SHBrowseForFolderW is released with CoTaskMemFree.
void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes); }
void CoTaskMemFree(void* block) { std::free(block); }
