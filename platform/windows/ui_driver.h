// The test driver of the UI model: it acts as the user would. It finds the
// open dialogs, reads what they show, presses buttons, types into fields and
// picks items; every action reaches the dialog's procedure on the dialog's
// own thread (a posted message, as input is, so that an action may open a
// modal dialog), and only where the user could act: an enabled, visible
// control of an enabled, visible dialog.
#pragma once

#include "platform/windows/dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace zk::windows::driver {

struct ControlView {
  HWND handle = nullptr;
  int id = 0;
  ControlClass controlClass = ControlClass::kStatic;
  std::u16string text;
  bool enabled = true;
  bool visible = true;
  bool isDefault = false;  // the default push button
  bool readOnly = false;   // an edit field the user cannot change
  bool focused = false;    // has the keyboard focus of its dialog's thread
  DWORD style = 0;
  int icon = 0;            // an icon static's resource
  // An edit field's selection, or a combo box's field's, and where its
  // caret is: at the selection's end, or its start after Shift moved it
  // leftwards.
  std::size_t selectionStart = 0, selectionEnd = 0, caret = 0;
  // A one-line field's first character shown (field_scroll.h).
  std::size_t firstShown = 0;
  ControlState state;
};

struct DialogView {
  HWND handle = nullptr;
  HWND owner = nullptr;
  std::u16string caption;
  bool enabled = true;
  bool visible = true;
  std::vector<ControlView> controls;
  // Dialogs inside this one (a sheet's pages), visible or not.
  std::vector<HWND> pages;
  int x = 0, y = 0;  // a page's place in its parent, in dialog units

  const ControlView* Control(int id) const;
  // The text of control `id`, empty when there is none.
  std::u16string Text(int id) const;
};

std::optional<DialogView> ViewOf(HWND dialog);
// The top-level dialogs of the process that the user can see, oldest first.
std::vector<DialogView> OpenDialogs();

// Each returns false, doing nothing, where the user could not act: a
// control that is missing, disabled or hidden, in a dialog that is disabled
// (a modal one above it) or hidden.
// Each returns once the dialog's thread has run what the action posted.
// A click on a button: check boxes and radio buttons change as they would.
bool Press(HWND dialog, int id);
// Replaces an edit field's text as one paste: cut to the field's limit, one
// EN_CHANGE. Refused on a read-only field. The same in the field of a combo
// box that has one (CBS_DROPDOWN, CBS_SIMPLE), with one CBN_EDITCHANGE.
bool Type(HWND dialog, int id, std::u16string_view text);
// Types `keys` into an edit field, or the field of a combo box that has
// one, as the user's keys: it takes the focus, and each character goes to
// the field's own editing as WM_CHAR does, replacing the selection, refused
// past the limit (EN_MAXTEXT) or on a read-only field. The control
// characters are the editing keys the keyboard makes them of: Backspace
// u'\b', Ctrl+Backspace 0x7F, Ctrl+A 0x01, Ctrl+C 0x03, Ctrl+V 0x16,
// Ctrl+X 0x18 (the clipboard's: clipboard.h). A drop-down list takes each
// character as WM_CHAR too: it picks the next item beginning with it.
bool TypeKeys(HWND dialog, int id, std::u16string_view keys);
// Picks item `index` of a combo or list box, a tab or a list view's row; the dialog
// hears of it when the selection changes (a list box with LBS_NOTIFY).
bool Select(HWND dialog, int id, int index);
// Drags a trackbar's or a scroll bar's thumb to `position` (kept in its
// range) and lets it go there. `bar` SB_HORZ or SB_VERT drags the thumb of
// the own bar of control `id` (of the dialog itself for id 0) instead: the
// window hears SB_THUMBTRACK, SB_THUMBPOSITION and SB_ENDSCROLL; refused
// while the window does not show the bar.
bool Slide(HWND dialog, int id, int position, int bar = SB_CTL);
// Drags the thumb to `position` (kept in its range) and holds it there: the
// parent hears TB_THUMBTRACK or SB_THUMBTRACK only, until Slide lets it go.
bool Drag(HWND dialog, int id, int position, int bar = SB_CTL);
// Turns the wheel over control `id` by `notches` (positive: away from the
// user, up the content): a list box or a multi-line field scrolls.
bool Wheel(HWND dialog, int id, int notches);
// Clicks an up-down control's up arrow (or its down arrow) once.
bool Spin(HWND dialog, int id, bool up);
// Clicks a scroll bar's arrow or track: `request` is SB_LINEUP, SB_LINEDOWN,
// SB_PAGEUP or SB_PAGEDOWN; or a trackbar's channel: TB_PAGEUP before the
// thumb, TB_PAGEDOWN after it; or a tab strip's arrows: SB_LINELEFT or
// SB_LINERIGHT (nothing while its tabs fit). `bar` SB_HORZ or SB_VERT clicks the own bar
// of control `id` (of the dialog itself for id 0) instead, refused while the
// window does not show it or its arrows are disabled.
bool ScrollBy(HWND dialog, int id, WORD request, int bar = SB_CTL);
// Clicks into an edit field, or the field of a combo box that has one,
// before character `position` (kept in its text): the control takes the
// focus, the caret goes there, nothing selected; with FieldClick::kExtend
// (Shift held, or the pointer dragged there) the selection runs from its
// anchor to there; with FieldClick::kWord (a double click) the word there
// comes selected.
bool PlaceCaret(HWND dialog, int id, std::size_t position, FieldClick click = FieldClick::kPlace);
// Clicks the check box of a list view's row.
bool CheckRow(HWND dialog, int id, int row);
// Opens or closes a combo box's list (CBN_DROPDOWN, CBN_CLOSEUP).
bool Drop(HWND dialog, int id, bool open);
// A key pressed in the dialog: Tab (Shift+Tab) moves the focus in tab order,
// Enter presses the focused or default button, Escape cancels (unless its
// Cancel button is disabled), Space clicks the focused button, the arrows
// move in a radio group or a list. In a focused edit field Left, Right,
// Home and End move the caret (with `shift` the selection grows from its
// anchor, with `control` Left and Right go by word) and Backspace and
// Delete take the selection or the character beside the caret (with
// `control` Backspace the word before it; Shift+Delete cuts the selection,
// Ctrl+Insert copies it, Shift+Insert pastes), in a combo box's field too
// (where Up and Down pick in its list); in a multi-line field Home and End
// go to the ends of the caret's line (with `control`, Ctrl held, to the
// text's), Up and Down to the line above or below.
bool Key(HWND dialog, WPARAM key, bool shift = false, bool control = false, bool alt = false);
// The Escape key.
bool PressEscape(HWND dialog);
// A click on the dialog's close box: it hears WM_CLOSE (a dialog's own
// procedure takes that for Cancel). Refused where its caption has no close
// box (no WS_SYSMENU).
bool Close(HWND dialog);

// The page of a property sheet the user sees; null for none.
HWND ShownPage(HWND sheet);

}  // namespace zk::windows::driver
