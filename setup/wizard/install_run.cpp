// The install runner: the input wizard, then the progress sheet with the
// install sequence on its worker thread.
#include "setup/wizard/install_main.h"
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {

int CIWzMain::Run(HWND parent) {
  CIWzSheet input(parent);
  if (input.DoModal() != ID_WIZFINISH) return 0;
  CPrgSheet progress(TheApp().ProductString(text::kInstallTitle), parent);
  inputSheet = &input;
  progressSheet = &progress;
  RunProgressSheet(progress, progressPage, [this] { InstallWorker(*this); });
  inputSheet = nullptr;
  progressSheet = nullptr;
  return 1;
}

}  // namespace zk::setup
