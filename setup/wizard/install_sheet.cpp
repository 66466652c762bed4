/*
 * Builds the install sheet's page list in wizard order and draws the install pages' logo button.
 */
#include "setup/wizard/install_sheet.h"

#include "platform/windows/shell_notify.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {

CIWzSheet::CIWzSheet(HWND parent) : InputSheet(TheApp().ProductString(text::kInstallTitle), parent) {
  SetupInfo* info = TheApp().setupInfo;
  // The licence page needs both the setup info and a reported licence file. The sheet therefore
  // has five or six pages, and SetButtons compares the active page's place against that count.
  if (info != nullptr && info->HasLicenseFile() == 1) AddPage(license);
  AddPage(guide);
  AddPage(printer);
  AddPage(share);
  AddPage(port);
  AddPage(check);
}

void InstallPage::OnDrawItem(const DRAWITEMSTRUCT& item) {
  // Other owner-drawn controls are ignored here; CIWzCheck overrides this for its summary.
  if (item.CtlID == kLogoButton) DrawLogo(item);
}

}  // namespace zk::setup
