/*
 * Runs a modal property-sheet wizard over WizardPage objects. DoModal makes one platform page per
 * added page and passes the object's pointer. Procedure stores that pointer in the page window on
 * WM_INITDIALOG and then routes notifications, commands and drawing to the page's handlers. Each
 * page's first message also attaches the sheet to the parent window. When the sheet ignores close,
 * that window is subclassed, and the sheet is found again through a global map guarded by a mutex.
 */
#include "setup/wizard/wizard_sheet.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace zk::setup {
namespace {

// The sheets whose window is subclassed, for the subclass procedure.
std::mutex sheetsLock;
std::unordered_map<HWND, WizardSheet*> sheets;

WizardSheet* SheetOfWindow(HWND window) {
  std::lock_guard guard(sheetsLock);
  const auto it = sheets.find(window);
  return it == sheets.end() ? nullptr : it->second;
}

}  // namespace

INT_PTR WizardPage::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* self = reinterpret_cast<WizardPage*>(page->lParam);
    // Later messages carry no page pointer, so it is kept in the page window; messages before
    // WM_INITDIALOG get FALSE below.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
    // Every page attaches the same parent window; Attach ignores the repeats.
    if (self->sheet_ != nullptr) self->sheet_->Attach(GetParent(window));
    self->OnInitDialog();
    return TRUE;
  }
  auto* self = reinterpret_cast<WizardPage*>(GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      return header == nullptr ? FALSE : self->Notify(header->code);
    }
    case WM_COMMAND:
      self->OnCommand(CommandId(wParam), CommandCode(wParam));
      return TRUE;
    case WM_DRAWITEM:
      self->OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      self->OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      self->window_ = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

// Answers go back through DWLP_MSGRESULT: -1 refuses activation, and TRUE on finish or cancel
// keeps the wizard open. Next and Back pass the handler's value through unchanged.
INT_PTR WizardPage::Notify(UINT code) {
  LONG_PTR answer = 0;
  switch (code) {
    case PSN_SETACTIVE:
      answer = OnSetActive() ? 0 : -1;
      break;
    case PSN_WIZNEXT:
      answer = OnWizardNext();
      break;
    case PSN_WIZBACK:
      answer = OnWizardBack();
      break;
    case PSN_WIZFINISH:
      answer = OnWizardFinish() ? FALSE : TRUE;
      break;
    case PSN_QUERYCANCEL:
      answer = OnQueryCancel() ? FALSE : TRUE;
      break;
    default:
      return FALSE;
  }
  SetWindowLongPtrW(window_, DWLP_MSGRESULT, answer);
  return TRUE;
}

void WizardSheet::AddPage(WizardPage& page) {
  page.sheet_ = this;
  pages_.push_back(&page);
}

INT_PTR WizardSheet::DoModal() {
  // Without pages no sheet is shown and the result is -1.
  if (pages_.empty()) return -1;
  std::vector<HPROPSHEETPAGE> handles;
  for (WizardPage* page : pages_) {
    PROPSHEETPAGEW made{sizeof(PROPSHEETPAGEW), 0, nullptr, &page->layout_, nullptr, &WizardPage::Procedure,
                        reinterpret_cast<LPARAM>(page)};
    handles.push_back(CreatePropertySheetPageW(&made));
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_WIZARD;
  header.hwndParent = parent_;
  header.pszCaption = title_.c_str();
  header.nPages = static_cast<UINT>(handles.size());
  header.phpage = handles.data();
  const INT_PTR result = PropertySheetW(&header);
  // The sheet's window is gone by now. Its map entry is erased and window_ and former_ are reset,
  // so a later DoModal attaches afresh.
  if (window_ != nullptr) {
    std::lock_guard guard(sheetsLock);
    sheets.erase(window_);
  }
  window_ = nullptr;
  former_ = nullptr;
  if (result < 0) return -1;
  // A result of 1 means finished; any other non-negative result counts as cancelled.
  return result == 1 ? ID_WIZFINISH : IDCANCEL;
}

void WizardSheet::SetTitle(std::u16string title) {
  title_ = std::move(title);
  if (window_ != nullptr) SetWindowTextW(window_, title_.c_str());
}

std::size_t WizardSheet::PositionOf(const WizardPage& page) const {
  const auto it = std::find(pages_.begin(), pages_.end(), &page);
  // 1-based; 0 for a page never added.
  return it == pages_.end() ? 0 : static_cast<std::size_t>(it - pages_.begin()) + 1;
}

void WizardSheet::Attach(HWND window) {
  if (window_ == window) return;
  window_ = window;
  // Only a sheet that ignores close is subclassed; former_ keeps the previous procedure for every
  // other message.
  if (!IgnoresClose()) return;
  {
    // The map entry is made before the procedure is swapped, so the first message through Subclass
    // already finds its sheet.
    std::lock_guard guard(sheetsLock);
    sheets[window] = this;
  }
  former_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WizardSheet::Subclass)));
}

LRESULT WizardSheet::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WizardSheet* sheet = SheetOfWindow(window);
  if (sheet == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Close requests are swallowed, so closing the window from its title bar does nothing.
  if (message == WM_CLOSE) return 0;
  return CallWindowProcW(sheet->former_, window, message, wParam, lParam);
}

}  // namespace zk::setup
