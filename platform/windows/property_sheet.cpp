#include "platform/windows/property_sheet.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/system_words.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct PropSheetPage {
  PROPSHEETPAGEW page{};
  DialogTemplate layout;
  std::u16string title;
};

namespace {

// Dialog units around the pages and of the buttons.
constexpr int kMargin = 6;
constexpr int kTabHeight = 14;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

struct Sheet {
  bool wizard = false;
  std::vector<std::unique_ptr<PropSheetPage>> pages;
  std::vector<HWND> windows;  // made on first showing
  int current = -1;
  int startPage = 0;
  INT_PTR endResult = 0;
};

Sheet* SheetOf(HWND sheet) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(sheet, DWLP_USER)); }

// A page's answer to a notification.
LRESULT Notify(HWND page, UINT code, LPARAM lParam = 0) {
  if (page == nullptr) return 0;
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  PSHNOTIFY notify{{GetParent(page), 0, code}, lParam};
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

HWND CurrentPage(const Sheet& s) {
  return s.current >= 0 ? s.windows[static_cast<std::size_t>(s.current)] : nullptr;
}

HWND MakePage(HWND sheet, Sheet& s, std::size_t index) {
  if (s.windows[index] != nullptr) return s.windows[index];
  PropSheetPage& page = *s.pages[index];
  DialogTemplate child = page.layout;
  // DS_CONTROL: the page's controls are the sheet's to the keyboard.
  child.style = WS_CHILD | DS_CONTROL;
  child.x = s.wizard ? 0 : kMargin + 4;
  child.y = s.wizard ? 0 : kMargin + kTabHeight + 4;
  s.windows[index] = CreateDialogIndirectParamW(page.page.hInstance, &child, sheet, page.page.pfnDlgProc,
                                                reinterpret_cast<LPARAM>(&page.page));
  return s.windows[index];
}

// Whether `window` lies in `ancestor` (is it or one of its children's).
bool Within(HWND ancestor, HWND window) {
  for (; window != nullptr; window = GetParent(window)) {
    if (window == ancestor) return true;
  }
  return false;
}

// Shows page `index`, or in a wizard the first page from it in `step`'s
// direction that does not pass itself over; whether one was shown. The page
// takes the focus on its first tab stop, unless the user is on the tab strip
// (where the arrows go on turning the pages) or already in the page.
bool ShowPage(HWND sheet, Sheet& s, int index, int step) {
  const int count = static_cast<int>(s.pages.size());
  for (; index >= 0 && index < count; index += step) {
    HWND page = MakePage(sheet, s, static_cast<std::size_t>(index));
    if (page == nullptr) return false;
    if (Notify(page, PSN_SETACTIVE) == -1 && s.wizard) continue;
    if (HWND former = CurrentPage(s); former != nullptr && former != page) ShowWindow(former, SW_HIDE);
    s.current = index;
    ShowWindow(page, SW_SHOW);
    HWND tab = GetDlgItem(sheet, kSheetTabId);
    if (tab != nullptr) SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    HWND focus = GetFocus();
    if (focus == nullptr || (focus != tab && !Within(page, focus))) zk::windows::FocusFirstTabStop(page);
    return true;
  }
  return false;
}

// Whether the current page lets the user leave it.
bool Leave(const Sheet& s) { return Notify(CurrentPage(s), PSN_KILLACTIVE) == 0; }

// OK and Apply: the current page checks its fields, then every page made so
// far keeps its changes; false when a page refused.
bool Apply(HWND sheet, Sheet& s, bool ok) {
  if (!Leave(s)) return false;
  for (std::size_t i = 0; i < s.windows.size(); ++i) {
    const LRESULT answer = Notify(s.windows[i], PSN_APPLY, ok ? TRUE : FALSE);
    if (answer == PSNRET_INVALID) {
      ShowPage(sheet, s, static_cast<int>(i), 0);
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), FALSE);
  return true;
}

void Cancel(HWND sheet, Sheet& s) {
  if (Notify(CurrentPage(s), PSN_QUERYCANCEL) != 0) return;
  for (HWND page : s.windows) Notify(page, PSN_RESET);
  EndDialog(sheet, 0);
}

void Command(HWND sheet, Sheet& s, int id) {
  switch (id) {
    case IDOK:
      if (Apply(sheet, s, true)) EndDialog(sheet, 1);
      return;
    case ID_APPLY_NOW:
      Apply(sheet, s, false);
      return;
    case IDCANCEL:
      Cancel(sheet, s);
      return;
    case ID_WIZNEXT:
    case ID_WIZBACK: {
      const bool next = id == ID_WIZNEXT;
      if (Notify(CurrentPage(s), next ? PSN_WIZNEXT : PSN_WIZBACK) == -1) return;
      ShowPage(sheet, s, s.current + (next ? 1 : -1), next ? 1 : -1);
      return;
    }
    case ID_WIZFINISH:
      if (Notify(CurrentPage(s), PSN_WIZFINISH) != 0) return;
      EndDialog(sheet, 1);
      return;
    default:
      return;
  }
}

// The wizard button Enter presses for the buttons `flags` leave: Finish
// where it shows and can be pressed, else Next, else Back. With none of them
// usable the button in Next's place stays the default and Enter does
// nothing: it never becomes Cancel, which would end the wizard.
int WizardDefault(LPARAM flags) {
  const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  if ((flags & PSWIZB_FINISH) != 0) return ID_WIZFINISH;
  if (!finish && (flags & PSWIZB_NEXT) != 0) return ID_WIZNEXT;
  if ((flags & PSWIZB_BACK) != 0) return ID_WIZBACK;
  return finish ? ID_WIZFINISH : ID_WIZNEXT;
}

// Whether the user can reach `window` in the sheet: it and every window
// round it up to the sheet, the sheet too, shown and enabled.
bool Usable(HWND sheet, HWND window) {
  for (; window != nullptr; window = GetParent(window)) {
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return false;
    if (window == sheet) return true;
  }
  return false;
}

// Makes button `id` the sheet's default one. It takes the focus from the
// button it replaces, and where the focus is nowhere the user can reach in
// the sheet (none, a hidden page, a button just hidden or disabled), so that
// Enter and Space go on with it.
void MakeDefault(HWND sheet, int id) {
  HWND former = nullptr;
  for (const int button : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL}) {
    HWND control = GetDlgItem(sheet, button);
    if (control == nullptr) continue;
    const bool isDefault = (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (isDefault) former = control;
    if (isDefault != (button == id)) {
      SendMessageW(control, BM_SETSTYLE, button == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
  }
  HWND target = GetDlgItem(sheet, id);
  if (target == nullptr || !Usable(sheet, target)) return;
  HWND focus = GetFocus();
  if (focus == nullptr || focus == former || (Within(sheet, focus) && !Usable(sheet, focus))) SetFocus(target);
}

void SetWizardButtons(HWND sheet, LPARAM flags) {
  EnableWindow(GetDlgItem(sheet, ID_WIZBACK), (flags & PSWIZB_BACK) != 0);
  const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  HWND next = GetDlgItem(sheet, ID_WIZNEXT);
  HWND done = GetDlgItem(sheet, ID_WIZFINISH);
  ShowWindow(next, finish ? SW_HIDE : SW_SHOW);
  EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
  ShowWindow(done, finish ? SW_SHOW : SW_HIDE);
  EnableWindow(done, (flags & PSWIZB_FINISH) != 0);
  MakeDefault(sheet, WizardDefault(flags));
}

INT_PTR Answer(HWND sheet, LONG_PTR result) {
  SetWindowLongPtrW(sheet, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR SheetProcedure(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(sheet, DWLP_USER, lParam);
    auto& s = *reinterpret_cast<Sheet*>(lParam);
    if (HWND tab = GetDlgItem(sheet, kSheetTabId)) {
      for (std::size_t i = 0; i < s.pages.size(); ++i) {
        TCITEMW item{TCIF_TEXT, 0, 0, s.pages[i]->title.data(), 0, 0, 0};
        SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
      }
    }
    if (s.wizard) SetWizardButtons(sheet, PSWIZB_NEXT);
    if (!ShowPage(sheet, s, s.startPage, 1)) EndDialog(sheet, -1);
    // The page shown took the focus; the first of the sheet's own stops
    // takes it when the page has none.
    return Within(sheet, GetFocus()) ? FALSE : TRUE;
  }
  Sheet* s = SheetOf(sheet);
  if (s == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (CommandCode(wParam) == BN_CLICKED) Command(sheet, *s, CommandId(wParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != static_cast<UINT_PTR>(kSheetTabId)) return FALSE;
      if (header->code == TCN_SELCHANGING) return Answer(sheet, Leave(*s) ? FALSE : TRUE);
      if (header->code == TCN_SELCHANGE) {
        const auto index = SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0);
        ShowPage(sheet, *s, static_cast<int>(index), 0);
      }
      return TRUE;
    }
    case PSM_CHANGED:
      EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), TRUE);
      return TRUE;
    case PSM_UNCHANGED:
      EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), FALSE);
      return TRUE;
    case PSM_SETWIZBUTTONS:
      SetWizardButtons(sheet, lParam);
      return TRUE;
    case PSM_CANCELTOCLOSE:
      EnableWindow(GetDlgItem(sheet, IDCANCEL), FALSE);
      SetDlgItemTextW(sheet, IDOK, std::u16string(zk::windows::Words().close).c_str());
      return TRUE;
    case PSM_PRESSBUTTON: {
      static constexpr int kButtons[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL};
      if (wParam < std::size(kButtons)) {
        PostMessageW(sheet, WM_COMMAND, MakeCommand(kButtons[wParam], BN_CLICKED), 0);
      }
      return TRUE;
    }
    case PSM_SETCURSEL:
      return Answer(sheet, Leave(*s) && ShowPage(sheet, *s, static_cast<int>(wParam), 0) ? TRUE : FALSE);
    case PSM_GETCURRENTPAGEHWND:
      return Answer(sheet, reinterpret_cast<LONG_PTR>(CurrentPage(*s)));
    default:
      return FALSE;
  }
}

