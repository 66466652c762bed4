// The status tab's pictures: picture files shown in picture statics, a
// neutral frame in place of a file that cannot be shown, the level bars,
// and the state picture, which loads in the background and says when it has
// loaded (a file that never finishes loading never holds the window up).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/posix/unique_fd.h"
#include "platform/windows/messages.h"

namespace zk::statmon {

// Picture files larger than this are not shown.
inline constexpr std::size_t kMostPictureBytes = 4 * 1024 * 1024;

// A GDI bitmap the program made, deleted with it.
class OwnedBitmap {
 public:
  OwnedBitmap() = default;
  explicit OwnedBitmap(void* bitmap) : bitmap_(bitmap) {}
  ~OwnedBitmap();
  OwnedBitmap(OwnedBitmap&& other) noexcept;
  OwnedBitmap& operator=(OwnedBitmap&& other) noexcept;
  void* Get() const { return bitmap_; }

 private:
  void* bitmap_ = nullptr;
};

// A box of `colour` filled from the left up to `fillWidth` and down to
// `fillHeight`, on the window face, `width` by `height` pixels.
OwnedBitmap BarBitmap(int width, int height, int fillWidth, int fillHeight, std::uint32_t colour);
// The face with a grey frame: what shows for a picture that cannot be.
OwnedBitmap NeutralBitmap(int width, int height);

// Gives the picture static `bitmap` (null: no picture).
void SetPictureBitmap(HWND picture, const OwnedBitmap* bitmap);

// Shows a regular picture file of at most kMostPictureBytes; anything else
// (missing, unreadable, a pipe or device that could hold the window up, no
// picture) shows `neutral`. Whether the file was shown.
bool ShowPictureOrNeutral(HWND picture, const std::filesystem::path& file, const OwnedBitmap& neutral);

// The state picture: the file is read on a thread of its own into a private
// copy; once it is read, `loadedMessage` is posted to `owner` with the
// load's number as wParam, and Complete() then shows it.
class StatePictureLoader {
 public:
  StatePictureLoader(HWND picture, HWND owner, UINT loadedMessage);
  ~StatePictureLoader();
  StatePictureLoader(const StatePictureLoader&) = delete;
  StatePictureLoader& operator=(const StatePictureLoader&) = delete;

  // Starts loading `file`, dropping a load under way; the load's number.
  WPARAM Navigate(const std::filesystem::path& file);
  // For the loaded message: shows the picture that load `number` read (the
  // neutral frame when the file could not be read); false, showing
  // nothing, for a load that was dropped since.
  bool Complete(WPARAM number, const OwnedBitmap& neutral);

 private:
  void Stop();

  HWND picture_;
  HWND owner_;
  UINT loadedMessage_;
  WPARAM number_ = 0;
  posix::UniqueFd stop_;  // wakes the reading thread to give up
  std::thread thread_;
  std::mutex lock_;
  posix::UniqueFd copy_;  // what the finished load read
  bool readable_ = false;
};

}  // namespace zk::statmon
