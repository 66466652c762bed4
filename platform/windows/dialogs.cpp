#include "platform/windows/dialogs.h"

#include "platform/win32/errors.h"
#include "platform/windows/access_keys.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/images.h"
#include "platform/windows/menus.h"
#include "platform/windows/pixel_layout.h"
#include "platform/windows/system_words.h"
#include "platform/windows/shell_notify.h"
#include "platform/win32/last_error.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr const WCHAR* kDialogClass = u"#32770";

struct DialogRecord {
  DLGPROC procedure = nullptr;
  DialogLayout layout;
  std::atomic<bool> ended{false};  // EndDialog may come from the test's thread
  INT_PTR result = 0;
  // The owner a modal loop disabled, given back by whichever comes first:
  // EndDialog (as the system does, so the owner takes input as soon as the
  // dialog has ended) or the loop's end.
  std::atomic<HWND> disabledOwner{nullptr};
};

// Never destroyed, like the window tables.
struct DialogTables {
  std::mutex lock;
  std::map<HWND, std::shared_ptr<DialogRecord>> dialogs;
};
DialogTables& dialogTables = *new DialogTables;

std::shared_ptr<DialogRecord> FindDialog(HWND window) {
  std::lock_guard guard(dialogTables.lock);
  const auto it = dialogTables.dialogs.find(window);
  return it == dialogTables.dialogs.end() ? nullptr : it->second;
}

bool Reachable(HWND control) { return control != nullptr && IsWindowEnabled(control) && IsWindowVisible(control); }

DWORD ButtonKind(HWND control) {
  const auto info = zk::windows::Describe(control);
  return info && info->className == WC_BUTTON ? (info->style & BS_TYPEMASK) : 0xFFFF;
}

