/*
 * Drives the model's dialogs as a user would. A DialogView snapshot of a dialog and its controls
 * is built from the window tree and the dialog's layout. Each action then checks that the target
 * can be reached: it must be visible and enabled, and for a page the same holds for every sheet
 * around it. Only then does it post one of the model's user messages and wait, through AwaitIdle,
 * for the dialog's thread to run it. An action returns false without posting anything when the
 * target cannot be reached or an argument is out of range. Snapshots hold copied values taken at
 * one moment and do not follow later changes.
 */
#include "platform/windows/ui_driver.h"

#include "platform/windows/controls/control_table.h"
#include "platform/windows/window_info.h"

#include <algorithm>

namespace zk::windows::driver {
namespace {

// The dialog, when the user can reach it.
std::optional<DialogView> ReachableDialog(HWND dialog) {
  auto view = ViewOf(dialog);
  // ViewOf yields nothing for a window without a dialog layout, so plain windows are never
  // reachable.
  if (!view || !view->visible || !view->enabled) return std::nullopt;
  // A page is reached through the sheet around it.
  for (auto inner = Describe(dialog); inner && (inner->style & WS_CHILD) != 0; inner = Describe(inner->parent)) {
    if (!IsWindowVisible(inner->parent) || !IsWindowEnabled(inner->parent)) return std::nullopt;
  }
  return view;
}

// The dialog and its control `id`, when the user can reach both.
std::optional<std::pair<DialogView, ControlView>> Reachable(HWND dialog, int id, ControlClass wanted) {
  auto view = ReachableDialog(dialog);
  if (!view) return std::nullopt;
  const ControlView* control = view->Control(id);
  // The class must match exactly. A control that is hidden or disabled counts as out of reach.
  if (control == nullptr || control->controlClass != wanted || !control->visible || !control->enabled) {
    return std::nullopt;
  }
  return std::pair{*view, *control};
}

// The dialog and its field `id` the user types into, an edit field's or a
// combo box's own, when the user can reach both.
std::optional<std::pair<DialogView, ControlView>> ReachableField(HWND dialog, int id) {
  if (auto edit = Reachable(dialog, id, ControlClass::kEdit)) return edit;
  auto combo = Reachable(dialog, id, ControlClass::kComboBox);
  // A combo box counts only when its style gives it a field of its own.
  if (combo && !ComboHasField(combo->second.style)) return std::nullopt;
  return combo;
}

}  // namespace

const ControlView* DialogView::Control(int id) const {
  // With duplicate ids, the first control in child order wins.
  const auto it = std::find_if(controls.begin(), controls.end(), [&](const ControlView& c) { return c.id == id; });
  return it == controls.end() ? nullptr : &*it;
}

std::u16string DialogView::Text(int id) const {
  const ControlView* control = Control(id);
  // A missing control and an empty text both give an empty string.
  return control == nullptr ? std::u16string() : control->text;
}

std::optional<DialogView> ViewOf(HWND dialog) {
  const auto layout = LayoutOf(dialog);
  const auto info = Describe(dialog);
  if (!layout || !info) return std::nullopt;
  // Visibility is read from the dialog's own WS_VISIBLE bit, not from its ancestors.
  DialogView view{dialog, info->parent, info->text, (info->style & WS_DISABLED) == 0,
                  (info->style & WS_VISIBLE) != 0, {}};
  view.x = layout->x;
  view.y = layout->y;
  for (HWND child : ChildrenOf(dialog)) {
    const auto c = Describe(child);
    if (!c) continue;
    // A child with a dialog layout of its own is a page. It goes into pages, not into controls.
    if (LayoutOf(child)) {
      view.pages.push_back(child);
      continue;
    }
    const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                   [&](const DialogItem& i) { return i.id == c->id; });
    ControlView control;
    control.handle = child;
    control.id = c->id;
    // The class the child was created with comes first. Failing that, the template item's class is
    // used, and kStatic when there is neither.
    control.controlClass = ControlClassOf(child).value_or(
        item != layout->items.end() ? item->controlClass : ControlClass::kStatic);
    control.icon = item != layout->items.end() ? item->icon : 0;
    control.text = c->text;
    control.enabled = (c->style & WS_DISABLED) == 0;
    control.visible = (c->style & WS_VISIBLE) != 0;
    control.isDefault = control.controlClass == ControlClass::kButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    control.readOnly = control.controlClass == ControlClass::kEdit && (c->style & ES_READONLY) != 0;
    control.style = c->style;
    control.focused = c->focused;
    control.state = StateOf(child).value_or(ControlState{});
    if (const auto field = controls::FieldViewOf(child)) {
      control.selectionStart = field->selectionStart;
      control.selectionEnd = field->selectionEnd;
      control.caret = field->caret;
      control.firstShown = field->firstShown;
      // Only an edit takes the field's top line into its state.
      if (control.controlClass == ControlClass::kEdit) control.state.top = field->top;
    }
    view.controls.push_back(std::move(control));
  }
  return view;
}

