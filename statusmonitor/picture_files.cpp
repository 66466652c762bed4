/*
 * Makes the status tab's bitmaps and shows picture files in picture statics, falling back to a
 * neutral grey-framed bitmap. For the state picture, StatePictureLoader starts a thread that reads
 * the file, with poll also waiting on an eventfd that Stop signals. The thread copies the bytes
 * into a memfd and posts a numbered message to the owner. Complete, called on that message, takes
 * the memfd under the lock and shows it through its /proc path. Navigate's rising number lets
 * Complete ignore messages from loads that have since been replaced.
 */
#include "statusmonitor/picture_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/windows/controls.h"
#include "platform/windows/picture.h"

namespace zk::statmon {
namespace {

constexpr COLORREF kFace = RGB(0xD4, 0xD0, 0xC8);
constexpr COLORREF kFrameGrey = RGB(0x80, 0x80, 0x80);
constexpr std::size_t kReadChunk = 64 * 1024;

HBITMAP FilledBitmap(int width, int height, const auto& colourAt) {
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info{};
  // A negative height makes the rows top-down, so row y=0 is the top of the picture; each pixel is
  // 24 bits.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
  const int stride = (width * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto* p = static_cast<std::uint8_t*>(bits) + static_cast<std::ptrdiff_t>(y) * stride + x * 3;
      const COLORREF c = colourAt(x, y);
      p[0] = static_cast<std::uint8_t>(c >> 16);  // blue, green, red
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c);
    }
  }
  return bitmap;
}

// The bytes of a regular file, or of a pipe once its writer is done; false
// for anything else, for a file too large, and when `stop` is signalled.
bool ReadAll(const std::filesystem::path& file, int stop, std::vector<std::uint8_t>& bytes) {
  // O_NONBLOCK keeps opening a FIFO from waiting for a writer, and keeps the later reads from
  // blocking the poll loop.
  const posix::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return false;
  struct stat info {};
  // Only regular files and FIFOs are read; devices, directories and the like are refused.
  if (::fstat(fd.Get(), &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))) return false;
  std::vector<std::uint8_t> chunk(kReadChunk);
  for (;;) {
    pollfd waits[2] = {{fd.Get(), POLLIN, 0}, {stop, POLLIN, 0}};
    // The wait has no timeout: it ends only when the file has data or an end, or when the stop
    // eventfd is written; EINTR restarts it.
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Stop was signalled, so the read is given up whatever the file holds.
    if (waits[1].revents != 0) return false;
    const ssize_t got = ::read(fd.Get(), chunk.data(), chunk.size());
    if (got == 0) return true;
    if (got < 0) {
      // EAGAIN means the non-blocking FIFO has nothing yet, so the loop goes back to poll.
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    // The limit is checked before appending, so bytes never grows past kMostPictureBytes.
    if (bytes.size() + static_cast<std::size_t>(got) > kMostPictureBytes) return false;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
}

// A private in-memory file holding `bytes`, which the picture control reads
// by its /proc path without waiting on anything.
posix::UniqueFd MemoryCopy(const std::vector<std::uint8_t>& bytes) {
  posix::UniqueFd fd(::memfd_create("state-picture", MFD_CLOEXEC));
  if (!fd) return {};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin without progress.
    if (wrote <= 0) return {};
    done += static_cast<std::size_t>(wrote);
  }
  return fd;
}

// For example, fd 7 gives "/proc/self/fd/7".
std::filesystem::path ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

OwnedBitmap::~OwnedBitmap() {
  if (bitmap_ != nullptr) DeleteObject(static_cast<HBITMAP>(bitmap_));
}

OwnedBitmap::OwnedBitmap(OwnedBitmap&& other) noexcept : bitmap_(std::exchange(other.bitmap_, nullptr)) {}

OwnedBitmap& OwnedBitmap::operator=(OwnedBitmap&& other) noexcept {
  if (this != &other) {
    // The bitmap already held is deleted before the other's is taken; moving an object into itself
    // changes nothing.
    if (bitmap_ != nullptr) DeleteObject(static_cast<HBITMAP>(bitmap_));
    bitmap_ = std::exchange(other.bitmap_, nullptr);
  }
  return *this;
}

