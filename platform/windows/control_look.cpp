/*
 * Keeps, for each window handle, the font a control was given and the colours its parent answered,
 * in one process-wide table guarded by a mutex. LookMessage stores a WM_SETFONT font, described
 * through the GDI services that UseLookGdi hands over, and answers WM_GETFONT from the table.
 * RefreshLook has the parent asked for colours through Ask, either directly on the owning thread
 * or by posting kAskLook, which LookMessage then answers on that thread. Store calls
 * NoteModelChange only when a kept field really differs. The global InvalidateRect, UpdateWindow
 * and RedrawWindow ignore their rectangles and ask the whole window tree again.
 */
#include "platform/windows/control_look.h"

#include "platform/windows/controls.h"
#include "platform/windows/dialog_units.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/model_revision.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace zk::windows {
namespace {

// Every read and write of looks holds lock; entries are keyed by handle and live until ForgetLook.
struct LookTable {
  std::mutex lock;
  std::map<HWND, ControlLook> looks;
};

LookTable& Looks() {
  // Never destroyed, so a call made while other statics are being torn down still finds the table.
  static auto& table = *new LookTable;
  return table;
}

// The message a control asks its parent for its colours with; 0 for a kind
// that is not asked (push buttons, edit fields and the others draw their own).
UINT ColourMessageOf(HWND window) {
  const auto kind = ControlClassOf(window);
  if (kind == ControlClass::kStatic) return WM_CTLCOLORSTATIC;
  if (kind != ControlClass::kButton) return 0;
  // Only the type nibble counts: a check box with WS_GROUP still masks to BS_AUTOCHECKBOX, while a
  // push button masks to 0, falls to default and is never asked.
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

// The procedure answering may change the control again; that change does
// not ask once more.
thread_local bool asking = false;

// operator[] makes a default entry for a window never seen; logFont is left out of the comparison,
// and NoteModelChange runs only after the lock is released.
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

// Null until UseLookGdi; while null, Ask asks nothing and fonts are kept without a description.
std::atomic<const LookGdi*> gdi{nullptr};

// The lock is not held during askColours, so the parent's procedure may read or change looks; the
// answer is stored only after asking is cleared again.
void Ask(HWND window, UINT message) {
  const LookGdi* const services = gdi.load();
  HWND parent = GetParent(window);
  if (services == nullptr || parent == nullptr || asking) return;
  asking = true;
  const ControlColours asked = services->askColours(parent, message, window);
  asking = false;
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
  // A copy is returned, so a caller never holds a reference into the map after the lock is
  // released.
  return it == Looks().looks.end() ? ControlLook{} : it->second;
}

std::optional<LOGFONTW> DrawnFontOf(HWND control) {
  if (auto own = LookOf(control).logFont) return own;
  const HWND dialog = GetParent(control);
  // The parent's font serves only when LayoutOf finds a layout for it; for any other parent the
  // result is nullopt.
  if (dialog == nullptr || !LayoutOf(dialog)) return std::nullopt;
  return LookOf(dialog).logFont;
}

int LineHeightOf(HWND control) {
  if (const auto font = DrawnFontOf(control)) {
    const std::u16string face(font->lfFaceName);
    return MeasureFontOf(FaceOrDefault(face), font->lfHeight).lineHeight;
  }
  // With no font known, the parent layout's line height is used, or kLineHeight when there is
  // none.
  const auto layout = LayoutOf(GetParent(control));
  return layout ? layout->units.lineHeight : kLineHeight;
}

std::optional<LRESULT> LookMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT: {
      auto* const font = reinterpret_cast<HFONT>(wParam);
      const LookGdi* const services = gdi.load();
      // A null font clears logFont, and so does a missing GDI service; the entry is written either
      // way.
      const std::optional<LOGFONTW> described =
          font != nullptr && services != nullptr ? services->describeFont(font) : std::nullopt;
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
    // Posted by RefreshLook from another thread, so the parent is asked here, on the control's own
    // thread.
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
    // Posting rather than asking here keeps the parent's procedure off a foreign thread.
    PostMessageW(window, kAskLook, 0, 0);
  }
}

// Only the address is kept, so services must outlive every later call.
void UseLookGdi(const LookGdi& services) { gdi = &services; }

std::optional<SIZE> MeasureText(const std::u16string& face, int pointSize, const std::u16string& text, int maxWidth) {
  const LookGdi* const services = gdi.load();
  if (services == nullptr) return std::nullopt;
  return services->measureText(face, pointSize, text, maxWidth);
}

SIZE TextExtent(const std::u16string& face, int pointSize, const std::u16string& text, int maxWidth) {
  if (const auto measured = MeasureText(face, pointSize, text, maxWidth)) return *measured;
  // Fallback: "ab\r\ncd" with maxWidth at least 2*kCharWidth gives width 2*kCharWidth and height
  // 2*kLineHeight.
  int lines = 1, width = 0, line = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      // A "\r\n" pair counts as one break, and a lone '\r' or '\n' counts as one each.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      ++lines;
      line = 0;
      continue;
    }
    const int advance = c >= 0x1100 ? 2 * kCharWidth : kCharWidth;
    // A character that would pass maxWidth starts a new line before it is placed.
    if (line + advance > maxWidth) {
      ++lines;
      line = 0;
    }
    line += advance;
    width = std::max(width, line);
  }
  return {width, lines * kLineHeight};
}

void ForgetLook(HWND window) {
  std::lock_guard guard(Looks().lock);
  Looks().looks.erase(window);
}

}  // namespace zk::windows

namespace {

// The window and everything inside it show again.
BOOL Repaint(HWND window) {
  // Depth-first through ChildrenOf; the children's results are ignored, so TRUE means only that
  // the top window exists.
  if (!IsWindow(window)) return FALSE;
  zk::windows::RefreshLook(window);
  for (HWND child : zk::windows::ChildrenOf(window)) Repaint(child);
  return TRUE;
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT*, BOOL) { return Repaint(window); }

BOOL UpdateWindow(HWND window) { return Repaint(window); }

BOOL RedrawWindow(HWND window, const RECT*, HRGN, UINT) { return Repaint(window); }
