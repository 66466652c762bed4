// The uninstall wizard's sheet, its welcome page and its printer page.
#include "platform/win32/errors.h"
#include "platform/windows/shell_notify.h"
#include "setup/wizard/page_layout.h"
#include "setup/wizard/page_texts.h"
#include "setup/wizard/setup_app.h"
#include "setup/wizard/uninstall_sheet.h"
#include "setup/wizard/uninstall_steps.h"

namespace zk::setup {
namespace {

// String ids: kWelcome is read through ProductString, kNoAdminRight through the text table, and
// kNoModelChosen is passed to the sheet's MessageBox.
constexpr int kWelcome = 401;
constexpr int kNoAdminRight = 419;
constexpr int kNoModelChosen = 420;

// The welcome page is the frame with one tall static for the welcome or error text, which
// OnSetActive fills, plus the hint line.
DialogTemplate GuideTemplate() {
  DialogTemplate layout = PageFrame();
  layout.items.push_back(PageItem(ControlClass::kStatic, upage::kWelcomeText, SS_LEFT, 100, 10, 175, 140, u" "));
  layout.items.push_back(HintItem(upage::kGuideHint));
  return layout;
}

// LBS_NOTIFY makes the model list send LBN_SELCHANGE, which OnCommand turns into OnModelChanged;
// the read-only multiline edit shows one printer name per line.
DialogTemplate PrinterTemplate() {
  DialogTemplate layout = PageFrame();
  layout.items.push_back(PageItem(ControlClass::kStatic, upage::kModelLabel, SS_LEFT, 100, 13, 175, 10));
  layout.items.push_back(PageItem(ControlClass::kListBox, upage::kModelList,
                                  LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 115, 25, 160, 45, u" "));
  layout.items.push_back(PageItem(ControlClass::kStatic, upage::kNameLabel, SS_LEFT, 100, 83, 175, 10));
  layout.items.push_back(PageItem(ControlClass::kEdit, upage::kPrinterNames,
                                  ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, 115, 95, 160, 50, u" "));
  layout.items.push_back(HintItem(upage::kPrinterHint));
  return layout;
}

}  // namespace

// Returns empty when the support library is not loaded. The view is copied into an owned string
// because the library call needs a terminated pointer; the lambda borrows that string, so it must
// live through the Enumerated call.
std::vector<std::u16string> DriverPrinters(std::u16string_view driver) {
  const SetupSupportLibrary* support = TheApp().supportLibrary;
  if (support == nullptr) return {};
  const std::u16string name(driver);
  return Enumerated([&](char16_t* buffer, std::uint32_t* size) {
    return support->EnumDriverPrinters(name.c_str(), buffer, size);
  });
}

std::vector<std::u16string> MonitorPorts(std::u16string_view monitor) {
  const SetupSupportLibrary* support = TheApp().supportLibrary;
  if (support == nullptr) return {};
  const std::u16string name(monitor);
  return Enumerated([&](char16_t* buffer, std::uint32_t* size) { return support->EnumPorts(name.c_str(), buffer, size); });
}

// The pages are added in the order the wizard steps through them; the page members already exist
// here because members are built before the constructor body runs.
CUWzSheet::CUWzSheet(HWND parent) : InputSheet(TheApp().ProductString(text::kUninstallTitle), parent) {
  AddPage(guide);
  AddPage(printer);
  AddPage(check);
}

void UninstallPage::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID == kLogoButton) DrawLogo(item);
}

CUWzGuide::CUWzGuide(CUWzSheet& sheet) : UninstallPage(sheet, GuideTemplate()) {}

void CUWzGuide::OnInitDialog() { font_.Apply(Window(), {upage::kWelcomeText, upage::kGuideHint}); }

