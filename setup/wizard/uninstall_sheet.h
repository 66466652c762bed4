// The uninstall wizard's input sheet (CUWzSheet) and its three pages:
// welcome with the environment check, the installed model with its
// printers, and an owner-drawn summary of what will be removed. The pages
// change nothing; the uninstall engine reads ModelRow after Finish.
#pragma once

#include "setup/wizard/input_sheet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk::setup {

class CUWzSheet;

namespace upage {
inline constexpr int kPrinterDialog = 1201, kCheckDialog = 1202, kGuideDialog = 1203;
inline constexpr int kGuideHint = 2201, kWelcomeText = 2202, kPrinterHint = 2203, kModelLabel = 2204,
                     kModelList = 2205, kNameLabel = 2206, kPrinterNames = 2207, kCheckHint = 2208,
                     kSummary = 2209;
}  // namespace upage

// A summary line's item value: the kind in the high word, an index in the
// low word.
namespace summary {
inline constexpr int kEmpty = 0, kModel = 101, kPrinter = 102, kPort = 105, kMonitor = 106, kDeviceDriver = 107,
                     kDriverHeader = 108, kMonitorHeader = 111;
constexpr LPARAM Item(int kind, int index) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(kind) << 16) | (static_cast<std::uint32_t>(index) & 0xFFFF));
}
}  // namespace summary

// The names of the printers that use the driver, and of the ports of the
// monitor, as the support library lists them.
std::vector<std::u16string> DriverPrinters(std::u16string_view driver);
std::vector<std::u16string> MonitorPorts(std::u16string_view monitor);

class UninstallPage : public WizardPage {
 public:
  UninstallPage(CUWzSheet& sheet, DialogTemplate layout) : WizardPage(std::move(layout)), owner_(sheet) {}

 protected:
  void OnDrawItem(const DRAWITEMSTRUCT& item) override;
  void OnDestroy() override { font_.Release(); }
  CUWzSheet& owner_;
  PageFont font_;
};

class CUWzGuide : public UninstallPage {
 public:
  explicit CUWzGuide(CUWzSheet& sheet);

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
};

class CUWzPrinter : public UninstallPage {
 public:
  explicit CUWzPrinter(CUWzSheet& sheet);
  void FillModelList();
  void OnModelChanged();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void OnCommand(int id, WORD code) override;
};

class CUWzCheck : public UninstallPage {
 public:
  explicit CUWzCheck(CUWzSheet& sheet);
  void FillSummary();
  // 1 when a printer that uses the driver is printing.
  static int DriverHasBusyPrinter(std::u16string_view driver);
  // The label column's width in `dc`: the widest of the five labels.
  static int LabelWidth(HDC dc);

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnWizardFinish() override;
  void OnMeasureItem(MEASUREITEMSTRUCT& item) override;
  void OnDrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  // A summary line as filled: its kind and index, and the text it shows.
  struct SummaryLine {
    int kind;
    int index;
    std::u16string value;
  };
  void AddLine(int kind, int index, std::u16string value = {});

  int labelWidth_ = 0;
  std::vector<SummaryLine> lines_;
};

class CUWzSheet : public InputSheet {
 public:
  // Title: string 202 with the product name; the guide, printer and check
  // pages.
  explicit CUWzSheet(HWND parent);

  int ModelRow = -1;
  int AllModels = 0;
  int InstalledModelCount = 0;

  CUWzGuide guide{*this};
  CUWzPrinter printer{*this};
  CUWzCheck check{*this};

};

}  // namespace zk::setup
