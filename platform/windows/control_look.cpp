#include "platform/windows/control_look.h"

#include "platform/windows/controls.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/model_revision.h"
#include "platform/windows/window_info.h"

#include <map>
#include <mutex>

namespace zk::windows {
namespace {

struct LookTable {
  std::mutex lock;
  std::map<HWND, ControlLook> looks;
};

LookTable& Looks() {
  static auto& table = *new LookTable;
  return table;
}

// The message a control asks its parent for its colours with; 0 for a kind
// that is not asked (push buttons, edit fields and the others draw their own).
UINT ColourMessageOf(HWND window) {
  const auto kind = ControlClassOf(window);
  if (kind == ControlClass::kStatic) return WM_CTLCOLORSTATIC;
  if (kind != ControlClass::kButton) return 0;
  switch (static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_GROUPBOX:
      // As the system's button: its label is text on the parent's face.
      return WM_CTLCOLORSTATIC;
    default:
      return 0;
  }
}

// The colour a brush paints with, read back from one pixel it fills; nullopt
// for a hollow brush (it leaves the pixel as it was).
std::optional<COLORREF> BrushColour(HBRUSH brush) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return std::nullopt;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP pixel = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::optional<COLORREF> colour;
  if (pixel != nullptr && bits != nullptr) {
    HGDIOBJ former = SelectObject(dc, pixel);
    const RECT one{0, 0, 1, 1};
    const auto paintOver = [&](std::uint8_t under) {
      auto* bgr = static_cast<std::uint8_t*>(bits);
      bgr[0] = bgr[1] = bgr[2] = under;
      FillRect(dc, &one, brush);
      return RGB(bgr[2], bgr[1], bgr[0]);
    };
    const COLORREF overBlack = paintOver(0);
    if (overBlack == paintOver(255)) colour = overBlack;
    SelectObject(dc, former);
  }
  if (pixel != nullptr) DeleteObject(pixel);
  DeleteDC(dc);
  return colour;
}

// The procedure answering may change the control again; that change does
// not ask once more.
thread_local bool asking = false;

void Store(HWND window, const auto& change) {
  bool changed;
  {
    std::lock_guard guard(Looks().lock);
    ControlLook& look = Looks().looks[window];
    const ControlLook before = look;
    change(look);
    changed = before.font != look.font || before.textColour != look.textColour ||
              before.backgroundMode != look.backgroundMode || before.background != look.background;
  }
  if (changed) NoteModelChange();
}

void Ask(HWND window, UINT message) {
  HWND parent = GetParent(window);
  if (parent == nullptr || asking) return;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, OPAQUE);
  asking = true;
  const LRESULT answer = SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  asking = false;
  // A brush means the parent drew the control its way; none leaves the
  // system's look.
  ControlLook asked;
  if (answer != 0) {
    asked.textColour = GetTextColor(dc);
    asked.backgroundMode = GetBkMode(dc);
    asked.background = BrushColour(reinterpret_cast<HBRUSH>(answer));
  }
  DeleteDC(dc);
  Store(window, [&](ControlLook& look) {
    look.textColour = asked.textColour;
    look.backgroundMode = asked.backgroundMode;
    look.background = asked.background;
  });
}

}  // namespace

ControlLook LookOf(HWND window) {
  std::lock_guard guard(Looks().lock);
  const auto it = Looks().looks.find(window);
  return it == Looks().looks.end() ? ControlLook{} : it->second;
}

std::optional<LRESULT> LookMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT: {
      auto* const font = reinterpret_cast<HFONT>(wParam);
      std::optional<LOGFONTW> described;
      LOGFONTW logFont{};
      if (font != nullptr && GetObjectW(font, sizeof logFont, &logFont) == sizeof logFont) described = logFont;
      {
        std::lock_guard guard(Looks().lock);
        ControlLook& look = Looks().looks[window];
        look.font = font;
        look.logFont = described;
      }
      // Redrawn now only when asked to; else with the next change.
      if ((lParam & 0xFFFF) != 0) NoteModelChange();
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(LookOf(window).font);
    case kAskLook:
      if (const UINT asked = ColourMessageOf(window)) Ask(window, asked);
      return 0;
    default:
      return std::nullopt;
  }
}

void RefreshLook(HWND window) {
  const UINT message = ColourMessageOf(window);
  if (message == 0) return;
  if (OwnedByCallingThread(window)) {
    Ask(window, message);
  } else {
    PostMessageW(window, kAskLook, 0, 0);
  }
}

void ForgetLook(HWND window) {
  std::lock_guard guard(Looks().lock);
  Looks().looks.erase(window);
}

}  // namespace zk::windows

namespace {

// The window and everything inside it show again.
BOOL Repaint(HWND window) {
  if (!IsWindow(window)) return FALSE;
  zk::windows::RefreshLook(window);
  for (HWND child : zk::windows::ChildrenOf(window)) Repaint(child);
  return TRUE;
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT*, BOOL) { return Repaint(window); }

BOOL UpdateWindow(HWND window) { return Repaint(window); }

BOOL RedrawWindow(HWND window, const RECT*, HRGN, UINT) { return Repaint(window); }