// Forward is offered only when the support library's environment check returns 1; otherwise the
// welcome text becomes an error and both buttons are off, so the user can only cancel.
bool CUWzGuide::OnSetActive() {
  owner_.NoteActive(*this);
  owner_.ShowTitle();
  const CQLSetupApp& app = TheApp();
  const SetupSupportLibrary* support = app.supportLibrary;
  if (support != nullptr && support->CheckEnvironment() == 1) {
    SetDlgItemTextW(Window(), upage::kWelcomeText, app.ProductString(kWelcome).c_str());
    owner_.SetButtons(1, 0);
    return true;
  }
  // Access denied selects the admin-rights text; any other status, and a missing library (status
  // 0), selects the no-spooler text.
  const std::uint32_t error = support != nullptr ? support->GetLastStatus(nullptr) : 0;
  const int message = error == ERROR_ACCESS_DENIED ? kNoAdminRight : text::kNoSpooler;
  SetDlgItemTextW(Window(), upage::kWelcomeText, std::u16string(app.Texts().String(message)).c_str());
  SetDlgItemTextW(Window(), upage::kGuideHint, u"");
  owner_.SetButtons(0, 0);
  return true;
}

CUWzPrinter::CUWzPrinter(CUWzSheet& sheet) : UninstallPage(sheet, PrinterTemplate()) {}

void CUWzPrinter::OnInitDialog() {
  font_.Apply(Window(), {upage::kModelLabel, upage::kModelList, upage::kNameLabel, upage::kPrinterNames,
                         upage::kPrinterHint});
  SetupInfo* info = TheApp().setupInfo;
  // With no setup info or no models, the user is told and Cancel is pressed on the sheet by a
  // posted message, so it takes effect after this handler returns.
  if (info == nullptr || info->ModelCount() <= 0) {
    owner_.MessageBox(text::kNoPrinterEntry);
    PostMessageW(GetParent(Window()), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return;
  }
  FillModelList();
}

void CUWzPrinter::FillModelList() {
  HWND list = Item(upage::kModelList);
  const auto selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  // The selected text is saved before the reset so the same model can be selected again
  // afterwards.
  const std::u16string kept = selected >= 0 ? ListText(list, selected) : std::u16string();
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SetupInfo* info = TheApp().setupInfo;
  const SetupSupportLibrary* support = TheApp().supportLibrary;
  int added = 0;
  for (int row = 0; info != nullptr && support != nullptr && row < info->ModelCount(); ++row) {
    const std::u16string name(info->ModelName(row));
    if (ModelInstalled(*info, *support, row) != 1) continue;
    const auto line = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(line), row);
    ++added;
  }
  owner_.InstalledModelCount = added;
  LRESULT line = kept.empty() ? LB_ERR
                              : SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(kept.c_str()));
  if (line == LB_ERR) line = 0;
  if (added > 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
  OnModelChanged();
  owner_.SetButtons(added == 0 ? 0 : 1, 1);
}

void CUWzPrinter::OnModelChanged() {
  // Cleared first so the edit stays empty when nothing is selected. Names are joined with \r\n,
  // which a multiline edit needs for line breaks: printers A and B show as two lines.
  SetDlgItemTextW(Window(), upage::kPrinterNames, u"");
  HWND list = Item(upage::kModelList);
  const auto line = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (line < 0) return;
  std::u16string names;
  for (const auto& printer : DriverPrinters(ListText(list, line))) {
    if (!names.empty()) names += u"\r\n";
    names += printer;
  }
  SetDlgItemTextW(Window(), upage::kPrinterNames, names.c_str());
}

void CUWzPrinter::OnCommand(int id, WORD code) {
  if (id == upage::kModelList && code == LBN_SELCHANGE) OnModelChanged();
}

bool CUWzPrinter::OnSetActive() {
  owner_.NoteActive(*this);
  owner_.ShowTitle();
  // Buttons follow the list as already filled; it is not refilled here.
  const bool listed = SendMessageW(Item(upage::kModelList), LB_GETCOUNT, 0, 0) > 0;
  owner_.SetButtons(listed ? 1 : 0, 1);
  return true;
}

// Returning -1 keeps the wizard on this page. ModelRow is the setup-info row taken from the item
// data, not the line's position in the list.
LRESULT CUWzPrinter::OnWizardNext() {
  owner_.AllModels = 0;
  HWND list = Item(upage::kModelList);
  const auto line = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (line == LB_ERR) {
    owner_.MessageBox(kNoModelChosen);
    return -1;
  }
  owner_.ModelRow = static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
  return 0;
}

}  // namespace zk::setup
