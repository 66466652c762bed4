// The Version page, and the printer sheet's empty page.
#include <string>

#include "driver/ui/dialog_controls.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/page_protocol.h"
#include "driver/ui/page_templates.h"
#include "driver/ui/sheet_context.h"
#include "platform/gdi/rop.h"
#include "platform/windows/images.h"
#include "platform/windows/owner_draw.h"
#include "product/product_build.h"

namespace zk::ui {

namespace {

// The number shown is fixed here rather than read from the build; Fill formats it as "Version
// 8.00".
constexpr char kVersionNumber[] = "8.00";
constexpr char16_t kNoticeText[] = u"Prints and encodes cards on the ZK-710 card printer.";

// Sets the three static texts from the current build's driver title and the two constants; the
// sheet context is not used.
void Fill(HWND page, SheetContext&) {
  using namespace version;
  SetItemText(page, kProduct, product::CurrentBuild().shown.driverTitle);
  SetItemText(page, kVersion, FormatText("Version %s", kVersionNumber));
  SetItemText(page, kNotice, kNoticeText);
}

// The owner-drawn button's picture: the module's bitmap centred in it, its
// pixels copied as they are.
INT_PTR Draw(HWND, SheetContext&, UINT message, WPARAM, LPARAM lParam) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Any other message, or a WM_DRAWITEM for another control, returns FALSE here.
  if (message != WM_DRAWITEM || item == nullptr || static_cast<int>(item->CtlID) != version::kPicture) return FALSE;
  auto* bitmap = static_cast<HBITMAP>(LoadBitmapW(ModuleInstance(), MAKEINTRESOURCEW(kVersionBitmap)));
  // When the bitmap cannot be loaded, TRUE is still returned, so the button is left blank rather
  // than drawn by default.
  if (bitmap == nullptr) return TRUE;
  BITMAP size{};
  HDC memory = CreateCompatibleDC(item->hDC);
  if (GetObjectW(bitmap, sizeof size, &size) != 0 && memory != nullptr) {
    HGDIOBJ former = SelectObject(memory, bitmap);
    const RECT& box = item->rcItem;
    // Centring example: a 100-pixel-wide box with a 60-pixel bitmap starts the copy 20 pixels in;
    // a bitmap larger than the box gets a negative offset and overhangs both sides equally.
    BitBlt(item->hDC, box.left + (box.right - box.left - size.bmWidth) / 2,
           box.top + (box.bottom - box.top - size.bmHeight) / 2, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
    // The former object is put back before DeleteDC and DeleteObject, because GDI does not delete
    // a bitmap that is still selected into a DC.
    SelectObject(memory, former);
  }
  if (memory != nullptr) DeleteDC(memory);
  DeleteObject(bitmap);
  return TRUE;
}

}  // namespace

INT_PTR VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the fill step and the drawing step are set; the other slots stay null.
  static constexpr PageSteps kSteps{{}, &Fill, nullptr, nullptr, nullptr, &Draw};
  return RunPageProtocol(page, message, wParam, lParam, kSteps);
}

INT_PTR PlaceholderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // An empty step set: every message of the sheet's empty page goes through RunPageProtocol with
  // nothing of its own.
  static constexpr PageSteps kSteps{};
  return RunPageProtocol(page, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
