// Engine bitmaps: creation, association with a device, locking, deletion.
#include "platform/gdi/bitmap_view.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/device.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/routines.h"
#include "platform/win32/last_error.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace zk::gdi {
namespace detail {
namespace {

// Bits of the last deleted large bitmap, kept for the next bitmap of the same
// size: a card driver makes and deletes a surface of megabytes per document,
// and fresh pages from the system cost a fault each on first touch. The
// pictures drawn on it are deleted before the surface is.
constexpr std::size_t kKeptBitsAtLeast = std::size_t{1} << 20;

struct KeptBits {
  std::mutex mutex;
  std::vector<BYTE> bits;
};

KeptBits& Kept() {
  static KeptBits kept;
  return kept;
}

// `size` zero-filled bytes; zeroing kept bits touches no new page.
std::vector<BYTE> TakeBits(std::size_t size) {
  if (size >= kKeptBitsAtLeast) {
    KeptBits& kept = Kept();
    std::unique_lock lock(kept.mutex);
    if (kept.bits.size() == size) {
      std::vector<BYTE> bits = std::exchange(kept.bits, {});
      lock.unlock();
      std::memset(bits.data(), 0, bits.size());
      return bits;
    }
  }
  return std::vector<BYTE>(size);
}

void KeepBits(std::vector<BYTE>&& bits) {
  if (bits.size() < kKeptBitsAtLeast) return;
  KeptBits& kept = Kept();
  std::vector<BYTE> dropped;  // freed outside the lock
  const std::lock_guard lock(kept.mutex);
  dropped = std::exchange(kept.bits, std::move(bits));
}

struct Surface {
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface() { KeepBits(std::move(bits)); }

  SURFOBJ so{};
  std::vector<BYTE> bits;  // empty when the caller owns the memory
  FLONG hooks = 0;
};

struct Device {
  DHPDEV dhpdev;
};

HandleTable<Surface>& Surfaces() {
  Kept();  // made first, so it outlives the surfaces at exit
  static HandleTable<Surface> table;
  return table;
}

HandleTable<Device>& Devices() {
  static HandleTable<Device> table;
  return table;
}

// A locked surface stays alive until it is unlocked, even when its handle
// was deleted in between.
struct Locks {
  std::mutex mutex;
  std::multimap<const SURFOBJ*, std::shared_ptr<Surface>> held;
};

Locks& SurfaceLocks() {
  static Locks locks;
  return locks;
}

ULONG NextSurfaceUniq() {
  static std::atomic<ULONG> counter{1};
  return counter++;
}

// Bitmaps above this size are refused rather than attempted.
constexpr std::uint64_t kMaxBitmapBytes = std::uint64_t{1} << 31;

}  // namespace

std::uintptr_t NextHandleToken() {
  static std::atomic<std::uintptr_t> counter{0x10};
  return counter.fetch_add(1) << 4;
}

HBITMAP CreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  const ULONG bpp = BitsPerPixel(iFormat);
  if (bpp == 0 || sizl.cx <= 0 || sizl.cy <= 0 || lWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::uint64_t minStride = ((static_cast<std::uint64_t>(sizl.cx) * bpp + 31) / 32) * 4;
  const std::uint64_t stride =
      lWidth == 0 ? minStride : static_cast<std::uint64_t>(lWidth);
  const std::uint64_t size = stride * static_cast<std::uint64_t>(sizl.cy);
  if (stride * 8 < static_cast<std::uint64_t>(sizl.cx) * bpp || size > kMaxBitmapBytes ||
      stride > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    auto surface = std::make_shared<Surface>();
    BYTE* bits = static_cast<BYTE*>(pvBits);
    if (bits == nullptr) {
      surface->bits = TakeBits(static_cast<std::size_t>(size));
      bits = surface->bits.data();
    }
    const bool topDown = (fl & BMF_TOPDOWN) != 0;
    const LONG delta = static_cast<LONG>(stride);
    SURFOBJ& so = surface->so;
    so.sizlBitmap = sizl;
    so.cjBits = static_cast<ULONG>(size);
    so.pvBits = bits;
    so.pvScan0 = topDown ? bits : bits + (size - stride);
    so.lDelta = topDown ? delta : -delta;
    so.iUniq = NextSurfaceUniq();
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE |
                                            BMF_USERMEM));
    Surface* raw = surface.get();
    const auto token = Surfaces().Add(std::move(surface));
    raw->so.hsurf = HandleOf<HSURF>(token);
    return HandleOf<HBITMAP>(token);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL AssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  const auto surface = Surfaces().Find(TokenOf(hsurf));
  const auto device = Devices().Find(TokenOf(hdev));
  if (!surface || !device) return FailWith(ERROR_INVALID_HANDLE);
  surface->so.hdev = hdev;
  surface->so.dhpdev = device->dhpdev;
  surface->hooks = flHooks;
  return TRUE;
}

BOOL DeleteSurface(HSURF hsurf) {
  return Surfaces().Remove(TokenOf(hsurf)) ? TRUE : FailWith(ERROR_INVALID_HANDLE);
}

SURFOBJ* LockSurface(HSURF hsurf) {
  auto surface = Surfaces().Find(TokenOf(hsurf));
  if (!surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  SURFOBJ* so = &surface->so;
  auto& locks = SurfaceLocks();
  std::lock_guard lock(locks.mutex);
  locks.held.emplace(so, std::move(surface));
  return so;
}

void UnlockSurface(SURFOBJ* pso) {
  std::shared_ptr<Surface> last;  // released outside the lock
  auto& locks = SurfaceLocks();
  std::lock_guard lock(locks.mutex);
  const auto it = locks.held.find(pso);
  if (it == locks.held.end()) return;
  last = std::move(it->second);
  locks.held.erase(it);
}

BOOL EraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  const auto view = BitmapView::Of(pso);
  if (!view || prcl == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const RECTL r = Intersect(*prcl, view->Bounds());
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) view->Set(x, y, iColor);
  }
  return TRUE;
}

}  // namespace detail

HDEV CreateDeviceHandle(DHPDEV dhpdev) {
  return detail::HandleOf<HDEV>(
      detail::Devices().Add(std::make_shared<detail::Device>(detail::Device{dhpdev})));
}

BOOL DeleteDeviceHandle(HDEV hdev) {
  return detail::Devices().Remove(detail::TokenOf(hdev)) ? TRUE : FALSE;
}

FLONG SurfaceHooks(HSURF hsurf) {
  const auto surface = detail::Surfaces().Find(detail::TokenOf(hsurf));
  return surface ? surface->hooks : 0;
}

}  // namespace zk::gdi

extern "C" PVOID EngAllocMem(ULONG fl, ULONG cj, ULONG /*tag*/) {
  void* p = (fl & FL_ZERO_MEMORY) ? std::calloc(1, cj == 0 ? 1 : cj) : std::malloc(cj == 0 ? 1 : cj);
  if (p == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

extern "C" void EngFreeMem(PVOID pv) { std::free(pv); }