std::vector<DialogView> OpenDialogs() {
  std::vector<DialogView> open;
  for (HWND window : AllWindows()) {
    const auto info = Describe(window);
    // Only top-level windows are listed, so pages show up only inside their sheet's view.
    if (!info || (info->style & WS_CHILD) != 0) continue;
    auto view = ViewOf(window);
    if (view && view->visible) open.push_back(std::move(*view));
  }
  return open;
}

bool Press(HWND dialog, int id) {
  const auto target = Reachable(dialog, id, ControlClass::kButton);
  // A group box is of the button class but cannot be pressed.
  if (!target || (target->second.style & BS_TYPEMASK) == BS_GROUPBOX) return false;
  PostMessageW(target->second.handle, BM_CLICK, 0, 0);
  // Waiting here means the click has run by the time Press returns.
  AwaitIdle(dialog);
  return true;
}

namespace {

// Hands `text` to field `field` of `dialog` with the model's `message`, and
// waits until the dialog's thread has run it.
bool PostText(HWND dialog, HWND field, UINT message, std::u16string_view text) {
  // The text is parked under a key passed in lParam. If posting fails, it is collected back so
  // nothing is left deposited.
  const LPARAM parcel = controls::Deposit(std::u16string(text));
  if (!PostMessageW(field, message, 0, parcel)) {
    controls::Collect(parcel);
    return false;
  }
  AwaitIdle(dialog);
  return true;
}

}  // namespace

bool Type(HWND dialog, int id, std::u16string_view text) {
  const auto target = ReachableField(dialog, id);
  // Read-only edits refuse pasted text.
  if (!target || target->second.readOnly) return false;
  return PostText(dialog, target->second.handle, controls::kUserPaste, text);
}

bool TypeKeys(HWND dialog, int id, std::u16string_view keys) {
  // A combo box takes the keys with or without a field of its own.
  auto target = Reachable(dialog, id, ControlClass::kEdit);
  if (!target) target = Reachable(dialog, id, ControlClass::kComboBox);
  return target && PostText(dialog, target->second.handle, controls::kUserType, keys);
}

bool Select(HWND dialog, int id, int index) {
  auto target = Reachable(dialog, id, ControlClass::kComboBox);
  if (!target) target = Reachable(dialog, id, ControlClass::kListBox);
  if (!target) target = Reachable(dialog, id, ControlClass::kTab);
  if (!target) target = Reachable(dialog, id, ControlClass::kListView);
  // The index must lie within the control's items; with three items, only 0 to 2 are accepted.
  if (!target || index < 0 || static_cast<std::size_t>(index) >= target->second.state.items.size()) return false;
  PostMessageW(target->second.handle, controls::kUserSelect, static_cast<WPARAM>(index), 0);
  AwaitIdle(dialog);
  return true;
}

namespace {

// The window whose own `bar` the user can reach: control `id` of the
// dialog, or the dialog itself for id 0; null when it does not show the bar.
HWND OwnBarWindow(HWND dialog, int id, int bar) {
  // Id 0 means the dialog's own bar, and reaching the dialog is enough. Any other id also needs
  // that control to be visible and enabled.
  const auto view = ReachableDialog(dialog);
  if (!view) return nullptr;
  HWND window = dialog;
  if (id != 0) {
    const ControlView* control = view->Control(id);
    if (control == nullptr || !control->visible || !control->enabled) return nullptr;
    window = control->handle;
  }
  return controls::WindowBarOf(window, bar) ? window : nullptr;
}

bool MoveThumb(HWND dialog, int id, int position, bool held, int bar) {
  if (bar != SB_CTL) {
    HWND window = OwnBarWindow(dialog, id, bar);
    if (window == nullptr) return false;
    // The window's own bar tells the window itself, with no scroll bar control.
    const auto [place, tracked] = controls::TrackWindowBar(window, bar, position, held);
    const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The thumb place goes in the high word, cut to 16 bits, with the request code in the low
    // word. Example: place 300 gives (300 << 16) | SB_THUMBTRACK.
    const WPARAM high = static_cast<WPARAM>(static_cast<WORD>(place)) << 16;
    const auto request = [high](WORD code) { return high | code; };
    // A track is sent only if the bar has not already tracked to this place. Only a release adds
    // the final position and SB_ENDSCROLL, so a Drag leaves the scroll open until a later Slide
    // ends it.
    if (!tracked) PostMessageW(window, message, request(SB_THUMBTRACK), 0);
    if (!held) {
      PostMessageW(window, message, request(SB_THUMBPOSITION), 0);
      PostMessageW(window, message, SB_ENDSCROLL, 0);
    }
    AwaitIdle(dialog);
    return true;
  }
  auto target = Reachable(dialog, id, ControlClass::kTrackbar);
  if (!target) target = Reachable(dialog, id, ControlClass::kScrollBar);
  if (!target) return false;
  // Trackbars and scroll bar controls get the position in wParam and whether the thumb is held in
  // lParam.
  PostMessageW(target->second.handle, controls::kUserSelect, static_cast<WPARAM>(position), held ? 1 : 0);
  AwaitIdle(dialog);
  return true;
}

}  // namespace

