// The uninstall runner: the uninstall wizard, then the progress sheet with
// the uninstall sequence on its worker thread.
#include "platform/process/spawn.h"
#include "setup/wizard/page_texts.h"
#include "setup/wizard/sheet_engine_ui.h"
#include "setup/wizard/uninstall_main.h"
#include "setup/wizard/uninstall_sheet.h"
#include "setup/wizard/uninstall_steps.h"

namespace zk::setup {

// inputSheet and progressSheet point at locals only while RunProgressSheet runs the worker, which
// reads them in RunSequence; they are cleared before those locals go out of scope.
int CUWzMain::Run(HWND parent) {
  CUWzSheet input(parent);
  if (input.DoModal() != ID_WIZFINISH) return 0;
  CPrgSheet progress(TheApp().ProductString(text::kUninstallTitle), parent);
  inputSheet = &input;
  progressSheet = &progress;
  RunProgressSheet(progress, progressPage, [this] { UninstallWorker(*this); });
  inputSheet = nullptr;
  progressSheet = nullptr;
  return 1;
}

DWORD UninstallWorker(CUWzMain& engine) {
  // A page that is never shown ends the worker without running the sequence.
  if (!engine.progressPage.AwaitShown()) return 0;
  return static_cast<DWORD>(engine.RunSequence());
}

// The wizard's choices are copied into the sequence; the restart command is this process's own
// command line, and cancelled keeps the sequence's cancel state for the caller.
int CUWzMain::RunSequence() {
  UninstallChoices choices;
  choices.modelRow = inputSheet->ModelRow;
  choices.installedModelCount = inputSheet->InstalledModelCount;
  choices.restartCommand = GetCommandLineW();
  choices.setupFileName = std::u16string(TrimSpace(TheApp().Texts().String(text::kSetupFile)));
  SheetEngineUi ui(progressPage, *progressSheet, text::kCancelUninstall);
  UninstallSequence sequence(ui, *TheApp().setupInfo, *TheApp().supportLibrary, std::move(choices));
  const int result = sequence.RunSequence();
  cancelled = sequence.Cancelled();
  return result;
}

}  // namespace zk::setup
