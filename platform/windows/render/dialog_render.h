// Draws a dialog of the UI model as the user would see it, with the GDI
// stand-in's text: frame, title bar with the caption, and each control with
// its text and state (disabled texts grey, the default button's heavier
// border, edit, check, combo and list contents). The model stays the truth;
// the picture is for people and for golden tests.
#pragma once

#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk::windows {

struct RenderedWindow {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom, red, green, blue
};

// A box of the picture in pixels, right and bottom excluded.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Where a dialog's client area starts in the picture of its top-level
// dialog.
struct ClientOrigin {
  int x = 0, y = 0;
};
// That of the top-level dialog itself.
ClientOrigin TopOrigin();
// The dialogs whose controls the picture of `dialog` shows: `dialog` first,
// then the visible dialogs inside it (a sheet's page), each after the one
// it lies in.
std::vector<std::pair<HWND, ClientOrigin>> ShownParts(HWND dialog);

// The box of the picture of top-level `dialog` in which the controls of
// `part` (it, or a dialog inside it) show: the part's client area, cut by
// that of every dialog it lies in. A control moved partly out of it is
// drawn and reached only inside it. Empty for a part not shown.
PixelRect PartClip(HWND dialog, HWND part);

// Where the picture shows the control of `item`, in a dialog starting at
// `origin`.
PixelRect ItemRect(const DialogItem& item, ClientOrigin origin = TopOrigin());
// Where the picture of top-level `dialog` shows its caption's close box;
// nothing for a dialog without a system menu, which has none.
std::optional<PixelRect> CloseBoxRect(HWND dialog);
// The part of it the user can point at: a combo box's closed box.
PixelRect HitRect(const DialogItem& item, ClientOrigin origin = TopOrigin());
// The row of a list box at height `y` of the picture, -1 above its first;
// rows past its last item count on. `top`: the first item shown.
int ListRowAt(const DialogItem& item, int y, ClientOrigin origin = TopOrigin(), int top = 0);
// What of tab control `control` lies at (x, y) of the picture of top-level
// `dialog`: a tab, or a scroll arrow (-1 the left one, 1 the right one).
struct TabHit {
  int tab = -1;
  int step = 0;
};
TabHit TabHitAt(HWND dialog, const driver::ControlView& control, const DialogItem& item, ClientOrigin origin, int x,
                int y);

// Whether (x, y) of the picture lies on a combo box's drop button, the
// square at its closed box's right end.
bool DropButtonAt(const DialogItem& item, ClientOrigin origin, int x, int y);
// Where a combo box's open list shows in the picture: under its closed
// box, as wide, down to the item's bottom and at least one row tall.
PixelRect DropListRect(const DialogItem& item, ClientOrigin origin = TopOrigin());
// The row of an open list at height `y` of its own picture, -1 above the
// first; rows past its last item count on. `top`: the first item shown.
int DropRowAt(int y, int top = 0);
// The open list of a combo box of top-level `dialog` (its face) as a picture
// of its own, item `highlighted` marked (-1: none).
std::optional<RenderedWindow> RenderDropList(HWND dialog, const ControlState& state, int highlighted, int width,
                                             int height);

// The caret of an edit field of top-level `dialog` (its face), where the
// field has it (in a multi-line field on the caret's line), or of a combo
// box's own field; nullopt for neither.
std::optional<PixelRect> CaretRect(HWND dialog, const driver::ControlView& control, const DialogItem& item,
                                   ClientOrigin origin);
// Where a click at (x, y) of the picture puts the caret in the field's text
// (an edit field's or a combo box's own): on the line at `y` (a multi-line
// field's; a single-line field has one),
// before the first character whose middle lies right of `x`.
std::size_t CaretIndexAt(HWND dialog, const driver::ControlView& control, const DialogItem& item, ClientOrigin origin,
                         int x, int y);
// Whether `x` of the picture lies left (-1) or right (1) of where a
// one-line field (an edit field's or a combo box's own) shows its text; 0
// inside, and for a multi-line field.
int FieldSideAt(const driver::ControlView& control, const DialogItem& item, ClientOrigin origin, int x);

