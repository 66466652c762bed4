// The summary page: the choices drawn in two columns into its owner-drawn
// button.
#include "platform/windows/control_look.h"
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/page_layout.h"
#include "setup/wizard/page_texts.h"
#include "setup/wizard/setup_app.h"

#include <algorithm>

namespace zk::setup {
namespace {


namespace label {
// String ids of the summary labels. A row with id 0 prints no label.
constexpr int kModel = 101, kPrinter = 102, kShare = 103, kDefault = 104, kPort = 105, kMonitor = 106,
              kDeviceDriver = 107, kDriver = 108, kExistingPort = 109, kNewPort = 110;
}

DialogTemplate CheckTemplate() {
  DialogTemplate layout = PageFrame();
  // One owner-drawn button holds the whole summary. OnDrawItem paints it from Rows each time it is
  // redrawn.
  layout.items.push_back(PageItem(ControlClass::kButton, page::kSummary, BS_OWNERDRAW, 105, 10, 170, 140, u"Info"));
  layout.items.push_back(HintItem(page::kCheckHint));
  return layout;
}

// Returns 0 by 0 when the measurement fails.
SIZE Extent(HDC dc, std::u16string_view text) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.data(), static_cast<INT>(text.size()), &size);
  return size;
}

// The port's monitor.
std::u16string PortMonitor(const SetupSupportLibrary& support, const std::u16string& port) {
  // The first monitor name reported for the port, or empty when none is reported.
  const auto names =
      Enumerated([&](char16_t* buffer, std::uint32_t* size) { return support.GetPortMonitor(port.c_str(), buffer, size); });
  return names.empty() ? std::u16string() : names.front();
}

}  // namespace

CIWzCheck::CIWzCheck(CIWzSheet& sheet) : InstallPage(sheet, CheckTemplate()) {}

void CIWzCheck::OnInitDialog() { font_.Apply(Window(), {page::kCheckHint, page::kSummary}); }

// Invalidating the summary makes it redraw from the choices made on earlier pages each time the
// page is shown.
bool CIWzCheck::OnSetActive() {
  owner_.NoteActive(*this);
  owner_.ShowTitle();
  owner_.SetButtons(1, 1);
  if (HWND summary = Item(page::kSummary)) InvalidateRect(summary, nullptr, TRUE);
  return true;
}

// Rows come out in print order. A {0, {}} row is a blank line between the printer part and the
// port part.
std::vector<SummaryRow> CIWzCheck::Rows() const {
  CQLSetupApp& app = TheApp();
  SetupInfo* info = app.setupInfo;
  std::vector<SummaryRow> rows;
  rows.push_back({label::kDriver, {}});
  // Without setup info, the model row stays with an empty value.
  rows.push_back({label::kModel, info != nullptr ? std::u16string(info->ModelName(owner_.ModelRow)) : u""});
  rows.push_back({label::kPrinter, owner_.PrinterName});
  if (!owner_.ShareName.empty()) rows.push_back({label::kShare, owner_.ShareName});
  if (owner_.MakeDefault == 1) rows.push_back({label::kDefault, {}});
  rows.push_back({0, {}});
  // An existing port lists its monitor from the support library and returns early, so no device
  // drivers are listed for it.
  if (!owner_.PortName.empty()) {
    rows.push_back({label::kExistingPort, {}});
    rows.push_back({label::kPort, owner_.PortName});
    rows.push_back({label::kMonitor, app.supportLibrary != nullptr ? PortMonitor(*app.supportLibrary, owner_.PortName)
                                                                   : std::u16string()});
    return rows;
  }
  rows.push_back({label::kNewPort, {}});
  rows.push_back({label::kMonitor, owner_.MonitorName});
  // With 3 drivers, only the first row carries the kDeviceDriver label; the other two print values
  // only, under the value column.
  const int drivers = info != nullptr ? info->DeviceDriverCount(owner_.ModelRow, owner_.MonitorRow) : 0;
  for (int k = 0; k < drivers; ++k) {
    rows.push_back({k == 0 ? label::kDeviceDriver : 0,
                    std::u16string(info->DeviceDriverName(owner_.ModelRow, owner_.MonitorRow, k))});
  }
  return rows;
}

// Its width is the widest measured label, used as the x offset of the value column. Its height is
// the tallest label, used as the line height.
SIZE CIWzCheck::Columns(HDC dc) const {
  std::vector<int> labels{label::kModel, label::kPrinter, label::kMonitor};
  if (!owner_.PortName.empty()) labels.push_back(label::kPort);
  SetupInfo* info = TheApp().setupInfo;
  if (info != nullptr && info->DeviceDriverCount(owner_.ModelRow, owner_.MonitorRow) > 0) {
    labels.push_back(label::kDeviceDriver);
  }
  SIZE columns{0, 0};
  for (int id : labels) {
    const SIZE size = Extent(dc, TheApp().Texts().String(id));
    columns.cx = std::max(columns.cx, size.cx);
    columns.cy = std::max(columns.cy, size.cy);
  }
  return columns;
}

// Other owner-drawn items go to the base page.
void CIWzCheck::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID != page::kSummary) {
    InstallPage::OnDrawItem(item);
    return;
  }
  const SIZE columns = Columns(item.hDC);
  const auto& texts = TheApp().Texts();
  int y = item.rcItem.top;
  for (const SummaryRow& row : Rows()) {
    if (row.label != 0) {
      const std::u16string_view label = texts.String(row.label);
      TextOutW(item.hDC, item.rcItem.left, y, label.data(), static_cast<INT>(label.size()));
    }
    if (!row.value.empty()) {
      TextOutW(item.hDC, item.rcItem.left + columns.cx, y, row.value.c_str(), static_cast<INT>(row.value.size()));
    }
    // Every row, including the blank one, moves down one line height; rows are not clipped at the
    // bottom of the button.
    y += columns.cy;
  }
}

}  // namespace zk::setup