OwnedBitmap BarBitmap(int width, int height, int fillWidth, int fillHeight, std::uint32_t colour) {
  return OwnedBitmap(FilledBitmap(width, height, [&](int x, int y) {
    // Pixels with x < fillWidth and y < fillHeight take the colour: for a width of 100 and a
    // fillWidth of 40, columns 0 to 39 are coloured.
    return x < fillWidth && y < fillHeight ? static_cast<COLORREF>(colour) : kFace;
  }));
}

OwnedBitmap NeutralBitmap(int width, int height) {
  return OwnedBitmap(FilledBitmap(width, height, [&](int x, int y) {
    // Only the outermost one-pixel ring is grey.
    return x == 0 || y == 0 || x == width - 1 || y == height - 1 ? kFrameGrey : kFace;
  }));
}

void SetPictureBitmap(HWND picture, const OwnedBitmap* bitmap) {
  // A null bitmap sends a null handle, which clears the static.
  SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap != nullptr ? bitmap->Get() : nullptr));
}

bool ShowPictureOrNeutral(HWND picture, const std::filesystem::path& file, const OwnedBitmap& neutral) {
  struct stat info {};
  // Checked before ShowPictureFile, so a pipe, a device or an oversized file never reaches it.
  const bool regular = ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                       static_cast<std::size_t>(info.st_size) <= kMostPictureBytes;
  if (regular && windows::ShowPictureFile(picture, file)) return true;
  SetPictureBitmap(picture, &neutral);
  return false;
}

StatePictureLoader::StatePictureLoader(HWND picture, HWND owner, UINT loadedMessage)
    : picture_(picture), owner_(owner), loadedMessage_(loadedMessage) {}

StatePictureLoader::~StatePictureLoader() { Stop(); }

void StatePictureLoader::Stop() {
  // Writing 1 makes the eventfd readable, which wakes the thread's poll and the stop check it
  // makes after reading.
  if (stop_) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t wrote = ::write(stop_.Get(), &one, sizeof one);
  }
  // The thread is joined before the eventfd is closed, so the thread never polls a closed
  // descriptor.
  if (thread_.joinable()) thread_.join();
  stop_.Reset();
}

WPARAM StatePictureLoader::Navigate(const std::filesystem::path& file) {
  // The previous thread is ended first, so only one load runs at a time and its result cannot
  // overwrite this one's.
  Stop();
  const WPARAM number = ++number_;
  {
    const std::lock_guard guard(lock_);
    copy_.Reset();
    readable_ = false;
  }
  stop_ = posix::UniqueFd(::eventfd(0, EFD_CLOEXEC));
  const int stop = stop_.Get();
  thread_ = std::thread([this, file, stop, number] {
    std::vector<std::uint8_t> bytes;
    // If eventfd failed (stop < 0), nothing is read, but the message is still posted so that
    // Complete shows the neutral frame.
    bool read = stop >= 0 && ReadAll(file, stop, bytes);
    if (stop >= 0) {
      pollfd stopped{stop, POLLIN, 0};
      if (::poll(&stopped, 1, 0) > 0) return;  // dropped: nobody waits for it
    }
    posix::UniqueFd copy = read ? MemoryCopy(bytes) : posix::UniqueFd();
    {
      const std::lock_guard guard(lock_);
      copy_ = std::move(copy);
      // Readable only when both the read and the memfd copy succeeded.
      readable_ = read && copy_;
    }
    PostMessageW(owner_, loadedMessage_, number, 0);
  });
  return number;
}

bool StatePictureLoader::Complete(WPARAM number, const OwnedBitmap& neutral) {
  // A number from an older load is ignored, leaving the picture to the current load.
  if (number != number_) return false;
  posix::UniqueFd copy;
  bool readable = false;
  {
    const std::lock_guard guard(lock_);
    // The copy is moved out, so its descriptor closes when Complete returns, after ShowPictureFile
    // has read it.
    copy = std::move(copy_);
    readable = readable_;
  }
  if (!readable || !windows::ShowPictureFile(picture_, ProcPath(copy.Get()))) SetPictureBitmap(picture_, &neutral);
  return true;
}

}  // namespace zk::statmon
