// Stand-in for the install sequence until the install engine comes: it
// reports completion at once, so the wizard can be walked end to end.
#include "setup/wizard/install_main.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {

DWORD InstallWorker(CIWzMain& engine) {
  if (!engine.progressPage.AwaitShown()) return 0;
  return static_cast<DWORD>(engine.RunSequence());
}

int CIWzMain::RunSequence() {
  const auto& texts = TheApp().Texts();
  ConfirmCancel(progressPage, *progressSheet, text::kCancelInstall, cancelled);
  progressPage.SetStatus(texts.String(cancelled != 0 ? text::kInstallCancelled : text::kInstallDone));
  progressPage.SetButtons(PSWIZB_FINISH, 1);
  return 1;
}

}  // namespace zk::setup
