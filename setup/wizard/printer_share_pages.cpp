// The printer page and the share page.
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/page_layout.h"
#include "setup/wizard/page_texts.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {
namespace {

// A proposed share name's length.
constexpr std::size_t kShareNameChars = 8;

// Builds the printer page on the common frame. It has a model label over a notifying, scrolling
// list, and a name label over an edit box. Below them are an auto check box for the default
// printer and the hint line.
DialogTemplate PrinterTemplate() {
  DialogTemplate layout = PageFrame();
  layout.items.push_back(PageItem(ControlClass::kStatic, page::kModelLabel, SS_LEFT, 100, 13, 175, 10));
  layout.items.push_back(
      PageItem(ControlClass::kListBox, page::kModelList, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 115, 25, 160, 45, u" "));
  layout.items.push_back(PageItem(ControlClass::kStatic, page::kNameLabel, SS_LEFT, 100, 83, 175, 10));
  layout.items.push_back(
      PageItem(ControlClass::kEdit, page::kNameEdit, ES_AUTOHSCROLL | WS_TABSTOP, 115, 95, 160, 12, u" "));
  layout.items.push_back(
      PageItem(ControlClass::kButton, page::kDefaultCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 100, 125, 175, 10));
  layout.items.push_back(HintItem(page::kPrinterHint));
  return layout;
}

// The chosen printer name sits in a read-only edit with no tab stop, so Tab moves only between the
// share-name edit and the frame's own controls.
DialogTemplate ShareTemplate() {
  DialogTemplate layout = PageFrame();
  layout.items.push_back(PageItem(ControlClass::kStatic, page::kNameLabel, SS_LEFT, 100, 18, 175, 10));
  layout.items.push_back(
      PageItem(ControlClass::kEdit, page::kShareNameShown, ES_AUTOHSCROLL | ES_READONLY, 115, 30, 160, 12, u" "));
  layout.items.push_back(PageItem(ControlClass::kStatic, page::kShareLabel, SS_LEFT, 100, 58, 175, 10));
  layout.items.push_back(
      PageItem(ControlClass::kEdit, page::kShareEdit, ES_AUTOHSCROLL | WS_TABSTOP, 115, 70, 160, 12, u" "));
  layout.items.push_back(HintItem(page::kShareHint));
  return layout;
}

}  // namespace

CIWzPrinter::CIWzPrinter(CIWzSheet& sheet) : InstallPage(sheet, PrinterTemplate()) {}

