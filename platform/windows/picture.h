// Picture controls: a static with SS_BITMAP showing a picture file, a GIF
// or an uncompressed bitmap. An animated GIF plays frame by frame on the control's timer, each frame for
// its own delay, round and round.
#pragma once

#include "platform/windows/gif_frames.h"
#include "platform/windows/messages.h"

#include <filesystem>
#include <optional>

namespace zk::windows {

// Loads the file into the picture static and shows its first frame; false,
// showing nothing, for a file that cannot be read (the program goes on).
bool ShowPictureFile(HWND picture, const std::filesystem::path& file);
// The frame the control shows now; nullopt for no picture.
std::optional<PictureFrame> ShownFrame(HWND picture);
// Which frame that is, counted from 0.
int ShownFrameIndex(HWND picture);
// The GDI bitmap (HBITMAP) the control was given with STM_SETIMAGE; null for
// none.
void* ShownBitmap(HWND picture);

}  // namespace zk::windows
