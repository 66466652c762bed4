// The picture a window of the desktop host shows, made without the display:
// the renderer's, with the caret the host draws in the field that has the
// focus, for tests that compare it with a screenshot.
#pragma once

#include "platform/windows/render/dialog_render.h"

#include <optional>

namespace zk::test {

// Top-level `dialog` (its shown pages too) as the display shows it; nullopt
// when it cannot be drawn.
std::optional<windows::RenderedWindow> ShownPicture(HWND dialog);

}  // namespace zk::test