// What a click at (x, y) of the picture hits in a list view: the row (-1:
// none, the header, or outside the first column without full-row
// selection), and whether it hits the row's check box.
struct ListViewHit {
  int row = -1;
  bool checkBox = false;
};
ListViewHit ListViewHitAt(const ControlState& state, const DialogItem& item, ClientOrigin origin, int x, int y);

// A trackbar's thumb in the picture, and the position of its range that
// lies nearest to (x, y): along x, or along y with TBS_VERT (its minimum at
// the top).
PixelRect TrackbarThumb(const ControlState& state, const DialogItem& item, ClientOrigin origin);
int TrackbarPositionAt(const ControlState& state, const DialogItem& item, ClientOrigin origin, int x, int y);

// What a click at (x, y) of the picture hits on a scroll bar: an arrow
// (SB_LINEUP, SB_LINEDOWN), the track before or after the thumb
// (SB_PAGEUP, SB_PAGEDOWN) or the thumb (SB_THUMBTRACK); nullopt outside
// it or on a track without a thumb.
std::optional<WORD> ScrollBarHitAt(const driver::ControlView& control, const DialogItem& item, ClientOrigin origin,
                                   int x, int y);
// The scroll bar's position whose thumb lies centred nearest to (x, y).
int ScrollBarPositionAt(const driver::ControlView& control, const DialogItem& item, ClientOrigin origin, int x, int y);
// The client area of `dialog` (the top-level one, or a page inside it
// starting at `origin`) in the picture: the box its own bars lie in.
PixelRect ClientRect(HWND dialog, ClientOrigin origin = TopOrigin());
// What a click at (x, y) of the picture hits on the own scroll bar `bar`
// (SB_HORZ, SB_VERT) of `window`, whose box in the picture is `box` (a
// control's ItemRect, a dialog's ClientRect), as ScrollBarHitAt answers;
// nullopt where the picture shows no such bar or the click misses it. And
// the bar's position whose thumb lies centred nearest to (x, y).
std::optional<WORD> OwnBarHitAt(HWND window, int bar, const PixelRect& box, int x, int y);
int OwnBarPositionAt(HWND window, int bar, const PixelRect& box, int x, int y);
// Whether a click at height `y` of the picture hits an up-down control's
// up arrow (the upper one), else its down arrow.
bool UpDownUpAt(const DialogItem& item, ClientOrigin origin, int y);

// What the picture of top-level `dialog` shows of a visible control of it
// or of a dialog inside it, measured as it is drawn, for checks of a
// layout.
struct ShownLine {
  std::u16string text;
  PixelRect drawn;  // where the line is drawn, as wide and tall as it needs
};
struct ShownControl {
  HWND part = nullptr;  // the dialog the control is one of
  driver::ControlView control;
  PixelRect box;  // where it lies (a combo box: its closed field)
  // What it hides of what lies under it: its whole box; only its ink (a
  // label's text, a check box's box and label); or, a frame around the
  // controls inside it (a group box, a tab control), only its ink.
  enum class Cover { kBox, kInk, kFrame } cover = Cover::kBox;
  std::vector<PixelRect> ink;  // kInk and kFrame: what of it shows
  // The lines of its text as drawn (a list's items one each, all at its
  // first row) and the box they are cut to. None where the text scrolls in
  // its box (an edit field that scrolls, a list view's cells).
  std::vector<ShownLine> lines;
  PixelRect textBox;
};
std::vector<ShownControl> ShownControls(HWND dialog);

// nullopt for a window that is no dialog of the model, or when drawing fails.
std::optional<RenderedWindow> RenderDialog(HWND dialog);
// Whether the text of static control `id` shows in full: every line it
// wraps into lies inside the control. nullopt for no such text control.
std::optional<bool> TextShowsInFull(HWND dialog, int id);
// The same, written as a PNG file; nullopt on success, else what went wrong.
std::optional<std::string> RenderDialogToPng(HWND dialog, const std::filesystem::path& path);

}  // namespace zk::windows
