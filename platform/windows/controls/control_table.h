// What every control kind shares: its state kept per window under one lock
// (read from any thread by the driver and the renderer), the notification
// of its parent, and the model's own messages for what the user does.
#pragma once

#include "platform/windows/controls.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/model_revision.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace zk::windows::controls {

// The model's messages for the user's actions, below WM_USER so that no
// program's own messages meet them. A control answers them as the system's
// control answers the mouse and the keyboard.
inline constexpr UINT kUserSelect = 0x03E0;  // wParam: the item the user picks, or where a thumb goes (lParam 1: held)
inline constexpr UINT kUserKey = 0x03E1;     // wParam: a virtual key pressed on the focused control
// kUserKey's lParam to a dialog and an edit field: the modifiers held.
inline constexpr LPARAM kShiftHeld = 1;
inline constexpr LPARAM kControlHeld = 2;
inline constexpr LPARAM kAltHeld = 4;
inline constexpr UINT kUserCheckRow = 0x03E2;  // wParam: the row whose check box the user clicks
inline constexpr UINT kUserDrop = 0x03E4;      // wParam: a combo box's list opens (1) or closes (0)
inline constexpr UINT kUserPaste = 0x03E3;     // lParam: the token of the text that replaces an edit field's
inline constexpr UINT kUserCaret = 0x03E6;     // wParam: where a click into a field puts the caret; lParam: its FieldClick
inline constexpr UINT kUserType = 0x03E7;      // lParam: the token of the characters the user types into a field

template <class State>
class StateTable {
 public:
  // Runs `f` on the window's state, made on first use. What `f` changes may
  // show, so the model counts a change unless `shows` says it cannot.
  template <class F>
  auto With(HWND window, F&& f, bool shows = true) {
    const ModelChangeNote note(shows);
    std::lock_guard guard(lock_);
    return f(states_[window]);
  }
  // Runs `f` on the window's state, only to read it.
  template <class F>
  auto Read(HWND window, F&& f) {
    std::lock_guard guard(lock_);
    return f(std::as_const(states_[window]));
  }
  std::optional<State> Copy(HWND window) {
    std::lock_guard guard(lock_);
    const auto it = states_.find(window);
    if (it == states_.end()) return std::nullopt;
    return it->second;
  }
  void Erase(HWND window) {
    std::lock_guard guard(lock_);
    states_.erase(window);
  }

 private:
  std::mutex lock_;
  std::map<HWND, State> states_;
};

// A text handed to a control with a posted message: Deposit keeps it and
// gives the token to post, Collect takes it back (empty for an unknown
// token), so the text outlives the poster's wait.
LPARAM Deposit(std::u16string text);
std::u16string Collect(LPARAM token);

// WM_COMMAND with `code` from the control to its parent.
void NotifyParent(HWND control, WORD code);
// WM_NOTIFY with `code` from the control to its parent: the parent's answer.
LRESULT NotifyParent(HWND control, UINT code, NMHDR& header);
// WM_VSCROLL (vertical) or WM_HSCROLL from the control to its parent: the
// request in the low word, the position's low 16 bits in the high word.
void ScrollParent(HWND control, bool vertical, WORD request, int position);
// The control's style bits.
DWORD StyleOf(HWND control);
// The window's text.
std::u16string TextOf(HWND window);
// A string of a list's item message: lParam points to a NUL-terminated text.
std::u16string TextArgument(LPARAM lParam);
// Copies an item's text with its terminator into lParam's buffer; its length.
LRESULT CopyItemText(const std::u16string& text, LPARAM buffer);
// Whether `item` begins with `prefix`, ignoring case.
bool StartsIgnoringCase(const std::u16string& item, const std::u16string& prefix);

// What the owner of an owner-drawn list box (LBS_OWNERDRAWFIXED) is told
// when it draws the items; nullopt for any other window.
struct OwnerDrawnList {
  std::vector<LPARAM> data;
  int selection = -1;
  int itemHeight = 0;
  bool focused = false;
  int top = 0;  // the first item shown
};
std::optional<OwnerDrawnList> OwnerDrawnListOf(HWND window);

// A window's own scroll bar (SB_HORZ, SB_VERT) as the renderer and the
// driver see it; nullopt while the window does not show it.
struct BarView {
  int low = 0, high = 100, page = 0, position = 0;
  bool arrowsDisabled = false;
  bool set = false;  // the program has set something of the window's bars
};
std::optional<BarView> WindowBarOf(HWND window, int bar);
// Whether the user may click the arrows of `bar` (SB_CTL: the control's).
bool ArrowsEnabled(HWND window, int bar);
// The user holds the thumb of the window's own `bar` at `position`, or
// lets it go there (`held` false): the place, kept in the bar's range, and
// whether the thumb was held there already (tracked there before).
std::pair<int, bool> TrackWindowBar(HWND window, int bar, int position, bool held);
// Drops what was kept of a destroyed window's own bars.
void ForgetWindowBars(HWND window);

// Each kind's state as the driver and the renderer see it; nullopt for a
// window of another kind.
std::optional<ControlState> ButtonStateOf(HWND window);
std::optional<ControlState> ComboBoxStateOf(HWND window);
std::optional<ControlState> ListBoxStateOf(HWND window);
std::optional<ControlState> TabStateOf(HWND window);
std::optional<ControlState> ListViewStateOf(HWND window);
std::optional<ControlState> RangeStateOf(HWND window);  // trackbars and progress bars
std::optional<ControlState> UpDownStateOf(HWND window);
std::optional<ControlState> ScrollBarStateOf(HWND window);
// A button's image from BM_SETIMAGE: its type (IMAGE_BITMAP, IMAGE_ICON)
// and handle; nullopt for none.
std::optional<std::pair<WPARAM, void*>> ButtonImageOf(HWND window);
// An edit field's password character; nullopt for a field that shows its text.
std::optional<WCHAR> PasswordCharOf(HWND window);
// What a field shows, an edit field or a combo box's own: its selection;
// its caret, at the selection's end or its start after a selection grown
// leftwards; a multi-line field's first line shown and a one-line field's
// first character shown.
struct FieldView {
  std::size_t selectionStart = 0, selectionEnd = 0, caret = 0;
  int top = 0;
  std::size_t firstShown = 0;
};
// Read at once, from one look at the field; nullopt for no such field.
std::optional<FieldView> FieldViewOf(HWND window);
// Where each line of a multi-line field's text starts: at 0 and after each
// "\n" (a "\r\n" ends a line too).
std::vector<std::size_t> EditLineStarts(std::u16string_view text);

// The kinds' procedures.
LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TrackbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UpDownProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zk::windows::controls
