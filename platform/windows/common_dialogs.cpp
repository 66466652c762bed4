/*
 * Implements Open and Save As as modal dialogs built from a model template, plus the per-thread
 * error that every common dialog reports through CommDlgExtendedError. RunFileDialog validates the
 * request, lays out a name field (and a folder line when an initial folder is given) and passes a
 * FileRequest to FileProcedure. On OK, FileProcedure resolves the typed name against the folder
 * and the default extension, applies the existence checks the flags ask for, and copies the path
 * into the caller's buffer. CommonDialogForm supplies the caption, font and size that this dialog
 * and the colour dialog share.
 */
#include "platform/windows/common_dialogs.h"

#include "platform/sysroot/sysroot.h"
#include "platform/windows/system_words.h"

#include <filesystem>
#include <string>
#include <utility>

namespace {

// Thread-local, so a dialog on one thread does not change the error another thread reads.
thread_local DWORD lastError = 0;

struct FileRequest {
  OPENFILENAMEW* request;
  bool save;
};

bool HasFolder(const OPENFILENAMEW& request) {
  // An empty folder string counts as no folder, so the name is returned as typed.
  return request.lpstrInitialDir != nullptr && *request.lpstrInitialDir != 0;
}

// A path from a drive or the root, as against a name within a folder.
bool IsWholePath(std::u16string_view name) {
  // "C:x", "\x" and "/x" all count as whole paths and are not joined to the folder.
  return (name.size() >= 2 && name[1] == u':') || name.starts_with(u'\\') || name.starts_with(u'/');
}

// The name typed, in the dialog's folder unless it is a whole path, with the
// default extension when it has none.
std::u16string Chosen(HWND dialog, const OPENFILENAMEW& request) {
  WCHAR name[1024];
  GetDlgItemTextW(dialog, kFileNameField, name, 1024);
  std::u16string chosen(name);
  // For example, folder "C:\docs" and typed "a" with default extension "txt" give "C:\docs\a.txt";
  // a typed "C:\b.log" is kept as it is.
  if (!chosen.empty() && HasFolder(request) && !IsWholePath(chosen)) {
    std::u16string folder(request.lpstrInitialDir);
    if (!folder.ends_with(u'\\')) folder += u'\\';
    chosen = folder + chosen;
  }
  const auto base = chosen.find_last_of(u"\\/");
  const auto dot = chosen.find_last_of(u'.');
  // Only a dot after the last separator counts, so "v1.2\name" gets the default extension.
  const bool hasExtension = dot != std::u16string::npos && (base == std::u16string::npos || dot > base);
  // Empty text stays empty, which FileProcedure treats as nothing chosen.
  if (!chosen.empty() && !hasExtension && request.lpstrDefExt != nullptr && *request.lpstrDefExt != 0) {
    chosen += u'.';
    chosen += request.lpstrDefExt;
  }
  return chosen;
}

// The program's title for the dialog, else the system's.
std::u16string Title(const OPENFILENAMEW& request, bool save) {
  if (request.lpstrTitle != nullptr) return request.lpstrTitle;
  const auto& words = zk::windows::Words();
  return std::u16string(save ? words.saveTitle : words.openTitle);
}

bool Exists(const std::u16string& path) {
  // False when the path has no host counterpart; the error_code form keeps filesystem failures
  // from throwing.
  const auto host = zk::sysroot::HostPath(path);
  std::error_code error;
  return host && std::filesystem::is_regular_file(*host, error);
}

INT_PTR FileProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const auto& file = *reinterpret_cast<FileRequest*>(lParam);
    if (file.request->lpstrFile != nullptr) SetDlgItemTextW(dialog, kFileNameField, file.request->lpstrFile);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const auto& file = *reinterpret_cast<FileRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Cancel ends the dialog and then returns through the non-OK check below.
  if (CommandId(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  if (CommandId(wParam) != IDOK) return TRUE;
  OPENFILENAMEW& request = *file.request;
  const std::u16string chosen = Chosen(dialog, request);
  if (chosen.empty()) return TRUE;
  const bool exists = Exists(chosen);
  const auto& words = zk::windows::Words();
  const std::u16string title = Title(request, file.save);
  if (!file.save && (request.Flags & OFN_FILEMUSTEXIST) != 0 && !exists) {
    MessageBoxW(dialog, (chosen + std::u16string(words.fileNotFound)).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  // Answering No to the overwrite question keeps the dialog open; Yes goes on to return the path.
  if (file.save && (request.Flags & OFN_OVERWRITEPROMPT) != 0 && exists &&
      MessageBoxW(dialog, (chosen + std::u16string(words.fileExists)).c_str(), title.c_str(),
                  MB_YESNO | MB_ICONWARNING) != IDYES) {
    return TRUE;
  }
  // The buffer must hold the path plus its terminator. Ending with IDABORT makes RunFileDialog
  // return FALSE with FNERR_BUFFERTOOSMALL set.
  if (chosen.size() + 1 > request.nMaxFile) {
    lastError = FNERR_BUFFERTOOSMALL;
    EndDialog(dialog, IDABORT);
    return TRUE;
  }
  std::copy(chosen.begin(), chosen.end(), request.lpstrFile);
  request.lpstrFile[chosen.size()] = 0;
  EndDialog(dialog, IDOK);
  return TRUE;
}

BOOL RunFileDialog(OPENFILENAMEW* request, bool save) {
  lastError = 0;
  // nMaxFile of 0 is refused here, so the copy in FileProcedure always has room for at least the
  // terminator.
  if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0) {
    lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  const auto& words = zk::windows::Words();
  DialogTemplate form = zk::windows::CommonDialogForm(Title(*request, save), 260, 60);
  // With a folder, it stands above the name.
  const int nameTop = HasFolder(*request) ? 24 : 8;
  form.items = {{ControlClass::kStatic, -1, std::u16string(words.fileName), 0, 6, nameTop + 2, 50, 10},
                {ControlClass::kEdit, kFileNameField, u"", ES_AUTOHSCROLL | WS_TABSTOP, 60, nameTop, 194, 12},
                {ControlClass::kButton, IDOK, std::u16string(save ? words.saveButton : words.openButton),
                 BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 40, 50, 14},
                {ControlClass::kButton, IDCANCEL, std::u16string(words.cancel), WS_TABSTOP, 204, 40, 50, 14}};
  if (HasFolder(*request)) {
    form.items.push_back({ControlClass::kStatic, kFileFolderLabel, std::u16string(save ? words.saveIn : words.lookIn), 0, 6,
                          10, 52, 10});
    form.items.push_back(
        {ControlClass::kStatic, kFileFolderField, request->lpstrInitialDir, SS_NOPREFIX, 60, 10, 194, 10});
  }
  FileRequest file{request, save};
  const INT_PTR answer =
      DialogBoxIndirectParamW(nullptr, &form, request->hwndOwner, &FileProcedure, reinterpret_cast<LPARAM>(&file));
  // Creation failure, -1, is reported as CDERR_INITIALIZATION; Cancel leaves the error at 0.
  if (answer == -1) lastError = CDERR_INITIALIZATION;
  return answer == IDOK ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* request) { return RunFileDialog(request, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* request) { return RunFileDialog(request, true); }
DWORD CommDlgExtendedError() { return lastError; }

void zk::windows::SetCommonDialogError(DWORD error) { lastError = error; }

DialogTemplate zk::windows::CommonDialogForm(std::u16string caption, int cx, int cy) {
  DialogTemplate form;
  form.caption = std::move(caption);
  // The face of the user's language: a Japanese face shows a path's backslash
  // as a yen sign.
  form.fontFace = std::u16string(zk::windows::Words().boxFont);
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = cx;
  form.cy = cy;
  return form;
}
