// The dialog layer of the headless UI model: dialogs built from a template
// of controls by id, modeless and modal, their dialog procedure run on the
// window's thread, and message boxes. A template here is a value, not a
// resource: the code that owns a dialog keeps its templates as data.
#pragma once

#include "platform/win32/command_ids.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialog_units.h"
#include "platform/windows/messages.h"

#include <optional>
#include <string>
#include <vector>

using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_SETFONT = 0x40;
// A child dialog whose controls the keyboard reaches as its parent's: the
// dialog gets WS_EX_CONTROLPARENT.
inline constexpr DWORD DS_CONTROL = 0x400;

// The text of a message box.
inline constexpr int kMessageBoxTextId = 0xFFFF;

// Message box types and icons.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
// Brings the box to the foreground; the model always shows it on top.
inline constexpr UINT MB_SETFOREGROUND = 0x10000;

// The control classes of a template.
enum class ControlClass { kButton, kStatic, kEdit, kComboBox, kListBox, kTab, kListView, kTrackbar, kProgress, kUpDown, kScrollBar };

// A box in pixels: a control's in its dialog's client area, a top-level
// dialog's on the screen.
struct PlacedBox {
  int x = 0, y = 0, cx = 0, cy = 0;
  friend bool operator==(const PlacedBox&, const PlacedBox&) = default;
};

// Positions and sizes in dialog units.
struct DialogItem {
  ControlClass controlClass = ControlClass::kStatic;
  int id = 0;
  std::u16string text;
  DWORD style = 0;  // WS_CHILD and WS_VISIBLE are implied
  int x = 0, y = 0, cx = 0, cy = 0;
  int icon = 0;  // an SS_ICON static's icon resource
  // Where the control lies in its dialog's client area, in pixels: in a
  // dialog's layout its box in the dialog's units as the dialog was made,
  // then where MoveWindow or SetWindowPos put it. A template's items have
  // none.
  std::optional<PlacedBox> placed;
};

struct DialogTemplate {
  std::u16string caption;
  std::u16string fontFace;
  int pointSize = 8;
  DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;  // WS_VISIBLE: shown once initialised
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<DialogItem> items;
};

// The model's own record of a dialog, for the renderer and the test driver.
struct DialogLayout {
  std::u16string fontFace;
  int pointSize = 8;
  int cx = 0, cy = 0;
  int x = 0, y = 0;  // a child dialog's place in its parent
  std::vector<DialogItem> items;  // as created, then moved; texts and states live on the windows
  // The units of its font, in which its template was laid out.
  zk::windows::DialogUnits units;
  // Where MoveWindow or SetWindowPos put the dialog: x, y of its frame,
  // cx, cy of its client area (pixels); it stands for cx and cy from then
  // on (and for x and y of a page inside a dialog).
  std::optional<PlacedBox> placed;
};

// A modeless dialog, owned by `owner` (may be null), on the calling thread:
// the controls are created, the procedure gets WM_INITDIALOG with `param`,
// and the dialog is shown when the template says WS_VISIBLE. Null with the
// last error set when it cannot be created.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM param);
// A modal dialog: its owner is disabled while messages run on the calling
// thread until EndDialog; returns EndDialog's result, -1 when it cannot be
// created.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM param);
// Ends a modal dialog with `result`; a modeless one is only hidden.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The procedure's return value for messages that return one.
LONG_PTR SetDialogResult(HWND dialog, LONG_PTR result);

BOOL SetDlgItemTextW(HWND dialog, int id, const WCHAR* text);
UINT GetDlgItemTextW(HWND dialog, int id, WCHAR* buffer, int capacity);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// A modal box with the text, the caption and the type's buttons and icon,
// announced by the icon's beep (MessageBeep, recorded); the id of the button
// pressed. Escape answers a box whose only button is OK with IDOK.
int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);

namespace zk::windows {

// Whether a window is a dialog of the model, and its layout.
std::optional<DialogLayout> LayoutOf(HWND dialog);
// Gives the focus to the first tab stop of `dialog` the user can reach, as
// a dialog that opens does (a sheet's page as it is shown); false for none.
bool FocusFirstTabStop(HWND dialog);
// The item a dialog's control was made from, where it now lies; nullopt
// for a window that is no control of a dialog's template.
std::optional<DialogItem> ItemOf(HWND control);
// Keeps where a dialog's control (or a dialog) now lies, as a window's
// placement is told; false for a window that is neither.
bool PlaceInLayout(HWND window, const PlacedBox& box);
// A control's items (combo and list boxes) and selection (-1 none) or check.
struct ControlState {
  std::vector<std::u16string> items;
  int selection = -1;
  bool checked = false;
  bool indeterminate = false;  // a three-state check box's third state
  bool dropped = false;        // a combo box's list is open
  // A list view's columns, and for each row its cells, selection and check.
  std::vector<std::u16string> columns;
  std::vector<std::vector<std::u16string>> cells;
  std::vector<bool> rowSelected;
  std::vector<bool> rowChecked;
  bool checkBoxes = false;
  bool fullRowSelect = false;
  // A trackbar's or progress bar's position and range.
  int position = 0;
  int rangeMin = 0;
  int rangeMax = 100;
  int page = 0;             // a scroll bar's page
  HWND buddy = nullptr;     // an up-down control's buddy
  int top = 0;              // a list box's first item shown, a multi-line edit's first line, a tab strip's first tab
  std::vector<int> ticks;   // the positions a trackbar shows a tick at, in order
  bool focused = false;     // a list box has the keyboard focus
};
std::optional<ControlState> StateOf(HWND control);

// How a click into a field goes: the caret goes there, nothing selected;
// the selection runs from its anchor to there (Shift held, or the pointer
// dragged with the button down); the word there comes selected (a double
// click). Dragged and held left (kHeldBefore) or right (kHeldAfter) of a
// one-line field's text, the selection runs to there and on, a character
// each step, the text scrolling with it, until the pointer comes back in
// (another click) or the button comes up (kRelease, which does no more).
enum class FieldClick : LPARAM { kPlace, kExtend, kWord, kHeldBefore, kHeldAfter, kRelease };

// The standard control classes, registered once per process.
void RegisterControlClasses();
const WCHAR* ClassNameOf(ControlClass kind);
// The kind of a standard control; nullopt for any other window.
std::optional<ControlClass> ControlClassOf(HWND window);

}  // namespace zk::windows
