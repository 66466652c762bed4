// Draws a dialog of the UI model as the user would see it, with the GDI
// stand-in's text: frame, title bar with the caption, and each control with
// its text and state (disabled texts grey, the default button's heavier
// border, edit, check, combo and list contents). The model stays the truth;
// the picture is for people and for golden tests.
#pragma once

#include "platform/windows/dialogs.h"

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

// Where the picture shows the control of `item`, in a dialog starting at
// `origin`.
PixelRect ItemRect(const DialogItem& item, ClientOrigin origin = TopOrigin());
// The part of it the user can point at: a combo box's closed box.
PixelRect HitRect(const DialogItem& item, ClientOrigin origin = TopOrigin());
// The row of a list box at height `y` of the picture, -1 above its first;
// rows past its last item count on.
int ListRowAt(const DialogItem& item, int y, ClientOrigin origin = TopOrigin());
// The tab (of `tabs`, a tab control's) at (x, y) of the picture of top-level
// `dialog`, drawn in its face; -1 for none.
int TabAt(HWND dialog, const std::vector<std::u16string>& tabs, const DialogItem& item, ClientOrigin origin, int x,
          int y);

// nullopt for a window that is no dialog of the model, or when drawing fails.
std::optional<RenderedWindow> RenderDialog(HWND dialog);
// Whether the text of static control `id` shows in full: every line it
// wraps into lies inside the control. nullopt for no such text control.
std::optional<bool> TextShowsInFull(HWND dialog, int id);
// The same, written as a PNG file; nullopt on success, else what went wrong.
std::optional<std::string> RenderDialogToPng(HWND dialog, const std::filesystem::path& path);

}  // namespace zk::windows
