// The input wizards' sheet (install and uninstall): the wizard buttons by
// the active page's place, the stored title, and the validation boxes.
#pragma once

#include "setup/wizard/progress_sheet.h"

#include <string>

namespace zk::setup {

class InputSheet : public WizardSheet {
 public:
  using WizardSheet::WizardSheet;
  // Posts the wizard buttons for the active page: Finish on the last page,
  // else Next when `next` is 1, plus Back after the first page when `back`
  // is 1.
  void SetButtons(int next, int back);
  // The page being activated, whose place SetButtons takes.
  void NoteActive(const WizardPage& page) { active_ = &page; }
  // Shows the stored title again.
  void ShowTitle();
  // Beeps, then a box owned by the sheet with string `textId`, the title as
  // caption and the validation style; its answer.
  int MessageBox(int textId, UINT style = kStopStyle);

 private:
  const WizardPage* active_ = nullptr;
};

}  // namespace zk::setup
