// The install engine on the progress sheet: InstallWorker and RunSequence
// run the steps (install_steps.h) with the user's choices from the input
// wizard, talking to the user through the progress page and sheet.
#include "setup/wizard/install_main.h"
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/install_steps.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {
namespace {

class SheetInstallUi final : public InstallUi {
 public:
  SheetInstallUi(CPrgGuide& page, CPrgSheet& sheet) : page_(page), sheet_(sheet) {}

  void SetStatus(int textId, int firstChoice, int secondChoice) override {
    const auto& texts = TheApp().Texts();
    page_.SetStatus(texts.String(textId), firstChoice != 0 ? texts.String(firstChoice) : std::u16string_view{},
                    secondChoice != 0 ? texts.String(secondChoice) : std::u16string_view{});
  }
  int ConfirmCancel(int& cancelled, bool keepCancel) override {
    return setup::ConfirmCancel(page_, sheet_, text::kCancelInstall, cancelled,
                                keepCancel ? AfterCancelPress::kStaysEnabled : AfterCancelPress::kTurnsToClose);
  }
  int AskChoice(int& cancelled) override { return setup::AskChoice(page_, sheet_, text::kCancelInstall, cancelled); }
  int MessageBox(int textId, unsigned style) override { return sheet_.MessageBox(textId, kTitleCaption, style); }
  void SetButtons(LPARAM flags, int disableCancel) override { page_.SetButtons(flags, disableCancel); }
  HWND PageWindow() override { return page_.Window(); }
  int RestartNeeded() override { return sheet_.restartNeeded; }
  void SetRestartNeeded() override { sheet_.restartNeeded = 1; }

 private:
  CPrgGuide& page_;
  CPrgSheet& sheet_;
};

}  // namespace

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
  SheetInstallUi ui(progressPage, *progressSheet);
  InstallSequence sequence(ui, *TheApp().setupInfo, *TheApp().supportLibrary, std::move(choices));
  const int result = sequence.RunSequence();
  cancelled = sequence.Cancelled();
  return result;
}

}  // namespace zk::setup
