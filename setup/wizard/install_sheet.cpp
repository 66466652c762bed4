#include "setup/wizard/install_sheet.h"

#include "platform/windows/shell_notify.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {

CIWzSheet::CIWzSheet(HWND parent) : WizardSheet(TheApp().ProductString(text::kInstallTitle), parent) {
  SetupInfo* info = TheApp().setupInfo;
  if (info != nullptr && info->HasLicenseFile() == 1) AddPage(license);
  AddPage(guide);
  AddPage(printer);
  AddPage(share);
  AddPage(port);
  AddPage(check);
}

void CIWzSheet::SetButtons(int next, int back) {
  if (Window() == nullptr) return;
  const std::size_t position = active_ != nullptr ? PositionOf(*active_) : 0;
  LPARAM flags = 0;
  if (position == PageCount()) {
    flags = PSWIZB_FINISH;
  } else if (next == 1) {
    flags = PSWIZB_NEXT;
  }
  // Back goes with Finish as with Next.
  if (position > 1 && back == 1) flags |= PSWIZB_BACK;
  PostMessageW(Window(), PSM_SETWIZBUTTONS, 0, flags);
}

void CIWzSheet::ShowTitle() { SetTitle(Title()); }

int CIWzSheet::MessageBox(int textId, UINT style) {
  const std::u16string text(TheApp().Texts().String(textId));
  MessageBeep(0xFFFFFFFF);
  return MessageBoxW(Window(), text.c_str(), Title().c_str(), style);
}

void InstallPage::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID == kLogoButton) DrawLogo(item);
}

}  // namespace zk::setup
