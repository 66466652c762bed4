// The install wizard's input sheet (CIWzSheet): the user's choices and the
// six pages that collect them (licence, welcome, printer, share, port,
// summary). The install engine reads the choices after Finish.
#pragma once

#include "setup/wizard/install_pages.h"
#include "setup/wizard/wizard_sheet.h"

#include <string>

namespace zk::setup {

class CIWzSheet : public WizardSheet {
 public:
  // Title: string 201 with the product name. Adds the pages, the licence
  // page only when the model has a licence file.
  explicit CIWzSheet(HWND parent);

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

  // The user's choices.
  std::u16string PrinterName;
  std::u16string ShareName;
  std::u16string MonitorName;
  std::u16string PortName;
  int ModelRow = -1;
  int MonitorRow = -1;
  int MakeDefault = 0;

  CIWzLicense license{*this};
  CIWzGuide guide{*this};
  CIWzPrinter printer{*this};
  CIWzShare share{*this};
  CIWzPort port{*this};
  CIWzCheck check{*this};

 private:
  const WizardPage* active_ = nullptr;
};

}  // namespace zk::setup