// Fills the model list in the setup information's own row order, then selects row 0 and proposes
// that row's text as the printer name. If there is no setup information, or it has no models, the
// page tells the user and cancels the whole sheet.
void CIWzPrinter::OnInitDialog() {
  font_.Apply(Window(), {page::kModelLabel, page::kModelList, page::kNameLabel, page::kNameEdit, page::kDefaultCheck,
                         page::kPrinterHint});
  // Cleared first, so when no models are found the edit stays empty behind the message.
  SetDlgItemTextW(Window(), page::kNameEdit, u"");
  SetupInfo* info = TheApp().setupInfo;
  HWND list = Item(page::kModelList);
  const int models = info != nullptr ? info->ModelCount() : 0;
  for (int row = 0; row < models; ++row) {
    const std::u16string name(info->ModelName(row));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  if (models == 0) {
    owner_.MessageBox(text::kNoPrinterEntry);
    // Posted rather than sent: the Cancel press reaches the sheet only after OnInitDialog has
    // returned.
    PostMessageW(GetParent(Window()), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return;
  }
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  // Reached only when models is above zero, which needs info to be non-null.
  SendMessageW(Item(page::kNameEdit), EM_LIMITTEXT, static_cast<WPARAM>(info->LimitText()), 0);
  SetDlgItemTextW(Window(), page::kNameEdit, ListText(list, 0).c_str());
}

bool CIWzPrinter::OnSetActive() {
  owner_.NoteActive(*this);
  owner_.ShowTitle();
  owner_.SetButtons(1, 1);
  return true;
}

// Only a selection change in the model list matters. Each one overwrites the name edit with the
// selected model's text, so a name the user typed is replaced whenever another model is picked.
void CIWzPrinter::OnCommand(int id, WORD code) {
  if (id != page::kModelList || code != LBN_SELCHANGE) return;
  HWND list = Item(page::kModelList);
  const auto row = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives -1 when nothing is selected, and the edit is then left alone.
  if (row >= 0) SetDlgItemTextW(Window(), page::kNameEdit, ListText(list, row).c_str());
}

// The name is trimmed before it is checked and stored. An empty name, a missing support library or
// a check result other than 1 keeps the wizard on this page. The box is shown, the edit gets focus
// and -1 is returned. Only a valid name writes the row, the name and the default flag to the
// sheet.
LRESULT CIWzPrinter::OnWizardNext() {
  const std::u16string typed = ItemText(Window(), page::kNameEdit);
  const std::u16string name(TrimSpace(typed));
  const SetupSupportLibrary* support = TheApp().supportLibrary;
  int message = 0;
  if (name.empty()) {
    message = text::kNoPrinterName;
  } else if (support == nullptr || support->CheckPrinterName(name.c_str()) != 1) {
    std::int32_t detail = 0;
    if (support != nullptr) support->GetLastStatus(&detail);
    // The library's last status chooses between "already used" (kNameInUse) and "not valid".
    // Without a library, detail stays 0 for the comparison.
    message = detail == detail::kNameInUse ? text::kPrinterNameUsed : text::kPrinterNameBad;
  }
  if (message != 0) {
    owner_.MessageBox(message);
    SetFocus(Item(page::kNameEdit));
    return -1;
  }
  // The share page compares this row with the one it last showed to decide whether to refill its
  // fields.
  owner_.ModelRow = static_cast<int>(SendDlgItemMessageW(Window(), page::kModelList, LB_GETCURSEL, 0, 0));
  owner_.PrinterName = name;
  owner_.MakeDefault = IsDlgButtonChecked(Window(), page::kDefaultCheck) == BST_CHECKED ? 1 : 0;
  return 0;
}

CIWzShare::CIWzShare(CIWzSheet& sheet) : InstallPage(sheet, ShareTemplate()) {}

void CIWzShare::OnInitDialog() {
  font_.Apply(Window(),
              {page::kNameLabel, page::kShareNameShown, page::kShareLabel, page::kShareEdit, page::kShareHint});
}

// Refills both fields on the first activation and whenever the model row differs from the one last
// shown. Coming back with the same model keeps a share name the user edited. A printer name
// changed without changing the model also leaves both fields as they were.
bool CIWzShare::OnSetActive() {
  owner_.NoteActive(*this);
  owner_.ShowTitle();
  if (!shown_ || owner_.ModelRow != shownRow_) {
    shown_ = true;
    shownRow_ = owner_.ModelRow;
    const std::u16string& name = owner_.PrinterName;
    SetDlgItemTextW(Window(), page::kShareNameShown, name.c_str());
    // The proposed share name is the printer name's first 8 characters: "Office Printer 2" gives
    // "Office P", and shorter names are taken whole.
    SetDlgItemTextW(Window(), page::kShareEdit, name.substr(0, kShareNameChars).c_str());
  }
  owner_.SetButtons(1, 1);
  return true;
}

// Takes the share name untrimmed, exactly as typed. Without a support library only the character
// check runs.
LRESULT CIWzShare::OnWizardNext() {
  const std::u16string share = ItemText(Window(), page::kShareEdit);
  const std::u16string_view forbidden = TheApp().Texts().String(text::kShareForbidden);
  const SetupSupportLibrary* support = TheApp().supportLibrary;
  int message = 0;
  // find_first_of refuses the name if any single character of the forbidden text appears in it,
  // not only the whole text.
  if (share.find_first_of(forbidden) != std::u16string::npos) {
    message = text::kShareNameBad;
  } else if (support != nullptr && support->IsShareNameUsed(share.c_str(), 0) == 1) {
    message = text::kShareNameUsed;
  }
  if (message != 0) {
    owner_.MessageBox(message);
    SetFocus(Item(page::kShareEdit));
    return -1;
  }
  owner_.ShareName = share;
  return 0;
}

}  // namespace zk::setup