// A child dialog made with DS_CONTROL: its controls are its parent's to
// the keyboard.
bool ControlParent(HWND window) {
  const auto info = zk::windows::Describe(window);
  return info && (info->style & WS_CHILD) != 0 &&
         (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
}

// The dialog's controls in tab order: a control parent's own controls stand
// in its place, and none of them when the user cannot reach it.
void AppendTabOrder(HWND parent, std::vector<HWND>& order) {
  for (HWND child : zk::windows::ChildrenOf(parent)) {
    if (!ControlParent(child)) {
      order.push_back(child);
    } else if (Reachable(child)) {
      AppendTabOrder(child, order);
    }
  }
}

// Whether the keyboard reaches `control` as one of the dialog's: its own, or
// inside control parents of it.
bool KeyboardControlOf(HWND dialog, HWND control) {
  if (control == nullptr) return false;
  HWND parent = GetParent(control);
  while (parent != nullptr && parent != dialog && ControlParent(parent)) parent = GetParent(parent);
  return parent == dialog;
}

bool IsRadio(HWND control) {
  const DWORD kind = ButtonKind(control);
  return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

using zk::windows::controls::StyleOf;

// What Tab walks in a dialog: one control, or a radio group (a run of radio
// buttons from one with WS_GROUP), which is one stop.
struct TabUnit {
  std::vector<HWND> members;
  // Where Tab lands: the control, or the group's checked button (its first
  // the user can reach while none is); null when Tab passes it.
  HWND Target() const {
    if (std::none_of(members.begin(), members.end(),
                     [](HWND c) { return Reachable(c) && (StyleOf(c) & WS_TABSTOP) != 0; })) {
      return nullptr;
    }
    if (members.size() > 1) {
      for (HWND c : members) {
        if (Reachable(c) && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED) return c;
      }
    }
    return *std::find_if(members.begin(), members.end(), Reachable);
  }
};

std::vector<TabUnit> TabUnits(HWND dialog) {
  std::vector<HWND> order;
  AppendTabOrder(dialog, order);
  std::vector<TabUnit> units;
  for (HWND c : order) {
    const bool joins = !units.empty() && IsRadio(c) && (StyleOf(c) & WS_GROUP) == 0 &&
                       IsRadio(units.back().members.back()) &&
                       GetParent(units.back().members.back()) == GetParent(c);
    if (joins) {
      units.back().members.push_back(c);
    } else {
      units.push_back({{c}});
    }
  }
  return units;
}

// Where Tab (Shift+Tab when `backward`) goes from `from`: the next stop in
// tab order the user can reach, round the ends; from nowhere, the first
// (the last). Null for none.
HWND NextTabStop(HWND dialog, HWND from, bool backward) {
  auto units = TabUnits(dialog);
  if (backward) std::reverse(units.begin(), units.end());
  const auto at = std::find_if(units.begin(), units.end(), [&](const TabUnit& u) {
    return std::find(u.members.begin(), u.members.end(), from) != u.members.end();
  });
  const std::size_t count = units.size();
  const std::size_t start = at == units.end() ? 0 : static_cast<std::size_t>(at - units.begin()) + 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (HWND target = units[(start + i) % count].Target()) return target;
  }
  return nullptr;
}

// The checked radio button of `control`'s group, from the control with
// WS_GROUP at or before it to the next one, that the user can reach; null
// for none.
HWND CheckedOfGroup(HWND control) {
  const auto siblings = zk::windows::ChildrenOf(GetParent(control));
  auto start = std::find(siblings.begin(), siblings.end(), control);
  if (start == siblings.end()) return nullptr;
  while (start != siblings.begin() && (StyleOf(*start) & WS_GROUP) == 0) --start;
  for (auto it = start; it != siblings.end(); ++it) {
    if (it != start && (StyleOf(*it) & WS_GROUP) != 0) break;
    if (IsRadio(*it) && Reachable(*it) && SendMessageW(*it, BM_GETCHECK, 0, 0) == BST_CHECKED) return *it;
  }
  return nullptr;
}

// Whether the user types into `control`: an edit field, or a combo box
// with a field of its own.
bool TakesTyping(HWND control) {
  const auto kind = zk::windows::ControlClassOf(control);
  return kind == ControlClass::kEdit || (kind == ControlClass::kComboBox && ComboHasField(StyleOf(control)));
}

// Gives `control` the focus as Tab does: the text of a field typed into
// selected, so that typing replaces it.
void FocusStop(HWND control) {
  SetFocus(control);
  if (!TakesTyping(control)) return;
  if (zk::windows::ControlClassOf(control) == ControlClass::kEdit) {
    SendMessageW(control, EM_SETSEL, 0, -1);
  } else {
    SendMessageW(control, CB_SETEDITSEL, 0, 0xFFFF0000);
  }
}

// Whether `control` is a combo box whose list is open.
bool ListOpen(HWND control) {
  return zk::windows::ControlClassOf(control) == ControlClass::kComboBox &&
         SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

// The combo box whose list is open that the dialog's keys go to: the
// focused one (on a page inside the dialog too), else one of the dialog's
// own; null for none.
HWND DroppedComboBox(HWND dialog, HWND focus) {
  if (ListOpen(focus)) return focus;
  for (HWND child : zk::windows::ChildrenOf(dialog)) {
    if (ListOpen(child)) return child;
  }
  return nullptr;
}

// Ctrl+Tab (Ctrl+Shift+Tab) picks the next (previous) tab of the dialog's
// tab strip, round from the last to the first, as a click on it would.
void StepTabStrip(HWND dialog, bool backward) {
  std::vector<HWND> controls;
  AppendTabOrder(dialog, controls);
  const auto strip = std::find_if(controls.begin(), controls.end(), [](HWND c) {
    return zk::windows::ControlClassOf(c) == ControlClass::kTab && Reachable(c);
  });
  if (strip == controls.end()) return;
  const auto count = static_cast<int>(SendMessageW(*strip, TCM_GETITEMCOUNT, 0, 0));
  if (count < 2) return;
  const auto selection = static_cast<int>(SendMessageW(*strip, TCM_GETCURSEL, 0, 0));
  const int from = selection < 0 ? (backward ? 0 : count - 1) : selection;
  const int to = (from + (backward ? count - 1 : 1)) % count;
  SendMessageW(*strip, zk::windows::controls::kUserSelect, static_cast<WPARAM>(to), 0);
}

// Alt with a letter or digit: the next control after the focus, in tab
// order and round, whose text marks that access key. A push button is
// pressed; a check box or radio button takes the focus and the press; a
// label or group box gives the focus to the first tab stop after it.
void AccessKey(HWND dialog, HWND focus, char16_t key) {
  std::vector<HWND> order;
  AppendTabOrder(dialog, order);
  const auto at = std::find(order.begin(), order.end(), focus);
  const std::size_t start = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin()) + 1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t index = (start + i) % order.size();
    HWND control = order[index];
    const auto kind = zk::windows::ControlClassOf(control);
    if (kind != ControlClass::kButton && kind != ControlClass::kStatic) continue;
    if (kind == ControlClass::kStatic && (StyleOf(control) & SS_NOPREFIX) != 0) continue;
    const DWORD button = ButtonKind(control);
    const bool label = kind == ControlClass::kStatic || button == BS_GROUPBOX;
    if (!IsWindowVisible(control) || (!label && !IsWindowEnabled(control))) continue;
    const auto text = zk::windows::Describe(control);
    if (!text || zk::windows::AccessKeyOf(text->text) != key) continue;
    if (label) {
      // Where Tab from the label lands.
      if (HWND next = NextTabStop(dialog, control, false)) FocusStop(next);
    } else if (button == BS_PUSHBUTTON || button == BS_DEFPUSHBUTTON) {
      zk::windows::controls::NotifyParent(control, BN_CLICKED);
    } else {
      SetFocus(control);
      SendMessageW(control, zk::windows::controls::kUserKey, VK_SPACE, 0);
    }
    return;
  }
}