DialogTemplate SheetTemplate(const PROPSHEETHEADERW& header, const Sheet& s) {
  int pageWidth = 0, pageHeight = 0;
  for (const auto& page : s.pages) {
    pageWidth = std::max(pageWidth, page->layout.cx);
    pageHeight = std::max(pageHeight, page->layout.cy);
  }
  DialogTemplate sheet;
  sheet.caption = zk::windows::SheetCaption(header);
  const auto& first = s.pages.front()->layout;
  sheet.fontFace = first.fontFace;
  sheet.pointSize = first.pointSize;
  sheet.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  const auto& words = zk::windows::Words();
  std::vector<std::pair<int, std::u16string_view>> buttons;
  std::optional<DialogItem> strip;
  int top;
  if (s.wizard) {
    sheet.cx = pageWidth;
    top = pageHeight + kMargin;
    buttons = {{ID_WIZBACK, words.back}, {ID_WIZNEXT, words.next}, {ID_WIZFINISH, words.finish}, {IDCANCEL, words.cancel}};
  } else {
    sheet.cx = pageWidth + 2 * kMargin + 8;
    const int tabHeight = pageHeight + kTabHeight + 8;
    strip = DialogItem{ControlClass::kTab, kSheetTabId, u"", WS_TABSTOP, kMargin, kMargin, pageWidth + 8, tabHeight};
    top = kMargin + tabHeight + kMargin;
    buttons = {{IDOK, words.ok}, {IDCANCEL, words.cancel}};
    if ((header.dwFlags & PSH_NOAPPLYNOW) == 0) buttons.push_back({ID_APPLY_NOW, words.apply});
  }
  sheet.cy = top + kButtonHeight + kMargin;
  // Right-aligned; a wizard's Next and Finish share one place.
  const int slots = static_cast<int>(buttons.size()) - (s.wizard ? 1 : 0);
  int x = sheet.cx - kMargin - slots * (kButtonWidth + kButtonGap) + kButtonGap;
  for (const auto& [id, text] : buttons) {
    DWORD style = WS_TABSTOP | (id == IDOK || id == ID_WIZNEXT ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (id == ID_APPLY_NOW) style |= WS_DISABLED;
    sheet.items.push_back({ControlClass::kButton, id, std::u16string(text), style, x, top, kButtonWidth, kButtonHeight});
    if (id != ID_WIZNEXT) x += kButtonWidth + kButtonGap;
  }
  // The strip comes after the buttons, the pages (made later) after it: Tab
  // goes from a page's controls to the buttons, then the strip, then round
  // to the page.
  if (strip) sheet.items.push_back(*strip);
  return sheet;
}

}  // namespace

