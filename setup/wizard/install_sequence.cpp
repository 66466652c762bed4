// The install engine on the progress sheet: InstallWorker and RunSequence
// run the steps (install_steps.h) with the user's choices from the input
// wizard, talking to the user through the progress page and sheet.
#include "setup/wizard/install_main.h"
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/install_steps.h"
#include "setup/wizard/sheet_engine_ui.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {
DWORD InstallWorker(CIWzMain& engine) {
  if (!engine.progressPage.AwaitShown()) return 0;
  return static_cast<DWORD>(engine.RunSequence());
}

int CIWzMain::RunSequence() {
  const CIWzSheet& input = *inputSheet;
  InstallChoices choices;
  choices.modelRow = input.ModelRow;
  choices.monitorRow = input.MonitorRow;
  choices.printerName = input.PrinterName;
  choices.shareName = input.ShareName;
  choices.monitorName = input.MonitorName;
  choices.portName = input.PortName;
  choices.makeDefault = input.MakeDefault;
  SheetEngineUi ui(progressPage, *progressSheet, text::kCancelInstall);
  InstallSequence sequence(ui, *TheApp().setupInfo, *TheApp().supportLibrary, std::move(choices));
  const int result = sequence.RunSequence();
  cancelled = sequence.Cancelled();
  return result;
}

}  // namespace zk::setup
