// The standard controls of the UI model: their class names, styles,
// messages and notifications. Each kind keeps its state in the model
// (platform/windows/controls/), answers its messages on its window's thread
// and tells its parent what the user did, as WM_COMMAND or WM_NOTIFY.
// Programmatic changes notify only where the system's controls do:
// WM_SETTEXT on an edit sends EN_CHANGE, CB_SETCURSEL and LB_SETCURSEL send
// nothing, BM_SETCHECK sends nothing, a list view's LVM_SETITEMSTATE sends
// LVN_ITEMCHANGED.
#pragma once

#include "platform/windows/messages.h"
#include "platform/windows/scroll_controls.h"

// Class names.
inline constexpr const WCHAR* WC_BUTTON = u"Button";
inline constexpr const WCHAR* WC_STATIC = u"Static";
inline constexpr const WCHAR* WC_EDIT = u"Edit";
inline constexpr const WCHAR* WC_COMBOBOX = u"ComboBox";
inline constexpr const WCHAR* WC_LISTBOX = u"ListBox";
inline constexpr const WCHAR* WC_TABCONTROL = u"SysTabControl32";
inline constexpr const WCHAR* WC_LISTVIEW = u"SysListView32";
inline constexpr const WCHAR* WC_TRACKBAR = u"msctls_trackbar32";
inline constexpr const WCHAR* WC_PROGRESS = u"msctls_progress32";

// Button styles (the low nibble picks the kind).
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
// A push button that shows the image BM_SETIMAGE gives it, centred, in
// place of its text: a GDI bitmap (BS_BITMAP) or an icon (BS_ICON).
inline constexpr DWORD BS_ICON = 0x40;
inline constexpr DWORD BS_BITMAP = 0x80;
// Static styles.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BITMAP = 0xE;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
// A static whose "&" is text, not an access mark.
inline constexpr DWORD SS_NOPREFIX = 0x80;
// A text static framed by a sunken edge (a hint line).
inline constexpr DWORD SS_SUNKEN = 0x1000;
// A picture static (SS_BITMAP) shows the bitmap of the GDI stand-in it is
// given, at its own size from the control's corner; the caller keeps the
// bitmap (and deletes it after the control is done with it). Both answer the
// former (or current) bitmap.
inline constexpr UINT STM_SETIMAGE = 0x0172;  // wParam IMAGE_BITMAP, lParam the HBITMAP
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WPARAM IMAGE_BITMAP = 0;
// Edit styles.
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;
// Combo box styles.
inline constexpr DWORD CBS_SIMPLE = 0x1;
inline constexpr DWORD CBS_DROPDOWN = 0x2;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3;
// Whether a combo box of this style has a field of its own that the user
// types into (CBS_SIMPLE, CBS_DROPDOWN), as a drop-down list has not.
constexpr bool ComboHasField(DWORD style) { return (style & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST; }
inline constexpr DWORD CBS_SORT = 0x100;
// List box styles.
inline constexpr DWORD LBS_NOTIFY = 0x1;
inline constexpr DWORD LBS_SORT = 0x2;
// The owner draws each item, all of one height (WM_MEASUREITEM asks it once,
// as the list is made); without LBS_HASSTRINGS an item is only its data:
// LB_ADDSTRING's lParam, and the searches look for that data.
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
inline constexpr DWORD LBS_HASSTRINGS = 0x40;
// The vertical bar stays, disabled, while all items show (without it the
// bar hides then).
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;

// Notification codes in WM_COMMAND's high word.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// Button messages.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;  // the check, with BST_PUSHED and BST_FOCUS
inline constexpr UINT BM_SETSTATE = 0x00F3;  // wParam: pushed (the button's look while the mouse holds it)
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
// wParam IMAGE_BITMAP or IMAGE_ICON; BM_SETIMAGE's lParam the HBITMAP or
// HICON, which the caller keeps. Both answer the former (or current) image
// of that type, null for another type.
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
inline constexpr LRESULT BST_PUSHED = 0x4;
inline constexpr LRESULT BST_FOCUS = 0x8;
// Edit messages.
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
// A multi-line field's lines end at its line breaks. EM_LINESCROLL scrolls
// by lParam lines (TRUE); EM_GETFIRSTVISIBLELINE answers the first line
// shown; a single-line field's EM_GETFIRSTVISIBLELINE answers its first
// character shown.
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
// A field's lines (a single-line field has one): how many; where line
// wParam starts (-1: the caret's line; -1 past the last); the line of
// character wParam (-1: the caret's); the length of the line character
// wParam (-1: the caret) lies on, its break left out; EM_GETLINE copies
// line wParam into lParam's buffer, whose first WORD holds its size in
// characters, without a terminator, and answers the count copied.
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
// Combo box messages.
// A combo box's field's selection, as EM_GETSEL and EM_SETSEL have an edit
// field's: CB_SETEDITSEL takes the start in lParam's low word and the end in
// its high word (a start of -1 clears the selection, an end of -1 runs to
// the text's end); CB_ERR for a box without a field.
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr LRESULT CB_ERR = -1;
// List box messages.
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
// The item shown first: LB_SETTOPINDEX scrolls it up as far as the list
// goes (LB_ERR past the last item).
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr LRESULT LB_ERR = -1;

// Tab controls: one item a tab, one selected; the user's change asks the
// parent first (TCN_SELCHANGING, TRUE keeps the tab) and then tells it
// (TCN_SELCHANGE). TCM_SETCURSEL notifies nothing.
struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR* pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
inline constexpr UINT TCIF_TEXT = 0x1;
inline constexpr UINT TCIF_PARAM = 0x8;
inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_DELETEITEM = 0x1308;
inline constexpr UINT TCM_DELETEALLITEMS = 0x1309;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TCM_SETCURSEL = 0x130C;
inline constexpr UINT TCM_GETITEMW = 0x133C;
inline constexpr UINT TCM_INSERTITEMW = 0x133E;
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

// List views in report view: columns, rows of cells, each row with its
// state (selected, focused, its check box's image) and data. Every change of
// a row's state asks the parent (LVN_ITEMCHANGING, TRUE keeps the state) and
// tells it (LVN_ITEMCHANGED), whoever made it: the user or LVM_SETITEMSTATE.
struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  WCHAR* pszText;
  int cchTextMax;
  int iSubItem;
};
struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  WCHAR* pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
inline constexpr DWORD LVS_REPORT = 0x1;
inline constexpr DWORD LVS_SINGLESEL = 0x4;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x4;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
inline constexpr UINT LVCF_WIDTH = 0x2;
inline constexpr UINT LVCF_TEXT = 0x4;
inline constexpr UINT LVIF_TEXT = 0x1;
inline constexpr UINT LVIF_STATE = 0x8;
inline constexpr UINT LVIF_PARAM = 0x4;
inline constexpr UINT LVIS_FOCUSED = 0x1;
inline constexpr UINT LVIS_SELECTED = 0x2;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index) { return index << 12; }
inline constexpr UINT LVNI_ALL = 0x0;
inline constexpr UINT LVNI_FOCUSED = 0x1;
inline constexpr UINT LVNI_SELECTED = 0x2;
inline constexpr UINT LVM_GETITEMCOUNT = 0x1004;
inline constexpr UINT LVM_DELETEITEM = 0x1008;
inline constexpr UINT LVM_DELETEALLITEMS = 0x1009;
inline constexpr UINT LVM_GETNEXTITEM = 0x100C;
inline constexpr UINT LVM_SETITEMSTATE = 0x102B;
inline constexpr UINT LVM_GETITEMSTATE = 0x102C;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
inline constexpr UINT LVM_GETITEMW = 0x104B;
inline constexpr UINT LVM_SETITEMW = 0x104C;
inline constexpr UINT LVM_INSERTITEMW = 0x104D;
inline constexpr UINT LVM_INSERTCOLUMNW = 0x1061;
inline constexpr UINT LVM_GETITEMTEXTW = 0x1073;
inline constexpr UINT LVM_SETITEMTEXTW = 0x1074;
inline constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);

