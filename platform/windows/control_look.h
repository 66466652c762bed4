// A control's own look: the font a program gives it (WM_SETFONT) and the
// colours its parent answers WM_CTLCOLORSTATIC / WM_CTLCOLORBTN with. The
// parent is asked on the control's own thread whenever the control shows or
// changes (text, shown, enabled, repainted); what it answered is kept for the
// renderer, which never calls a program's procedure itself.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/windows/messages.h"

#include <optional>
#include <string>

struct HRGN__;
using HRGN = HRGN__*;

inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

// RedrawWindow flags.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;

// Every paint is of the whole window, so the rectangle and region are not
// looked at; each asks the window's (and its children's) look again.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

namespace zk::windows {

struct ControlLook {
  HFONT font = nullptr;               // WM_SETFONT's; null: the dialog's
  std::optional<LOGFONTW> logFont;    // that font's face, height and weight
  std::optional<COLORREF> textColour; // the parent's; nullopt: the default
  int backgroundMode = OPAQUE;
  std::optional<COLORREF> background; // the colour of the parent's brush
};

// What is kept for `window`; the default look for one never set.
ControlLook LookOf(HWND window);

// The font a control is drawn and measured in: its own (WM_SETFONT), else
// the one its dialog was given; nullopt: its dialog's template face.
std::optional<LOGFONTW> DrawnFontOf(HWND control);
// From one line of that font's text to the next, in pixels.
int LineHeightOf(HWND control);

// The model's message a control is posted when another thread changed it:
// the look is asked again on its own thread.
inline constexpr UINT kAskLook = 0x03E5;

// The default procedure's part: WM_SETFONT, WM_GETFONT and kAskLook;
// nullopt for any other message.
std::optional<LRESULT> LookMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the parent of a static control, check box or radio button for its
// colours: now on its own thread, else posted there. Nothing for other kinds.
void RefreshLook(HWND window);
// Drops what was kept of a destroyed window.
void ForgetLook(HWND window);

// What a parent answered a colour message with.
struct ControlColours {
  std::optional<COLORREF> textColour;
  int backgroundMode = OPAQUE;
  std::optional<COLORREF> background;
};
// The GDI work of a look, which the model leaves to the GDI stand-in's side
// (a library of its own): the renderer's library gives it at start. Without
// it a font is kept undescribed and no parent is asked.
struct LookGdi {
  std::optional<LOGFONTW> (*describeFont)(HFONT font);
  // Sends `message` to `parent` for `control` with a memory context of the
  // defaults; nothing kept for an answer of 0.
  ControlColours (*askColours)(HWND parent, UINT message, HWND control);
  // The box `text` takes drawn in the face at the point size, its lines
  // broken as the renderer breaks a static's in a box `maxWidth` pixels wide.
  SIZE (*measureText)(const std::u16string& face, int pointSize, const std::u16string& text, int maxWidth);
};
void UseLookGdi(const LookGdi& gdi);
// measureText of the GDI work given; nullopt without it.
std::optional<SIZE> MeasureText(const std::u16string& face, int pointSize, const std::u16string& text, int maxWidth);
// The box `text` takes: measured where the GDI work is given, else
// estimated at an average letter width a character (twice that for a wide
// one) and a line height a line, broken at `maxWidth`.
SIZE TextExtent(const std::u16string& face, int pointSize, const std::u16string& text, int maxWidth);

}  // namespace zk::windows
