// The install wizard's pages. Each page reads the model and the support
// library through the application object and keeps its choices in its
// sheet (CIWzSheet).
#pragma once

#include "setup/wizard/progress_sheet.h"

#include <string>
#include <vector>

namespace zk::setup {

class CIWzSheet;

// Dialogs and controls of the pages.
namespace page {
inline constexpr int kLicenseDialog = 1101, kGuideDialog = 1102, kPrinterDialog = 1103, kPortDialog = 1104,
                     kCheckDialog = 1105, kShareDialog = 1106;
inline constexpr int kLicenseNote = 2101, kLicenseText = 2102, kAgree = 2103, kDisagree = 2104;
inline constexpr int kGuideHint = 2105, kWelcomeText = 2106, kWelcomeNote = 2107;
inline constexpr int kPrinterHint = 2108, kModelLabel = 2109, kModelList = 2110, kNameLabel = 2111,
                     kNameEdit = 2112, kDefaultCheck = 2113;
inline constexpr int kShareNameShown = 2114, kShareHint = 2115, kShareLabel = 2116, kShareEdit = 2117;
inline constexpr int kPortHint = 2118, kUseExisting = 2119, kPortList = 2120, kCreateNew = 2121,
                     kMonitorList = 2122;
inline constexpr int kCheckHint = 2123, kSummary = 2124;
}  // namespace page

// A page of the input sheet: the sheet's title on activation, the logo.
class InstallPage : public WizardPage {
 public:
  InstallPage(CIWzSheet& sheet, DialogTemplate layout) : WizardPage(std::move(layout)), owner_(sheet) {}

 protected:
  void OnDrawItem(const DRAWITEMSTRUCT& item) override;
  void OnDestroy() override { font_.Release(); }
  CIWzSheet& owner_;
  PageFont font_;
};

class CIWzLicense : public InstallPage {
 public:
  explicit CIWzLicense(CIWzSheet& sheet);

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  void OnCommand(int id, WORD code) override;
};

class CIWzGuide : public InstallPage {
 public:
  explicit CIWzGuide(CIWzSheet& sheet);

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
};

class CIWzPrinter : public InstallPage {
 public:
  explicit CIWzPrinter(CIWzSheet& sheet);

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void OnCommand(int id, WORD code) override;
};

class CIWzShare : public InstallPage {
 public:
  explicit CIWzShare(CIWzSheet& sheet);

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  int shownRow_ = -1;
  bool shown_ = false;
};

class CIWzPort : public InstallPage {
 public:
  explicit CIWzPort(CIWzSheet& sheet);

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void OnCommand(int id, WORD code) override;

 private:
  void FillMonitors();
  void FillPorts();
  int filledRow_ = -1;
  bool filled_ = false;
};

// One row of the summary: a label (string id, 0 for none) and its value.
struct SummaryRow {
  int label = 0;
  std::u16string value;
};

class CIWzCheck : public InstallPage {
 public:
  explicit CIWzCheck(CIWzSheet& sheet);

  // The summary's rows, an empty row being {0, ""}.
  std::vector<SummaryRow> Rows() const;
  // Where the second column starts and the row height in `dc`: the widest
  // and the tallest extent of the labels that can stand in the first
  // column.
  SIZE Columns(HDC dc) const;

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  void OnDrawItem(const DRAWITEMSTRUCT& item) override;
};

}  // namespace zk::setup
