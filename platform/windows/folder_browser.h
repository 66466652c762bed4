// The shell's folder browser in the UI model: the folder chosen so far in a
// field the user types into, its subfolders (the sysroot's drives at the
// top) in a list the user picks from to go down, and OK only while the
// field names a folder that exists. The answer is an item list the caller
// turns into a path and frees.
#pragma once

#include "platform/win32/limits.h"
#include "platform/windows/dialogs.h"

struct ITEMIDLIST;  // a chosen folder; only SHGetPathFromIDListW reads it
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

// Called with BFFM_INITIALIZED once the browser is up (the caller may then
// send BFFM_SETSELECTIONW); its answer is ignored.
using BFFCALLBACK = int (*)(HWND browser, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;  // the drives are always the top
  WCHAR* pszDisplayName;       // MAX_PATH units: the chosen folder's name
  const WCHAR* lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
inline constexpr UINT BFFM_INITIALIZED = 1;
// wParam TRUE: lParam is a path.
inline constexpr UINT BFFM_SETSELECTIONW = WM_USER + 103;

// The browser's controls.
inline constexpr int kBrowseTitle = 0x3742;
inline constexpr int kFolderField = 0x3744;
inline constexpr int kFolderList = 0x3741;

// Null for Cancel.
PIDLIST_ABSOLUTE SHBrowseForFolderW(const BROWSEINFOW* request);
// The chosen folder's path into `path` (MAX_PATH units); FALSE when it
// does not fit or there is no item.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, WCHAR* path);
void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* block);
