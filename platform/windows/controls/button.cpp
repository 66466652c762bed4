// Buttons: push and default push buttons, owner-drawn ones, check boxes
// (two and three states), radio buttons and group boxes. The automatic kinds
// change their own check when clicked; an automatic radio button unchecks
// the others of its group (from the control with WS_GROUP before it to the
// next one).
#include "platform/windows/controls/control_table.h"
#include "platform/windows/images.h"
#include "platform/windows/window_info.h"

#include <algorithm>

namespace zk::windows::controls {
namespace {

// check holds 0, 1 or 2 (unchecked, checked, indeterminate); image is only a handle the caller
// keeps, and imageType tells which kind it is.
struct ButtonState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  WPARAM imageType = 0;
  void* image = nullptr;
};

StateTable<ButtonState>& Buttons() {
  static auto& table = *new StateTable<ButtonState>;
  return table;
}

// The low nibble of the style, compared against the BS_ kinds.
DWORD Kind(HWND window) { return StyleOf(window) & BS_TYPEMASK; }

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

// The siblings of `button` in its group, itself included, in tab order.
std::vector<HWND> GroupOf(HWND button) {
  // With siblings A(WS_GROUP) B C D(WS_GROUP) E, C's group is A B C and D's is D E; a button
  // missing from its parent's children is a group by itself.
  const auto siblings = ChildrenOf(GetParent(button));
  const auto at = std::find(siblings.begin(), siblings.end(), button);
  if (at == siblings.end()) return {button};
  auto first = at;
  while (first != siblings.begin() && (StyleOf(*first) & WS_GROUP) == 0) --first;
  auto last = at + 1;
  while (last != siblings.end() && (StyleOf(*last) & WS_GROUP) == 0) ++last;
  return {first, last};
}

void SetCheck(HWND window, WPARAM check) {
  Buttons().With(window, [&](ButtonState& s) { s.check = check; });
}

// What a click does to the button's own state, before BN_CLICKED.
void Click(HWND window) {
  const DWORD kind = Kind(window);
  if (kind == BS_AUTOCHECKBOX) {
    // The automatic three-state kind cycles 0, 1, 2, 0; the non-automatic kinds keep their check
    // and only BN_CLICKED follows.
    Buttons().With(window, [](ButtonState& s) { s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; });
  } else if (kind == BS_AUTO3STATE) {
    Buttons().With(window, [](ButtonState& s) { s.check = (s.check + 1) % 3; });
  } else if (kind == BS_AUTORADIOBUTTON) {
    for (HWND other : GroupOf(window)) {
      // Only radio buttons are unchecked, so other controls in the group keep their state.
      if (other != window && IsRadio(Kind(other))) SetCheck(other, BST_UNCHECKED);
    }
    SetCheck(window, BST_CHECKED);
  }
}

bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }

// An arrow key moves to the next enabled, visible button of the group of
// the same sort: in a radio group it checks it (when automatic) and tells
// the parent; among push buttons it only takes the focus there.
void MoveInGroup(HWND window, bool forward) {
  const bool radio = IsRadio(Kind(window));
  auto group = GroupOf(window);
  std::erase_if(group, [&](HWND b) {
    // A non-button gets BS_TYPEMASK, which is neither radio nor push, so it is always dropped;
    // window itself is always kept.
    const DWORD kind = ControlClassOf(b) == ControlClass::kButton ? Kind(b) : BS_TYPEMASK;
    return b != window && ((radio ? !IsRadio(kind) : !IsPush(kind)) || !IsWindowEnabled(b) || !IsWindowVisible(b));
  });
  const auto at = std::find(group.begin(), group.end(), window);
  if (group.size() < 2 || at == group.end()) return;
  const std::size_t index = static_cast<std::size_t>(at - group.begin());
  // Adding size-1 steps back with wrap: in a group of 3, moving backward from index 0 lands on
  // index 2.
  const HWND next = group[(index + (forward ? 1 : group.size() - 1)) % group.size()];
  SetFocus(next);
  if (!radio) return;
  Click(next);
  NotifyParent(next, BN_CLICKED);
}

}  // namespace