// Trackbars: a position in a range. The user's moves tell the parent with
// WM_HSCROLL (WM_VSCROLL with TBS_VERT): the request in the low word, the
// position in the high word for the thumb's, the trackbar in lParam, and
// TB_ENDTRACK at the end. TBM_SETPOS tells nothing.
inline constexpr DWORD TBS_VERT = 0x2;
// Tick marks: one at each end of the range unless TBS_NOTICKS, one at each
// TBM_SETTIC, and with TBS_AUTOTICKS one at every TBM_SETTICFREQ-th
// position (every one at first). Below a horizontal trackbar (right of a
// vertical one), above (left) with TBS_TOP, on both sides with TBS_BOTH.
inline constexpr DWORD TBS_AUTOTICKS = 0x1;
inline constexpr DWORD TBS_TOP = 0x4;
inline constexpr DWORD TBS_LEFT = TBS_TOP;
inline constexpr DWORD TBS_BOTH = 0x8;
inline constexpr DWORD TBS_NOTICKS = 0x10;
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_GETTIC = WM_USER + 3;       // wParam: the index of a tick set between the ends; -1: none
inline constexpr UINT TBM_SETTIC = WM_USER + 4;       // lParam: the position; FALSE outside the range
inline constexpr UINT TBM_CLEARTICS = WM_USER + 9;    // the ticks between the ends go
inline constexpr UINT TBM_GETNUMTICS = WM_USER + 16;  // every tick shown, the ends' too
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;  // wParam: the frequency of TBS_AUTOTICKS
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_ENDTRACK = 8;
// Progress bars: a position in a range, shown; they notify nothing.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
inline constexpr LPARAM MakeRange(int low, int high) {
  return static_cast<LPARAM>((static_cast<DWORD>(high & 0xFFFF) << 16) | static_cast<DWORD>(low & 0xFFFF));
}

// Virtual keys the dialogs and controls answer.
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_F4 = 0x73;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
// The control characters WM_CHAR brings a field for its editing keys, as
// the keyboard makes them of Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X and
// Ctrl+Backspace.
inline constexpr WCHAR kSelectAllChar = 0x01;
inline constexpr WCHAR kCopyChar = 0x03;
inline constexpr WCHAR kPasteChar = 0x16;
inline constexpr WCHAR kCutChar = 0x18;
inline constexpr WCHAR kWordBackChar = 0x7F;
// The other key a field pastes by, beside Ctrl+V: Shift+Insert.
constexpr bool IsPasteKey(WPARAM key, bool shift, bool control) { return key == VK_INSERT && shift && !control; }

inline constexpr WPARAM MakeCommand(int id, WORD code) {
  return (static_cast<WPARAM>(code) << 16) | static_cast<WORD>(id);
}
inline constexpr int CommandId(WPARAM wParam) { return static_cast<int>(wParam & 0xFFFF); }
inline constexpr WORD CommandCode(WPARAM wParam) { return static_cast<WORD>((wParam >> 16) & 0xFFFF); }

// Checks `check` and unchecks the other buttons from `first` to `last`.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