namespace zk::windows {

std::u16string SheetCaption(const PROPSHEETHEADERW& header) {
  // A value below 0x10000 is a string resource's id, not text.
  std::u16string caption;
  if (reinterpret_cast<std::uintptr_t>(header.pszCaption) >= 0x10000) caption = header.pszCaption;
  if ((header.dwFlags & PSH_WIZARD) != 0) return caption;
  const auto& words = Words();
  if (caption.empty()) return std::u16string(words.properties);
  if ((header.dwFlags & PSH_PROPTITLE) != 0) caption += words.propertiesSuffix;
  return caption;
}

}  // namespace zk::windows

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page) {
  if (page == nullptr || page->pResource == nullptr || page->pfnDlgProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto made = std::make_unique<PropSheetPage>();
  made->page = *page;
  made->layout = *page->pResource;
  made->title = (page->dwFlags & PSP_USETITLE) != 0 && page->pszTitle != nullptr ? page->pszTitle
                                                                                 : page->pResource->caption;
  made->page.pResource = &made->layout;
  return made.release();
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  delete page;
  return TRUE;
}

INT_PTR PropertySheetW(const PROPSHEETHEADERW* header) {
  if (header == nullptr || header->nPages == 0 ||
      ((header->dwFlags & PSH_PROPSHEETPAGE) != 0 ? header->ppsp == nullptr : header->phpage == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet s;
  s.wizard = (header->dwFlags & PSH_WIZARD) != 0;
  s.startPage = static_cast<int>(std::min(header->nStartPage, header->nPages - 1));
  for (UINT i = 0; i < header->nPages; ++i) {
    HPROPSHEETPAGE page = (header->dwFlags & PSH_PROPSHEETPAGE) != 0 ? CreatePropertySheetPageW(&header->ppsp[i])
                                                                     : header->phpage[i];
    if (page == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    s.pages.emplace_back(page);
  }
  s.windows.assign(s.pages.size(), nullptr);
  const DialogTemplate sheet = SheetTemplate(*header, s);
  return DialogBoxIndirectParamW(header->hInstance, &sheet, header->hwndParent, &SheetProcedure,
                                 reinterpret_cast<LPARAM>(&s));
}
