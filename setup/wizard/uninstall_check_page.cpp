// The uninstall wizard's check page: an owner-drawn list of what will be
// removed, and the refusal to finish while a printer of the driver prints.
#include "setup/wizard/page_layout.h"
#include "setup/wizard/page_texts.h"
#include "setup/wizard/setup_app.h"
#include "setup/wizard/uninstall_sheet.h"
#include "setup/wizard/wizard_logo.h"

#include <algorithm>
#include <cstdlib>

namespace zk::setup {
namespace {

constexpr int kPrinterBusy = 425;
constexpr DWORD kNoIntegralHeight = 0x0100;      // LBS_NOINTEGRALHEIGHT
constexpr COLORREF kButtonFace = 0x00F0F0F0;
constexpr int kLabels[] = {summary::kModel, summary::kPrinter, summary::kPort, summary::kMonitor,
                           summary::kDeviceDriver};

// The label column beside a driver's name is wider than the room right of
// the logo, so the list runs the page's width beneath it: the logo button
// keeps its place but only the height of the builds' logos (120 pixels at
// most), and the hint is tall enough for its three lines.
constexpr int kLogoHeight = 70;
constexpr int kListTop = 10 + kLogoHeight + 5, kHintTop = 152, kHintHeight = 28;

DialogTemplate CheckTemplate() {
  DialogTemplate layout = PageFrame();
  for (DialogItem& item : layout.items) {
    if (item.id == kLogoButton) item.cy = kLogoHeight;
  }
  layout.items.push_back(PageItem(ControlClass::kListBox, upage::kSummary,
                                  LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | kNoIntegralHeight, 10,
                                  kListTop, 270, kHintTop - 4 - kListTop, u" "));
  DialogItem hint = HintItem(upage::kCheckHint);
  hint.y = kHintTop;
  hint.cy = kHintHeight;
  layout.items.push_back(hint);
  return layout;
}

void DrawText(HDC dc, int x, int y, std::u16string_view text) {
  if (!text.empty()) TextOutW(dc, x, y, text.data(), static_cast<INT>(text.size()));
}

}  // namespace

CUWzCheck::CUWzCheck(CUWzSheet& sheet) : UninstallPage(sheet, CheckTemplate()) {}

void CUWzCheck::OnInitDialog() {
  font_.Apply(Window(), {upage::kSummary, upage::kCheckHint});
  // The list was measured before the page's font existed.
  MEASUREITEMSTRUCT measure{};
  measure.CtlID = upage::kSummary;
  OnMeasureItem(measure);
  if (measure.itemHeight > 0) SendMessageW(Item(upage::kSummary), LB_SETITEMHEIGHT, 0, measure.itemHeight);
}

bool CUWzCheck::OnSetActive() {
  FillSummary();
  owner_.NoteActive(*this);
  owner_.ShowTitle();
  owner_.SetButtons(1, 1);
  return true;
}

void CUWzCheck::AddLine(int kind, int index, std::u16string value) {
  SendMessageW(Item(upage::kSummary), LB_ADDSTRING, 0, summary::Item(kind, index));
  lines_.push_back({kind, index, std::move(value)});
}

void CUWzCheck::FillSummary() {
  SendMessageW(Item(upage::kSummary), LB_RESETCONTENT, 0, 0);
  lines_.clear();
  SetupInfo* info = TheApp().setupInfo;
  if (info == nullptr) return;
  const int row = owner_.ModelRow;
  AddLine(summary::kDriverHeader, 0);
  AddLine(summary::kModel, row, std::u16string(info->ModelName(row)));
  const auto printers = DriverPrinters(info->ModelName(row));
  for (std::size_t j = 0; j < printers.size(); ++j) AddLine(summary::kPrinter, static_cast<int>(j), printers[j]);
  if (info->MonitorCount(row) > 0) {
    AddLine(summary::kEmpty, 0);
    AddLine(summary::kMonitorHeader, 0);
    for (int j = 0; j < info->MonitorCount(row); ++j) {
      const std::u16string monitor(info->MonitorName(row, j));
      AddLine(summary::kMonitor, j, monitor);
      const auto ports = MonitorPorts(monitor);
      for (std::size_t k = 0; k < ports.size(); ++k) AddLine(summary::kPort, static_cast<int>(k), ports[k]);
    }
  }
  AddLine(summary::kEmpty, 0);
}

void CUWzCheck::OnMeasureItem(MEASUREITEMSTRUCT& item) {
  if (item.CtlID != upage::kSummary) return;
  LOGFONTW face{};
  if (font_.Font() != nullptr && GetObjectW(font_.Font(), sizeof(face), &face) > 0 && face.lfHeight != 0) {
    item.itemHeight = static_cast<UINT>(std::abs(face.lfHeight));
  }
}

int CUWzCheck::LabelWidth(HDC dc) {
  const auto& texts = TheApp().Texts();
  int width = 0;
  for (const int id : kLabels) {
    const std::u16string_view label = texts.String(id);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, label.data(), static_cast<INT>(label.size()), &size);
    width = std::max(width, static_cast<int>(size.cx));
  }
  return width;
}

void CUWzCheck::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID != upage::kSummary) {
    UninstallPage::OnDrawItem(item);
    return;
  }
  if (item.itemID == static_cast<UINT>(-1)) return;
  if (labelWidth_ == 0) labelWidth_ = LabelWidth(item.hDC);
  RECT fill = item.rcItem;
  const auto count = static_cast<UINT>(SendMessageW(item.hwndItem, LB_GETCOUNT, 0, 0));
  // The last line clears what lies below it.
  if (item.itemID + 1 == count) fill.bottom += fill.bottom - fill.top;
  if (HBRUSH face = CreateSolidBrush(kButtonFace)) {
    FillRect(item.hDC, &fill, face);
    DeleteObject(face);
  }
  // Each line carries its own text from the filling: a partial repaint
  // draws any line alone, and drawing asks the spooler nothing.
  if (item.itemID >= lines_.size()) return;
  const SummaryLine& line = lines_[item.itemID];
  if (line.kind == summary::kEmpty || summary::Item(line.kind, line.index) != static_cast<LPARAM>(item.itemData)) {
    return;
  }
  const auto& texts = TheApp().Texts();
  const int x = item.rcItem.left;
  const int y = item.rcItem.top;
  // The printer and port labels head their blocks only.
  const bool label = (line.kind != summary::kPrinter && line.kind != summary::kPort) || line.index == 0;
  const INT mode = SetBkMode(item.hDC, TRANSPARENT);
  if (label) DrawText(item.hDC, x, y, texts.String(line.kind));
  DrawText(item.hDC, x + labelWidth_, y, line.value);
  SetBkMode(item.hDC, mode);
}

bool CUWzCheck::OnWizardFinish() {
  SetupInfo* info = TheApp().setupInfo;
  if (info != nullptr && DriverHasBusyPrinter(info->ModelName(owner_.ModelRow)) == 1) {
    owner_.MessageBox(kPrinterBusy);
    return false;
  }
  return true;
}

int CUWzCheck::DriverHasBusyPrinter(std::u16string_view driver) {
  const SetupSupportLibrary* support = TheApp().supportLibrary;
  if (support == nullptr) return 0;
  for (const auto& printer : DriverPrinters(driver)) {
    std::int32_t busy = 0;
    support->IsPrinterBusy(printer.c_str(), &busy);
    if (busy != 0) return 1;
  }
  return 0;
}

}  // namespace zk::setup
