// The Version page, and the printer sheet's empty page.
#include <string>

#include "driver/ui/dialog_controls.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/page_protocol.h"
#include "driver/ui/page_templates.h"
#include "product/product_build.h"

namespace zk::ui {

namespace {

constexpr char kVersionNumber[] = "8.00";
constexpr char16_t kNoticeText[] = u"Prints and encodes cards on the ZK-710 card printer.";

void Fill(HWND page, SheetContext&) {
  using namespace version;
  SetItemText(page, kProduct, product::CurrentBuild().shown.driverTitle);
  SetItemText(page, kVersion, FormatText("Version %s", kVersionNumber));
  SetItemText(page, kNotice, kNoticeText);
}

}  // namespace

INT_PTR VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr PageSteps kSteps{{}, &Fill, nullptr, nullptr, nullptr};
  return RunPageProtocol(page, message, wParam, lParam, kSteps);
}

INT_PTR PlaceholderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr PageSteps kSteps{};
  return RunPageProtocol(page, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
