// An engine's InstallUi over the progress sheet and page: status lines and
// questions by string id, the cancel question of the engine's kind (316
// install, 414 uninstall).
#pragma once

#include "setup/wizard/install_steps.h"
#include "setup/wizard/progress_sheet.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {

// Each InstallUi request is forwarded to the page or the sheet, with texts looked up by id in the
// app's string table; the page and sheet are held by reference and must outlive this object.
class SheetEngineUi final : public InstallUi {
 public:
  SheetEngineUi(CPrgGuide& page, CPrgSheet& sheet, int cancelQuestion)
      : page_(page), sheet_(sheet), cancelQuestion_(cancelQuestion) {}

  // A choice id of 0 passes an empty view, so the page shows no text for that choice.
  void SetStatus(int textId, int firstChoice, int secondChoice) override {
    const auto& texts = TheApp().Texts();
    page_.SetStatus(texts.String(textId), firstChoice != 0 ? texts.String(firstChoice) : std::u16string_view{},
                    secondChoice != 0 ? texts.String(secondChoice) : std::u16string_view{});
  }
  // With keepCancel true the cancel button stays enabled after the press; with false it turns into
  // a close button.
  int ConfirmCancel(int& cancelled, bool keepCancel) override {
    return setup::ConfirmCancel(page_, sheet_, cancelQuestion_, cancelled,
                                keepCancel ? AfterCancelPress::kStaysEnabled : AfterCancelPress::kTurnsToClose);
  }
  int AskChoice(int& cancelled) override { return setup::AskChoice(page_, sheet_, cancelQuestion_, cancelled); }
  int MessageBox(int textId, unsigned style) override { return sheet_.MessageBox(textId, kTitleCaption, style); }
  void SetButtons(LPARAM flags, int disableCancel) override { page_.SetButtons(flags, disableCancel); }
  HWND PageWindow() override { return page_.Window(); }
  // The flag lives on the sheet, so every engine that shares the sheet sees a restart another one
  // requested; nothing here clears it.
  int RestartNeeded() override { return sheet_.restartNeeded; }
  void SetRestartNeeded() override { sheet_.restartNeeded = 1; }

 private:
  CPrgGuide& page_;
  CPrgSheet& sheet_;
  int cancelQuestion_;
};

}  // namespace zk::setup
