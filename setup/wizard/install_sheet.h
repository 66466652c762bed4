// The install wizard's input sheet (CIWzSheet): the user's choices and the
// six pages that collect them (licence, welcome, printer, share, port,
// summary). The install engine reads the choices after Finish.
#pragma once

#include "setup/wizard/install_pages.h"
#include "setup/wizard/input_sheet.h"

#include <string>

namespace zk::setup {

class CIWzSheet : public InputSheet {
 public:
  // Title: string 201 with the product name. Adds the pages, the licence
  // page only when the model has a licence file.
  explicit CIWzSheet(HWND parent);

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
};

}  // namespace zk::setup
