/*
 * Shows the file browser in a modal dialog and returns the path the user accepts. ChooseFile
 * builds the form from FileDialogTemplate and puts the FileChoice, a FileBrowser and the result in
 * a Context whose address it passes as the dialog parameter. The procedure keeps that address in
 * DWLP_USER, starts the browser on WM_INITDIALOG and gives it each later message first. Accepting
 * trims the path and asks the choice's accept callback, if there is one, before the dialog ends.
 */
#include "statusmonitor/file_dialog.h"

#include "platform/sysroot/sysroot.h"
#include "platform/windows/controls.h"
#include "statusmonitor/modal_form.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

using namespace file_dialog;

// Shared with the procedure through the dialog's parameter. choice is a reference and must outlive
// the dialog, which ChooseFile's call ensures; chosen stays empty unless the user accepts.
struct Context {
  const FileChoice& choice;
  FileBrowser browser;
  std::optional<std::u16string> chosen;
};

INT_PTR FileDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before Start so that later messages find the context; messages that arrive before
    // WM_INITDIALOG see null and get FALSE.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto& context = *reinterpret_cast<Context*>(lParam);
    context.browser.Start(dialog, context.choice.startFolder);
    return TRUE;
  }
  auto* context = reinterpret_cast<Context*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (context == nullptr) return FALSE;
  if (context->browser.OnMessage(message, wParam, lParam)) return TRUE;
  if (message == WM_CLOSE) {
    EndDialog(dialog, kCancel);
    return TRUE;
  }
  if (message != WM_COMMAND || CommandCode(wParam) != BN_CLICKED) return FALSE;
  const int id = CommandId(wParam);
  // IDCANCEL, which the dialog sends for Esc, also ends the dialog as cancelled.
  if (id == kCancel || id == IDCANCEL) {
    EndDialog(dialog, kCancel);
    return TRUE;
  }
  if (id != kAccept && id != IDOK) return FALSE;
  std::u16string path = TrimSpaces(context->browser.PathText());
  // With no accept callback any path is accepted; a callback that returns false keeps the dialog
  // open and chosen unset.
  if (!context->choice.accept || context->choice.accept(dialog, path)) {
    context->chosen = std::move(path);
    EndDialog(dialog, kAccept);
  }
  return TRUE;
}

}  // namespace

DialogTemplate FileDialogTemplate(const FileChoice& choice) {
  // A 276 by 176 form: the group box, the browser's controls in kBrowserArea, then the two buttons
  // along the bottom at y 156.
  DialogTemplate t = ModalFormTemplate(choice.caption, 276, 176);
  t.items.push_back({ControlClass::kButton, kFrame, std::u16string(kFrameText), BS_GROUPBOX, 6, 4, 264, 146});
  for (auto& item : FileBrowserItems(kBrowser, kBrowserArea)) t.items.push_back(std::move(item));
  t.items.push_back({ControlClass::kButton, kAccept, choice.acceptText, BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 156, 56, 14});
  t.items.push_back({ControlClass::kButton, kCancel, choice.cancelText, BS_PUSHBUTTON | WS_TABSTOP, 214, 156, 56, 14});
  return t;
}

std::optional<std::u16string> ChooseFile(HWND owner, const FileChoice& choice) {
  const DialogTemplate form = FileDialogTemplate(choice);
  Context context{choice, FileBrowser(kBrowser, kBrowserArea, choice.pattern, choice.folderWidthTwips), std::nullopt};
  // Modal: the call returns only after EndDialog, so the context on the stack outlives the dialog.
  // Cancelling, or a dialog that fails to open, leaves chosen empty.
  DialogBoxIndirectParamW(nullptr, &form, owner, &FileDialogProcedure, reinterpret_cast<LPARAM>(&context));
  return context.chosen;
}

std::u16string ProgramFolderText(const std::filesystem::path& programFolder) {
  // An empty string when sysroot::WindowsPath gives no Windows path for the folder.
  return sysroot::WindowsPath(programFolder).value_or(std::u16string());
}

}  // namespace zk::statmon
