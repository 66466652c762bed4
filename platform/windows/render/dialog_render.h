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

// Where the picture of a dialog shows the control of `item`.
PixelRect ItemRect(const DialogItem& item);
// The part of it the user can point at: a combo box's closed box.
PixelRect HitRect(const DialogItem& item);
// The row of a list box at height `y` of the picture, -1 above its first;
// rows past its last item count on.
int ListRowAt(const DialogItem& item, int y);

// nullopt for a window that is no dialog of the model, or when drawing fails.
std::optional<RenderedWindow> RenderDialog(HWND dialog);
// Whether the text of static control `id` shows in full: every line it
// wraps into lies inside the control. nullopt for no such text control.
std::optional<bool> TextShowsInFull(HWND dialog, int id);
// The same, written as a PNG file; nullopt on success, else what went wrong.
std::optional<std::string> RenderDialogToPng(HWND dialog, const std::filesystem::path& path);

}  // namespace zk::windows
