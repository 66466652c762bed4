/*
 * Runs the IPsec set-up windows from in-memory dialog templates. ShowIpsecForm hands a
 * SetupContext to SetupProcedure through the dialog's user data. Its choose button opens the file
 * window, whose accept callback SubFormApply checks the path and calls IpsecDownload. The download
 * is given callbacks that ask for a password through AskIpsecPassword and show failures in message
 * boxes. PasswordProcedure fills an optional string owned by its caller and clears the edit
 * control on each way out.
 */
#include "statusmonitor/ipsec_forms.h"

#include <cstring>
#include <vector>

#include "platform/windows/controls.h"
#include "statusmonitor/file_dialog.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/maintenance_procedures.h"
#include "statusmonitor/maintenance_tab.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/modal_form.h"

namespace zk::statmon {
namespace {

// True only for a button click on control id, not other notifications from it.
bool Clicked(WPARAM wParam, int id) { return CommandId(wParam) == id && CommandCode(wParam) == BN_CLICKED; }

template <typename Context>
Context* ContextOf(HWND dialog, UINT message, LPARAM lParam) {
  // The pointer is stored at WM_INITDIALOG; messages before it find null, and the procedures
  // return FALSE for them.
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  return reinterpret_cast<Context*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The references must outlive the dialog, as ShowIpsecForm's locals do; kept is fixed at opening,
// kind follows the combo box.
struct SetupContext {
  const Transfer& transfer;
  const std::filesystem::path& programFolder;
  IpsecStateKept kept;
  IpsecFileKind kind = IpsecFileKind::kPresharedKey;
};

// IPsecPwdForm.
INT_PTR PasswordProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* password = ContextOf<std::optional<std::u16string>>(dialog, message, lParam);
  if (password == nullptr) return FALSE;
  using namespace ipsec_pwd_form;
  switch (message) {
    case WM_INITDIALOG:
      // The edit takes at most kPasswordLimit characters, so the kPasswordLimit + 1 buffer at OK
      // always holds the text and its terminator.
      SendDlgItemMessageW(dialog, kPassword, EM_LIMITTEXT, kPasswordLimit, 0);
      SetDlgItemTextW(dialog, kPassword, u"");
      return TRUE;
    case WM_CLOSE:
      SetDlgItemTextW(dialog, kPassword, u"");
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_COMMAND:
      if (Clicked(wParam, kOk)) {
        std::vector<WCHAR> typed(kPasswordLimit + 1, 0);
        const UINT length = GetDlgItemTextW(dialog, kPassword, typed.data(), static_cast<int>(typed.size()));
        // The length from GetDlgItemTextW excludes the terminator; the vector is wiped after the
        // copy.
        password->emplace(typed.data(), length);
        ::explicit_bzero(typed.data(), typed.size() * sizeof(WCHAR));
        SetDlgItemTextW(dialog, kPassword, u"");
        // AskIpsecPassword ignores the dialog's result and goes only by whether the optional was
        // filled.
        EndDialog(dialog, kOk);
        return TRUE;
      }
      if (Clicked(wParam, IDCANCEL)) {
        SetDlgItemTextW(dialog, kPassword, u"");
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// IPsecSubForm's "設定": the path checked, then the download; true closes
// the window.
bool SubFormApply(HWND window, const SetupContext& context, const std::u16string& path) {
  // An empty or unopenable path shows a message and returns false, so the file window stays open
  // for another choice.
  if (path.empty()) {
    ShowMessage(window, maintenance_tab::kNoFileGiven, MB_ICONERROR | MB_OK);
    return false;
  }
  if (TryOpenForReading(path) != FileOpen::kOpened) {
    ShowMessage(window, maintenance_tab::kFileMissing, MB_ICONERROR | MB_OK);
    return false;
  }
  const IpsecDownloadUser user{
      .askPassword = [window] { return AskIpsecPassword(window); },
      .showFailure = [window](const std::u16string& failure) { ShowMessage(window, failure, MB_ICONWARNING | MB_OK); },
  };
  // Only a download returning 0 closes the file window; a failure or a closed password question
  // leaves it open.
  return IpsecDownload(context.transfer, context.kind, path, user) == 0;
}

void ShowSubForm(HWND owner, const SetupContext& context) {
  // The pattern is indexed by kind, whose values 0 to 2 match the three patterns.
  const FileChoice choice{
      .caption = std::u16string(ipsec_sub_form::kCaption),
      .pattern = std::u16string(kIpsecFilePatterns[static_cast<std::size_t>(context.kind)]),
      .folderWidthTwips = ipsec_sub_form::kFolderWidthTwips,
      .startFolder = ProgramFolderText(context.programFolder),
      .accept = [&context](HWND window, const std::u16string& path) { return SubFormApply(window, context, path); },
  };
  ChooseFile(owner, choice);
}

// IPsecForm.
IpsecFileKind ChosenKind(HWND dialog) {
  const auto index = SendDlgItemMessageW(dialog, ipsec_form::kKind, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative value when nothing is selected, read here as kind 0, the
  // pre-shared key.
  return static_cast<IpsecFileKind>(index < 0 ? 0 : index);
}

INT_PTR SetupProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* context = ContextOf<SetupContext>(dialog, message, lParam);
  if (context == nullptr) return FALSE;
  using namespace ipsec_form;
  switch (message) {
    case WM_INITDIALOG:
      // The combo box rows follow the enum order, so a row index is the kind.
      for (const std::u16string_view kind : kKinds) {
        SendDlgItemMessageW(dialog, kKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::u16string(kind).c_str()));
      }
      SendDlgItemMessageW(dialog, kKind, CB_SETCURSEL, 0, 0);
      context->kind = IpsecFileKind::kPresharedKey;
      return TRUE;
    case WM_CLOSE: EndDialog(dialog, kClose); return TRUE;
    case WM_COMMAND:
      if (CommandId(wParam) == kKind && CommandCode(wParam) == CBN_SELCHANGE) {
        context->kind = ChosenKind(dialog);
        return TRUE;
      }
      if (Clicked(wParam, kChoose)) {
        // Without a printer only a warning is shown and the file window is not opened.
        if (context->transfer.state.printerCount == 0) {
          ShowMessage(dialog, form::kNoPrinterConnected, MB_ICONWARNING);
          return TRUE;
        }
        // The kind is read again from the combo box just before the file window opens.
        context->kind = ChosenKind(dialog);
        ShowSubForm(dialog, *context);
        return TRUE;
      }
      if (Clicked(wParam, kClose) || Clicked(wParam, IDCANCEL)) {
        EndDialog(dialog, kClose);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

DialogTemplate IpsecFormTemplate() {
  using namespace ipsec_form;
  // The width and height here and the item positions below are in dialog units.
  DialogTemplate t = ModalFormTemplate(kCaption, 200, 96);
  t.items = {
      {ControlClass::kButton, kFrame, u"証明書の設定", BS_GROUPBOX, 8, 6, 184, 62},
      {ControlClass::kStatic, kKindLabel, u"ダウンロード　ファイルの種類", SS_LEFT, 16, 20, 168, 8},
      {ControlClass::kComboBox, kKind, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 16, 32, 120, 60},
      {ControlClass::kButton, kChoose, u"選択...", BS_PUSHBUTTON | WS_TABSTOP, 140, 31, 44, 14},
      {ControlClass::kButton, kClose, u"閉じる", BS_PUSHBUTTON | WS_TABSTOP, 142, 76, 50, 14},
  };
  return t;
}

DialogTemplate IpsecPwdFormTemplate() {
  using namespace ipsec_pwd_form;
  DialogTemplate t = ModalFormTemplate(kCaption, 220, 64);
  t.items = {
      {ControlClass::kStatic, kLabel, u"プリンタ用の証明書のパスワードを入力してください.", SS_LEFT, 8, 8, 204, 8},
      {ControlClass::kEdit, kPassword, u"", ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, 8, 22, 204, 12},
      {ControlClass::kButton, kOk, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 162, 42, 50, 14},
  };
  return t;
}

IpsecTabChange IpsecChangesSince(const IpsecStateKept& kept, const SettingsRecord& record) {
  IpsecTabChange change;
  // Each field is set only when it differs: kept {1, 1} with record {1, 2} gives enabled nullopt
  // and auth 2.
  if (record.ipsecEnabled != kept.enabled) change.enabled = record.ipsecEnabled != 0;
  if (record.ipsecAuth != kept.auth) change.auth = record.ipsecAuth;
  return change;
}

std::optional<std::u16string> AskIpsecPassword(HWND owner) {
  std::optional<std::u16string> password;
  const DialogTemplate form = IpsecPwdFormTemplate();
  // password stays nullopt unless PasswordProcedure saw OK.
  DialogBoxIndirectParamW(nullptr, &form, owner, &PasswordProcedure, reinterpret_cast<LPARAM>(&password));
  return password;
}

IpsecStateKept ShowIpsecForm(HWND owner, const Transfer& transfer, const std::filesystem::path& programFolder) {
  // kept is taken from the record before the dialog runs, so a download that reads the mode back
  // into the record shows up in IpsecChangesSince.
  SetupContext context{transfer, programFolder,
                       {transfer.values.record.ipsecEnabled, transfer.values.record.ipsecAuth}};
  const DialogTemplate form = IpsecFormTemplate();
  DialogBoxIndirectParamW(nullptr, &form, owner, &SetupProcedure, reinterpret_cast<LPARAM>(&context));
  return context.kept;
}

}  // namespace zk::statmon