std::optional<std::pair<WPARAM, void*>> ButtonImageOf(HWND window) {
  const auto state = Buttons().Copy(window);
  // nullopt both for a window without state and for one given no image.
  if (!state || state->image == nullptr) return std::nullopt;
  return std::pair(state->imageType, state->image);
}

std::optional<ControlState> ButtonStateOf(HWND window) {
  const auto state = Buttons().Copy(window);
  if (!state) return std::nullopt;
  ControlState view;
  view.checked = state->check == BST_CHECKED;
  view.indeterminate = state->check == BST_INDETERMINATE;
  return view;
}

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Buttons().With(window, [](ButtonState&) {});
      return 0;
    case WM_DESTROY:
      Buttons().Erase(window);
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(Buttons().Read(window, [](const ButtonState& s) { return s.check; }));
    case BM_SETCHECK: {
      const DWORD kind = Kind(window);
      const bool threeState = kind == BS_3STATE || kind == BS_AUTO3STATE;
      // Values above 2 clamp to 2; for example, 2 on a BS_CHECKBOX becomes checked, while on
      // BS_AUTO3STATE it stays indeterminate.
      SetCheck(window, wParam == BST_INDETERMINATE && !threeState ? BST_CHECKED : std::min(wParam, BST_INDETERMINATE));
      return 0;
    }
    case BM_GETSTATE:
      return Buttons().Read(window, [](const ButtonState& s) {
        // Checked, pushed and focused together give 1|4|8 = 13.
        return static_cast<LRESULT>(s.check) | (s.pushed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0);
      });
    case BM_SETSTATE:
      Buttons().With(window, [&](ButtonState& s) { s.pushed = wParam != 0; });
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Buttons().With(window, [&](ButtonState& s) { s.focused = message == WM_SETFOCUS; });
      return 0;
    case BM_SETSTYLE: {
      const DWORD style = StyleOf(window);
      // Only the low word is replaced, so WS_ flags in the high word survive; the redraw flag in
      // lParam is not looked at.
      SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
      return 0;
    }
    case BM_SETIMAGE:
      // Another image type answers 0 and keeps the current image; setting the other type replaces
      // the image and answers null.
      if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
      return Buttons().With(window, [&](ButtonState& s) {
        void* former = s.imageType == wParam ? s.image : nullptr;
        s.imageType = wParam;
        s.image = reinterpret_cast<void*>(lParam);
        return reinterpret_cast<LRESULT>(former);
      });
    case BM_GETIMAGE:
      return Buttons().Read(window, [&](const ButtonState& s) {
        return s.imageType == wParam ? reinterpret_cast<LRESULT>(s.image) : LRESULT{0};
      });
    case BM_CLICK:
      // Focus comes first, then the state change, then the notification, so the parent's
      // BN_CLICKED handler already reads the new check.
      if (!IsWindowEnabled(window) || Kind(window) == BS_GROUPBOX) return 0;
      SetFocus(window);
      Click(window);
      NotifyParent(window, BN_CLICKED);
      return 0;
    case kUserKey:
      // Space goes through BM_CLICK, so the enabled and group-box checks apply; Down and Right
      // move forward, Up and Left move backward.
      if (wParam == VK_SPACE) return ButtonProcedure(window, BM_CLICK, 0, 0);
      if ((IsRadio(Kind(window)) || IsPush(Kind(window))) && (wParam == VK_DOWN || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_LEFT)) {
        MoveInGroup(window, wParam == VK_DOWN || wParam == VK_RIGHT);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls

// Every child whose ID lies in [first, last] gets BM_SETCHECK through its own procedure, whatever
// its kind; the result is TRUE only when some child had ID check.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  bool found = false;
  for (HWND child : zk::windows::ChildrenOf(dialog)) {
    const int id = GetDlgCtrlID(child);
    if (id < first || id > last) continue;
    SendMessageW(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    found = found || id == check;
  }
  return found ? TRUE : FALSE;
}