bool AccessKeyCandidate(WPARAM key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

// The keys a dialog takes for itself before its controls see them.
void DialogKey(HWND dialog, WPARAM key, LPARAM modifiers) {
  const bool shift = (modifiers & zk::windows::controls::kShiftHeld) != 0;
  HWND focus = GetFocus();
  if (!KeyboardControlOf(dialog, focus)) focus = nullptr;
  const bool focusCombo = zk::windows::ControlClassOf(focus) == ControlClass::kComboBox;
  if ((modifiers & zk::windows::controls::kAltHeld) != 0) {
    if (AccessKeyCandidate(key)) AccessKey(dialog, focus, static_cast<char16_t>(key));
    // Alt with an arrow drops a combo box's list or closes it.
    if (focusCombo && (key == VK_UP || key == VK_DOWN)) {
      SendMessageW(focus, zk::windows::controls::kUserKey, key, modifiers);
    }
    return;
  }
  switch (key) {
    case VK_TAB:
      if ((modifiers & zk::windows::controls::kControlHeld) != 0) {
        StepTabStrip(dialog, shift);
        return;
      }
      // An open list (the focused box's, on a page inside the dialog too)
      // closes with the choice made in it; the focus moves on.
      if (HWND combo = DroppedComboBox(dialog, focus)) {
        SendMessageW(combo, zk::windows::controls::kUserDrop, 0, 0);
      }
      if (HWND next = NextTabStop(dialog, focus, shift)) FocusStop(next);
      return;
    case VK_ESCAPE: {
      // An open list takes Escape and Enter: they close it, the dialog stays.
      if (HWND combo = DroppedComboBox(dialog, focus)) {
        SendMessageW(combo, zk::windows::controls::kUserDrop, 0, 0);
        return;
      }
      // A Cancel button the user cannot press refuses the key too.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel == nullptr || Reachable(cancel)) {
        SendMessageW(dialog, WM_COMMAND, MakeCommand(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return;
    }
    case VK_RETURN: {
      if (HWND combo = DroppedComboBox(dialog, focus)) {
        SendMessageW(combo, zk::windows::controls::kUserDrop, 0, 0);
        return;
      }
      const auto style = focus ? zk::windows::Describe(focus).value_or(zk::windows::WindowInfo{}).style : 0;
      if (zk::windows::ControlClassOf(focus) == ControlClass::kEdit && (style & ES_MULTILINE) != 0 &&
          (style & ES_WANTRETURN) != 0) {
        SendMessageW(focus, zk::windows::controls::kUserKey, key, 0);
        return;
      }
      // A focused push button, else the default one, else IDOK.
      const DWORD kind = ButtonKind(focus);
      HWND target = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? focus : nullptr;
      if (target == nullptr) {
        for (HWND child : zk::windows::ChildrenOf(dialog)) {
          if (ButtonKind(child) == BS_DEFPUSHBUTTON) target = child;
        }
      }
      if (target != nullptr) {
        // Pressed by the key, not clicked: the focus stays where it is (the
        // field typed into goes on taking the typing).
        if (Reachable(target)) zk::windows::controls::NotifyParent(target, BN_CLICKED);
      } else {
        SendMessageW(dialog, WM_COMMAND, MakeCommand(IDOK, BN_CLICKED), 0);
      }
      return;
    }
    default:
      // Only a field typed into and a combo box read the modifiers: to
      // others lParam means something else.
      if (focus != nullptr) {
        SendMessageW(focus, zk::windows::controls::kUserKey, key, TakesTyping(focus) || focusCombo ? modifiers : 0);
      }
  }
}

// The dialog manager's procedure: the dialog procedure first, the defaults
// after it.
LRESULT DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto record = FindDialog(window);
  if (!record) return DefWindowProcW(window, message, wParam, lParam);
  if (message == zk::windows::controls::kUserKey) {
    DialogKey(window, wParam, lParam);
    return 0;
  }
  const INT_PTR handled = record->procedure(window, message, wParam, lParam);
  if (message == WM_DESTROY) {
    std::lock_guard guard(dialogTables.lock);
    dialogTables.dialogs.erase(window);
    return 0;
  }
  // These answers are the procedure's own result (a brush for the colour
  // messages), not the result slot.
  const bool direct = message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
  if (handled != 0) return direct ? handled : GetWindowLongPtrW(window, DWLP_MSGRESULT);
  // The close box stands for Cancel.
  if (message == WM_CLOSE) {
    SendMessageW(window, WM_COMMAND, MakeCommand(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses() {
  zk::windows::RegisterControlClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DialogProcedure;
    windowClass.lpszClassName = kDialogClass;
    RegisterClassW(&windowClass);
  });
}

// A template's icon: the dialog's module's own, else the system's.
HICON TemplateIcon(HINSTANCE instance, int id) {
  if (id <= 0 || id > 0xFFFF) return nullptr;
  const auto resource = static_cast<WORD>(id);
  // Making a dialog leaves the last error as it was.
  const DWORD error = GetLastError();
  HICON icon = zk::windows::LoadIconSized(instance, resource, zk::windows::kIconSize, true);
  if (icon == nullptr && instance != nullptr) icon = zk::windows::LoadIconSized(nullptr, resource, zk::windows::kIconSize, true);
  SetLastError(error);
  return icon;
}

HWND CreateDialogFrom(HINSTANCE instance, const DialogTemplate& from, HWND owner, DLGPROC procedure) {
  RegisterClasses();
  const DWORD exStyle = (from.style & DS_CONTROL) != 0 ? WS_EX_CONTROLPARENT : 0;
  HWND dialog = CreateWindowExW(exStyle, kDialogClass, from.caption.c_str(), from.style & ~WS_VISIBLE, from.x, from.y,
                                from.cx, from.cy, owner, nullptr, nullptr, nullptr);
  if (dialog == nullptr) return nullptr;
  auto record = std::make_shared<DialogRecord>();
  record->procedure = procedure;
  record->layout = DialogLayout{from.fontFace, from.pointSize, from.cx, from.cy, from.x, from.y, from.items};
  // The controls lie where the units of the dialog's font put them.
  record->layout.units = zk::windows::DialogUnitsOf(from.fontFace, from.pointSize);
  for (DialogItem& item : record->layout.items) {
    if (!item.placed) item.placed = zk::windows::PixelBoxOf(item, record->layout.units);
  }
  {
    std::lock_guard guard(dialogTables.lock);
    dialogTables.dialogs[dialog] = record;
  }
  for (const DialogItem& item : from.items) {
    const DWORD style = WS_CHILD | WS_VISIBLE | item.style;
    HWND control = CreateWindowExW(0, zk::windows::ClassNameOf(item.controlClass), item.text.c_str(), style, item.x, item.y, item.cx,
                                   item.cy, dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)),
                                   nullptr, nullptr);
    if (control == nullptr) {
      DestroyWindow(dialog);
      return nullptr;
    }
    if ((item.style & SS_TYPEMASK) == SS_ICON && item.controlClass == ControlClass::kStatic && item.icon != 0) {
      SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(TemplateIcon(instance, item.icon)), 0);
    }
  }
  return dialog;
}

HWND TopLevelOf(HWND window) {
  for (auto info = zk::windows::Describe(window); info && (info->style & WS_CHILD) != 0;
       info = zk::windows::Describe(info->parent)) {
    window = info->parent;
  }
  return window;
}

// Runs WM_INITDIALOG and shows the dialog when asked; false when the
// procedure destroyed it. The procedure is told the first tab stop; when it
// answers TRUE that stop (as the controls are now) takes the focus, when
// FALSE the focus stays where it put it. A page (DS_CONTROL, made hidden)
// takes it when its sheet shows it.
bool Initialise(HWND dialog, LPARAM param, bool show) {
  HWND first = NextTabStop(dialog, nullptr, false);
  const LRESULT answer = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return false;
  const bool page = (StyleOf(dialog) & DS_CONTROL) != 0 && !show;
  if (answer != FALSE && !page) zk::windows::FocusFirstTabStop(dialog);
  // The controls show from here: their parent gives their colours.
  for (HWND control : zk::windows::ChildrenOf(dialog)) zk::windows::RefreshLook(control);
  if (show) ShowWindow(dialog, SW_SHOW);
  return true;
}

}  // namespace

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param) {
  if (dialogTemplate == nullptr || procedure == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND dialog = CreateDialogFrom(instance, *dialogTemplate, owner, procedure);
  if (dialog == nullptr) return nullptr;
  if (!Initialise(dialog, param, (dialogTemplate->style & WS_VISIBLE) != 0)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return dialog;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param) {
  if (dialogTemplate == nullptr || procedure == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Only a top-level window owns another: a child named as the owner (a
  // sheet's page) stands for the top-level window it lies in, which is the
  // one disabled while the dialog is up.
  owner = TopLevelOf(owner);
  HWND dialog = CreateDialogFrom(instance, *dialogTemplate, owner, procedure);
  if (dialog == nullptr) return -1;
  const auto record = FindDialog(dialog);
  if (owner != nullptr && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    record->disabledOwner = owner;
  }
  // The control the user was on gets the focus back once the dialog is gone,
  // as its window becomes the active one again.
  HWND formerFocus = GetFocus();
  if (Initialise(dialog, param, true)) {
    zk::windows::RunModalLoop(dialog, [&] { return record->ended.load(); });
  }
  if (HWND disabled = record->disabledOwner.exchange(nullptr)) EnableWindow(disabled, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (GetFocus() == nullptr && formerFocus != nullptr && IsWindow(formerFocus)) SetFocus(formerFocus);
  return record->ended ? record->result : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  const auto record = FindDialog(dialog);
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  record->result = result;
  record->ended = true;
  if (HWND disabled = record->disabledOwner.exchange(nullptr)) EnableWindow(disabled, TRUE);
  ShowWindow(dialog, SW_HIDE);
  // Wakes a modal loop that waits for a posted message.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

LONG_PTR SetDialogResult(HWND dialog, LONG_PTR result) { return SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result); }

BOOL SetDlgItemTextW(HWND dialog, int id, const WCHAR* text) {
  HWND control = GetDlgItem(dialog, id);
  return control == nullptr ? FALSE : SetWindowTextW(control, text);
}

UINT GetDlgItemTextW(HWND dialog, int id, WCHAR* buffer, int capacity) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) {
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(control, buffer, capacity));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control == nullptr ? 0 : SendMessageW(control, message, wParam, lParam);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

namespace {

struct BoxButton {
  int id;
  std::u16string_view text;
};

std::vector<BoxButton> ButtonsOf(UINT type) {
  const auto& w = zk::windows::Words();
  switch (type & 0xF) {
    case MB_OKCANCEL:
      return {{IDOK, w.ok}, {IDCANCEL, w.cancel}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, w.abort}, {IDRETRY, w.retry}, {IDIGNORE, w.ignore}};
    case MB_YESNOCANCEL:
      return {{IDYES, w.yes}, {IDNO, w.no}, {IDCANCEL, w.cancel}};
    case MB_YESNO:
      return {{IDYES, w.yes}, {IDNO, w.no}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, w.retry}, {IDCANCEL, w.cancel}};
    default:
      return {{IDOK, w.ok}};
  }
}

INT_PTR MessageBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // The default button has the focus: Space presses it too, and Tab goes
    // on to the next one.
    for (HWND child : zk::windows::ChildrenOf(dialog)) {
      if (ButtonKind(child) == BS_DEFPUSHBUTTON) SetFocus(child);
    }
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  int id = CommandId(wParam);
  // Escape answers a box whose only button is OK with OK.
  if (id == IDCANCEL && GetDlgItem(dialog, IDCANCEL) == nullptr && GetDlgItem(dialog, IDNO) == nullptr &&
      GetDlgItem(dialog, IDRETRY) == nullptr && GetDlgItem(dialog, IDOK) != nullptr) {
    id = IDOK;
  }
  // Only the box's own buttons end it.
  HWND control = GetDlgItem(dialog, id);
  const auto info = control == nullptr ? std::nullopt : zk::windows::Describe(control);
  if (!info || info->className != u"Button") return TRUE;
  EndDialog(dialog, id);
  return TRUE;
}

// The system's icon of a message box's type; 0 for none.
int IconOf(UINT type) {
  const WCHAR* icon = nullptr;
  switch (type & 0xF0) {
    case MB_ICONERROR:
      icon = IDI_ERROR;
      break;
    case MB_ICONQUESTION:
      icon = IDI_QUESTION;
      break;
    case MB_ICONWARNING:
      icon = IDI_WARNING;
      break;
    case MB_ICONINFORMATION:
      icon = IDI_INFORMATION;
      break;
    default:
      return 0;
  }
  return *zk::windows::ResourceId(icon);
}

}  // namespace

namespace {

// A message box's layout in pixels, as the system lays one out round its
// text: margins, the icon, the text's lines, and a row of buttons each wide
// enough for its word.
constexpr int kBoxMargin = 12;
constexpr int kBoxTextGap = 10;       // between the icon and the text
constexpr int kBoxButtonRowGap = 14;  // between the text and the buttons
constexpr int kBoxButtonWidth = 75;   // at least
constexpr int kBoxButtonHeight = 23;
constexpr int kBoxButtonGap = 6;
constexpr int kBoxButtonPadding = 16;  // round a button's word
// A line holds at most about eighty average characters, which still reads
// well; longer texts wrap.
constexpr int kBoxLineLimit = 80 * zk::windows::kCharWidth;
constexpr int kBoxPointSize = 9;

int ButtonWidth(const std::u16string& face, std::u16string_view word) {
  const std::u16string shown = zk::windows::WithoutAccessMark(word);
  return std::max(kBoxButtonWidth, static_cast<int>(zk::windows::TextExtent(face, kBoxPointSize, shown, kBoxLineLimit).cx) + kBoxButtonPadding);
}

}  // namespace

int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
  const auto& words = zk::windows::Words();
  DialogTemplate box;
  box.caption = caption == nullptr ? std::u16string(words.error) : caption;
  box.fontFace = std::u16string(words.boxFont);
  box.pointSize = kBoxPointSize;
  const std::u16string message = text == nullptr ? u"" : text;
  const auto buttons = ButtonsOf(type);
  const int icon = IconOf(type);
  const int iconSize = icon != 0 ? zk::windows::kIconSize : 0;
  const int textX = kBoxMargin + (icon != 0 ? iconSize + kBoxTextGap : 0);
  // Never wider than the screen's work area.
  const int workArea = GetSystemMetrics(SM_CXSCREEN) - 2 * zk::windows::kFrameBorder;
  const int limit = std::max(1, std::min(kBoxLineLimit, workArea - textX - kBoxMargin));
  const SIZE measured = zk::windows::TextExtent(box.fontFace, kBoxPointSize, message, limit);
  const int textWidth = static_cast<int>(measured.cx);
  const int textHeight = std::max(static_cast<int>(measured.cy), 1);
  std::vector<int> widths;
  int row = -kBoxButtonGap;
  for (const auto& button : buttons) {
    widths.push_back(ButtonWidth(box.fontFace, button.text));
    row += widths.back() + kBoxButtonGap;
  }
  // The box is sized in dialog units, its controls placed in pixels.
  const zk::windows::DialogUnits units = zk::windows::DialogUnitsOf(box.fontFace, box.pointSize);
  box.cx = zk::windows::UnitsAcross(std::min(workArea, std::max(textX + textWidth + kBoxMargin, row + 2 * kBoxMargin)), units);
  const int width = zk::windows::PixelsAcross(box.cx, units);
  // A text shorter than the icon stands beside its middle.
  const int body = std::max(textHeight, iconSize);
  const int textY = kBoxMargin + (body - textHeight) / 2;
  const int buttonY = kBoxMargin + body + kBoxButtonRowGap;
  box.cy = zk::windows::UnitsDown(buttonY + kBoxButtonHeight + kBoxMargin, units);
  const auto placed = [](int x, int y, int cx, int cy) { return std::optional<PlacedBox>(PlacedBox{x, y, cx, cy}); };
  if (icon != 0) {
    DialogItem item{ControlClass::kStatic, 20, u"", SS_ICON, 0, 0, 0, 0, icon};
    item.placed = placed(kBoxMargin, kBoxMargin + (body - iconSize) / 2, iconSize, iconSize);
    box.items.push_back(item);
  }
  DialogItem textItem{ControlClass::kStatic, kMessageBoxTextId, message};
  textItem.placed = placed(textX, textY, width - textX - kBoxMargin, textHeight);
  box.items.push_back(textItem);
  int x = (width - row) / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    DialogItem item{ControlClass::kButton, buttons[i].id, std::u16string(buttons[i].text),
                    (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP};
    item.placed = placed(x, buttonY, widths[i], kBoxButtonHeight);
    box.items.push_back(item);
    x += widths[i] + kBoxButtonGap;
  }
  MessageBeep(type & 0xF0);
  return static_cast<int>(DialogBoxIndirectParamW(nullptr, &box, owner, &MessageBoxProcedure, 0));
}

