// Icon handles of the model and the icons of modules' resources.
#include "platform/loader/loader.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/ico_frame.h"
#include "platform/windows/images.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

namespace zk::windows {
namespace {

// The picture behind a handle; a shared one survives DestroyIcon.
struct IconRecord {
  std::shared_ptr<const PictureFrame> picture;
  bool shared = false;
};

// Every icon handle lives in this one table, under one mutex.
struct IconTable {
  std::mutex lock;
  std::uintptr_t next = 0x1000;  // handles are never given out twice
  std::map<HICON, IconRecord> icons;
  // Shared loads keyed by instance, id and size, so repeated loads answer the same handle.
  std::map<std::tuple<HINSTANCE, WORD, int>, HICON> sharedLoads;
};

IconTable& Icons() {
  // Allocated once and never deleted, so the table is never destroyed, even during static
  // destruction.
  static auto& table = *new IconTable;
  return table;
}

// Atomic, so setting and reading it need no lock.
std::atomic<ZkImageResourceProc> programImages{nullptr};

ZkImageResourceProc ImagesOf(HINSTANCE instance) {
  if (instance == nullptr) return programImages.load();
  // GetProcAddress sets the last error when the module has no images; the
  // caller sets its own.
  return reinterpret_cast<ZkImageResourceProc>(
      GetProcAddress(reinterpret_cast<HMODULE>(instance), kImageResourceExport));
}

}  // namespace

std::optional<PictureFrame> ResourceIcon(HINSTANCE instance, WORD id, int size) {
  if (instance == nullptr) {
    // A null instance tries the system's icons first, drawn at the standard 32 for size 0; other
    // ids fall through to the program's images.
    if (auto system = SystemIcon(id, size != 0 ? size : kIconSize)) return system;
  }
  return DecodeIcon(ImageResourceBytes(instance, IMAGE_ICON, id), size);
}

void SetProgramImages(ZkImageResourceProc images) { programImages = images; }

std::span<const std::uint8_t> ImageResourceBytes(HINSTANCE instance, UINT type, WORD id) {
  const ZkImageResourceProc images = ImagesOf(instance);
  if (images == nullptr) return {};
  DWORD size = 0;
  const BYTE* bytes = images(type, id, &size);
  if (bytes == nullptr) return {};
  return {bytes, size};
}

std::optional<WORD> ResourceId(const WCHAR* name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // MAKEINTRESOURCEW ids lie below 0x10000, so 0 and any real string pointer are rejected.
  if (value == 0 || value >= 0x10000) return std::nullopt;
  return static_cast<WORD>(value);
}

PictureFrame ScalePicture(const PictureFrame& picture, int width, int height) {
  PictureFrame scaled{width, height, {}, picture.delayMs};
  // With any size zero or negative, the result keeps the asked size but has no pixels.
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return scaled;
  scaled.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Nearest source row by integer division: scaling 16 rows to 32 maps row 5 to 5 × 16 / 32 = 2,
    // so each source row is used twice.
    const std::size_t from = static_cast<std::size_t>(y) * picture.height / height;
    for (int x = 0; x < width; ++x) {
      const std::size_t column = static_cast<std::size_t>(x) * picture.width / width;
      const auto* source = &picture.rgba[(from * picture.width + column) * 4];
      std::copy_n(source, 4, &scaled.rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
    }
  }
  return scaled;
}

HICON MakeIcon(PictureFrame picture, bool shared) {
  auto& table = Icons();
  const std::lock_guard guard(table.lock);
  const auto handle = reinterpret_cast<HICON>(table.next);
  // Steps of 4 from 0x1000, so handles are never null and never reused.
  table.next += 4;
  table.icons[handle] = {std::make_shared<const PictureFrame>(std::move(picture)), shared};
  return handle;
}

HICON LoadIconSized(HINSTANCE instance, WORD id, int size, bool shared) {
  auto& table = Icons();
  if (shared) {
    const std::lock_guard guard(table.lock);
    // A hit answers the cached handle without decoding again.
    const auto found = table.sharedLoads.find({instance, id, size});
    if (found != table.sharedLoads.end()) return found->second;
  }
  auto picture = ResourceIcon(instance, id, size);
  if (!picture) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // A 48-pixel image asked at 32 is scaled; a 32-pixel one is kept as it is.
  if (picture->width != size || picture->height != size) picture = ScalePicture(*picture, size, size);
  HICON icon = MakeIcon(std::move(*picture), shared);
  if (shared) {
    const std::lock_guard guard(table.lock);
    // Another thread may have loaded it meanwhile: one handle wins.
    const auto [at, added] = table.sharedLoads.try_emplace({instance, id, size}, icon);
    if (!added) {
      // The losing thread's own handle is dropped before any caller sees it.
      table.icons.erase(icon);
      return at->second;
    }
  }
  return icon;
}

std::shared_ptr<const PictureFrame> IconPicture(HICON icon) {
  auto& table = Icons();
  const std::lock_guard guard(table.lock);
  const auto found = table.icons.find(icon);
  return found == table.icons.end() ? nullptr : found->second.picture;
}

}  // namespace zk::windows

HICON LoadIconW(HINSTANCE instance, const WCHAR* name) {
  const auto id = zk::windows::ResourceId(name);
  if (!id) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return zk::windows::LoadIconSized(instance, *id, zk::windows::kIconSize, true);
}

BOOL DestroyIcon(HICON icon) {
  auto& table = zk::windows::Icons();
  const std::lock_guard guard(table.lock);
  const auto found = table.icons.find(icon);
  if (found == table.icons.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A shared icon stays in place, and the call still reports success.
  if (!found->second.shared) table.icons.erase(found);
  return TRUE;
}
