// The common file dialogs of the UI model: Open and Save As as modal
// dialogs with a file-name field the user types into; the path is given
// back in the caller's buffer. Save As with OFN_OVERWRITEPROMPT asks before
// it names a file that exists; Open with OFN_FILEMUSTEXIST refuses one that
// does not (a message box, and the dialog stays).
#pragma once

#include "platform/windows/dialogs.h"

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  const WCHAR* lpstrFilter;  // pairs of NUL-terminated texts, ended by an empty one
  WCHAR* lpstrFile;          // in: the name proposed; out: the path chosen
  DWORD nMaxFile;
  const WCHAR* lpstrTitle;
  DWORD Flags;
  const WCHAR* lpstrDefExt;
  // The folder the dialog shows and starts in: a name typed without a
  // folder is a file of it. Null: none, the name is returned as typed.
  const WCHAR* lpstrInitialDir;
};

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
// The file-name field.
inline constexpr int kFileNameField = 0x480;
// The folder shown ("Look in:", "Save in:") and its label.
inline constexpr int kFileFolderField = 0x471;
inline constexpr int kFileFolderLabel = 0x443;

// FALSE for Cancel or an error (CommDlgExtendedError tells which; 0 for Cancel).
BOOL GetOpenFileNameW(OPENFILENAMEW* request);
BOOL GetSaveFileNameW(OPENFILENAMEW* request);
DWORD CommDlgExtendedError();

namespace zk::windows {
// What CommDlgExtendedError tells next on this thread, for every common dialog.
void SetCommonDialogError(DWORD error);
// The frame every common dialog shares: caption, the face of the user's
// language, size, shown at once.
DialogTemplate CommonDialogForm(std::u16string caption, int cx, int cy);
}  // namespace zk::windows