bool Slide(HWND dialog, int id, int position, int bar) { return MoveThumb(dialog, id, position, false, bar); }

bool Drag(HWND dialog, int id, int position, int bar) { return MoveThumb(dialog, id, position, true, bar); }

bool Wheel(HWND dialog, int id, int notches) {
  auto target = Reachable(dialog, id, ControlClass::kListBox);
  if (!target) target = Reachable(dialog, id, ControlClass::kEdit);
  if (!target || notches == 0) return false;
  // The signed turn goes in the high word of wParam. Example: -1 notch is -120, sent as 0xFF88.
  const WPARAM turn = static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))) << 16;
  PostMessageW(target->second.handle, WM_MOUSEWHEEL, turn, 0);
  AwaitIdle(dialog);
  return true;
}

bool Spin(HWND dialog, int id, bool up) {
  const auto target = Reachable(dialog, id, ControlClass::kUpDown);
  if (!target) return false;
  PostMessageW(target->second.handle, controls::kUserKey, up ? VK_UP : VK_DOWN, 0);
  AwaitIdle(dialog);
  return true;
}

bool ScrollBy(HWND dialog, int id, WORD request, int bar) {
  // Only the line and page requests are accepted; codes above SB_PAGEDOWN are refused.
  if (request > SB_PAGEDOWN) return false;
  if (bar == SB_CTL) {
    auto target = Reachable(dialog, id, ControlClass::kScrollBar);
    if (!target) {
      target = Reachable(dialog, id, ControlClass::kTrackbar);
      // A trackbar takes page requests only, and a tab strip takes only line left and line right.
      if (target && request != TB_PAGEUP && request != TB_PAGEDOWN) return false;
    }
    if (!target) {
      // A tab strip's scroll arrows.
      target = Reachable(dialog, id, ControlClass::kTab);
      if (target && request != SB_LINELEFT && request != SB_LINERIGHT) return false;
    }
    if (!target) return false;
    PostMessageW(target->second.handle, controls::kUserKey, request, 1);
    AwaitIdle(dialog);
    return true;
  }
  HWND window = OwnBarWindow(dialog, id, bar);
  // Greyed arrows refuse the request, as they would a click.
  if (window == nullptr || !controls::ArrowsEnabled(window, bar)) return false;
  // The window's own bar tells the window itself, with no scroll bar control.
  const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  // Each request is followed by SB_ENDSCROLL, just as a single click would be.
  PostMessageW(window, message, request, 0);
  PostMessageW(window, message, SB_ENDSCROLL, 0);
  AwaitIdle(dialog);
  return true;
}

bool PlaceCaret(HWND dialog, int id, std::size_t position, FieldClick click) {
  const auto target = ReachableField(dialog, id);
  if (!target) return false;
  // The position is clamped to the snapshot's text length; 99 on "abc" places the caret at 3.
  const std::size_t at = std::min(position, target->second.text.size());
  PostMessageW(target->second.handle, controls::kUserCaret, at, static_cast<LPARAM>(click));
  AwaitIdle(dialog);
  return true;
}

bool CheckRow(HWND dialog, int id, int row) {
  const auto target = Reachable(dialog, id, ControlClass::kListView);
  // The list view must show check boxes, and the row must lie within its cells.
  if (!target || !target->second.state.checkBoxes || row < 0 ||
      static_cast<std::size_t>(row) >= target->second.state.cells.size()) {
    return false;
  }
  PostMessageW(target->second.handle, controls::kUserCheckRow, static_cast<WPARAM>(row), 0);
  AwaitIdle(dialog);
  return true;
}

bool Drop(HWND dialog, int id, bool open) {
  const auto target = Reachable(dialog, id, ControlClass::kComboBox);
  if (!target) return false;
  PostMessageW(target->second.handle, controls::kUserDrop, open ? 1 : 0, 0);
  AwaitIdle(dialog);
  return true;
}

bool Key(HWND dialog, WPARAM key, bool shift, bool control, bool alt) {
  const auto view = ViewOf(dialog);
  // Only the dialog is checked. The key goes to the dialog, with the held modifiers as bit flags
  // in lParam.
  if (!view || !view->visible || !view->enabled) return false;
  PostMessageW(dialog, controls::kUserKey, key,
               (shift ? controls::kShiftHeld : 0) | (control ? controls::kControlHeld : 0) |
                   (alt ? controls::kAltHeld : 0));
  AwaitIdle(dialog);
  return true;
}

bool PressEscape(HWND dialog) { return Key(dialog, VK_ESCAPE); }

bool Close(HWND dialog) {
  // Refused for a dialog whose caption has no close box.
  if (!ReachableDialog(dialog) || !HasCloseBox(dialog)) return false;
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  AwaitIdle(dialog);
  return true;
}

HWND ShownPage(HWND sheet) {
  const auto view = ViewOf(sheet);
  if (!view) return nullptr;
  // Returns the first visible page in child order; null when there is none or the window is not a
  // dialog.
  for (HWND page : view->pages) {
    if (IsWindowVisible(page)) return page;
  }
  return nullptr;
}

}  // namespace zk::windows::driver