namespace zk::windows {

bool FocusFirstTabStop(HWND dialog) {
  HWND stop = NextTabStop(dialog, nullptr, false);
  // A radio group the page opens with: its checked button, wherever the
  // group's other controls put it in tab order.
  if (stop != nullptr && IsRadio(stop) && SendMessageW(stop, BM_GETCHECK, 0, 0) != BST_CHECKED) {
    if (HWND checked = CheckedOfGroup(stop)) stop = checked;
  }
  if (stop != nullptr) FocusStop(stop);
  return stop != nullptr;
}

std::optional<DialogLayout> LayoutOf(HWND dialog) {
  const auto record = FindDialog(dialog);
  if (!record) return std::nullopt;
  std::lock_guard guard(dialogTables.lock);
  return record->layout;
}

namespace {

// Runs `use` on the item of a dialog's layout that `control` was made
// from, under the dialogTables' lock: the n-th control of an id stands at the
// n-th item of that id, as the renderer and the driver pair them. False
// for a window that is no control of a dialog's template.
template <class Use>
bool WithItem(HWND control, Use use) {
  const HWND dialog = GetParent(control);
  const auto record = FindDialog(dialog);
  if (!record) return false;
  const auto siblings = ChildrenOf(dialog);
  const int id = GetDlgCtrlID(control);
  int nth = 0;
  for (HWND sibling : siblings) {
    if (sibling == control) break;
    if (GetDlgCtrlID(sibling) == id) ++nth;
  }
  std::lock_guard guard(dialogTables.lock);
  for (DialogItem& item : record->layout.items) {
    if (item.id == id && nth-- == 0) {
      use(item);
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<DialogItem> ItemOf(HWND control) {
  std::optional<DialogItem> found;
  WithItem(control, [&](const DialogItem& item) { found = item; });
  return found;
}

bool PlaceInLayout(HWND window, const PlacedBox& box) {
  if (const auto record = FindDialog(window)) {
    std::lock_guard guard(dialogTables.lock);
    record->layout.placed = box;
    return true;
  }
  return WithItem(window, [&](DialogItem& item) { item.placed = box; });
}

}  // namespace zk::windows
