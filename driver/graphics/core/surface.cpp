/*
 * Builds and tears down the device's five-slice engine bitmap and the buffers beside it: tracker
 * lists, one zeroed block split into two pattern tables, a work area and the output buffer, and
 * scratch buffers. CreateSurface lays out the band, makes the bitmap, associates it with the
 * engine device, then makes the buffers and locks the surface. Any failure after the bitmap
 * exists, bad_alloc included, goes through DestroySurface, which frees whatever was made.
 * HasSurface, and so SliceBytes, ClearSlice and PaintSlicesWhite, depend on the locked surface
 * object, which is set last.
 */
#include "driver/graphics/core/surface.h"

#include <algorithm>
#include <new>

#include "driver/graphics/core/pattern_tables.h"
#include "platform/gdi/engine.h"

namespace zk::graphics {

namespace {

constexpr std::size_t kRectsLarge = 1280;
constexpr std::size_t kRectsMedium = 128;
constexpr std::size_t kRectsSmall = 64;

HSURF ToSurface(HBITMAP bitmap) { return reinterpret_cast<HSURF>(bitmap); }

void MakeTrackerLists(DriverPdev& pdev) {
  const DWORD flags = pdev.derived.renderFlags;
  if (flags & kRenderTrackRows) {
    const bool byRow = pdev.bandParameters.bandOrder == kBandOrderPortrait;
    // One row entry per band row in portrait band order, else one per band column.
    pdev.trackerRows.assign(static_cast<std::size_t>(byRow ? pdev.band.height : pdev.band.width), {});
  }
  if (flags & kRenderTrackRectMask) {
    std::size_t count = pdev.derived.trackerRectCount;
    if (count == 0) {
      // With no count given, kRenderTrackRects wins over kRenderTrackRectsLarge; with neither set,
      // only other mask bits, the small count of 64 is used.
      count = (flags & kRenderTrackRects) ? kRectsMedium : (flags & kRenderTrackRectsLarge) ? kRectsLarge : kRectsSmall;
    }
    pdev.trackerRects.assign(count, {});
  }
}

void MakeWorkAreas(DriverPdev& pdev) {
  constexpr std::size_t kTotal = 2 * kPatternAreaBytes + kWorkAreaBytes + kOutputBlockBytes;
  WorkAreas& w = pdev.work;
  w.block = std::make_unique<std::uint8_t[]>(kTotal);  // zero-filled
  const std::span<std::uint8_t> all(w.block.get(), kTotal);
  w.patternA = all.subspan(0, kPatternAreaBytes);
  w.patternB = all.subspan(kPatternAreaBytes, kPatternAreaBytes);
  w.workArea = all.subspan(2 * kPatternAreaBytes, kWorkAreaBytes);
  // The output buffer starts kOutputBlockSpare bytes into the output block and is
  // derived.outputBufferSize long.
  w.outputData = all.subspan(2 * kPatternAreaBytes + kWorkAreaBytes + kOutputBlockSpare, pdev.derived.outputBufferSize);
  // Both tables come from table A.
  BuildPatternTable(pdev.halftone.tableA, w.patternA);
  BuildPatternTable(pdev.halftone.tableA, w.patternB);
  // The output buffer now writes into this block, so DestroySurface flushes and detaches it before
  // the block is freed.
  pdev.output.Attach(w.outputData);
}

void MakeScratchBuffers(DriverPdev& pdev) {
  for (std::size_t i = 0; i < kScratchBufferCount; ++i) {
    if (pdev.derived.scratchSizes[i] != 0) pdev.scratch[i].assign(pdev.derived.scratchSizes[i], 0);
  }
}

bool MakeBitmap(DriverPdev& pdev) {
  if (!ColourKindHasSurface(pdev.derived.colourKind) || pdev.band.width <= 0 || pdev.band.height <= 0) return false;
  // Slices are stacked vertically: a band 1000 rows high gives a 5000-row bitmap, each slice
  // starting stride x 1000 bytes after the one before.
  const SIZEL size{pdev.band.width, static_cast<LONG>(kSliceCount) * pdev.band.height};
  const HBITMAP bitmap = EngCreateBitmap(size, pdev.band.stride, BMF_24BPP, BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) return false;
  pdev.surface = ToSurface(bitmap);
  return true;
}

}  // namespace

bool CreateSurface(DriverPdev& pdev) {
  pdev.band = LayoutBand(pdev.geometry);
  try {
    if (!MakeBitmap(pdev)) return false;
    MakeTrackerLists(pdev);
    if (!EngAssociateSurface(pdev.surface, pdev.engineDevice, kSurfaceHooks)) {
      DestroySurface(pdev);
      return false;
    }
    // One band and no banding layout: GDI draws each page in one pass.
    pdev.bandingFlag = 0;
    MakeWorkAreas(pdev);
    MakeScratchBuffers(pdev);
    // Locked last, so HasSurface is true only once every buffer exists.
    pdev.surfaceObject = EngLockSurface(pdev.surface);
    if (pdev.surfaceObject == nullptr) {
      DestroySurface(pdev);
      return false;
    }
  } catch (const std::bad_alloc&) {
    DestroySurface(pdev);
    return false;
  }
  return true;
}

void DestroySurface(DriverPdev& pdev) {
  // Flushed before detaching, so bytes still buffered in the work block are written out before the
  // block is freed.
  pdev.output.Flush();  // nothing of the stream is lost with the buffer
  pdev.output.Attach({});
  if (pdev.surfaceObject != nullptr) EngUnlockSurface(pdev.surfaceObject);
  pdev.surfaceObject = nullptr;
  if (pdev.surface != nullptr) EngDeleteSurface(pdev.surface);
  pdev.surface = nullptr;
  pdev.trackerRows = {};
  pdev.trackerRects = {};
  pdev.work = {};
  for (auto& buffer : pdev.scratch) buffer = {};
}

bool HasSurface(const DriverPdev& pdev) { return pdev.surfaceObject != nullptr; }

std::span<std::uint8_t> SliceBytes(DriverPdev& pdev, Slice slice) {
  if (!HasSurface(pdev)) return {};
  // Slice n begins n x stride x height bytes from pvScan0, which is the top row of a top-down
  // bitmap.
  const std::size_t sliceBytes = static_cast<std::size_t>(pdev.band.stride) * static_cast<std::size_t>(pdev.band.height);
  auto* top = static_cast<std::uint8_t*>(pdev.surfaceObject->pvScan0);
  return {top + static_cast<std::size_t>(slice) * sliceBytes, sliceBytes};
}

void PaintSlicesWhite(DriverPdev& pdev) {
  if (!HasSurface(pdev)) return;
  auto* bits = static_cast<std::uint8_t*>(pdev.surfaceObject->pvBits);
  // Fills all cjBits bytes, so every slice at once.
  std::fill_n(bits, pdev.surfaceObject->cjBits, kWhite);
}

void ClearSlice(DriverPdev& pdev, Slice slice) {
  const auto bytes = SliceBytes(pdev, slice);
  std::fill(bytes.begin(), bytes.end(), kWhite);
}

void ClearTrackerLists(DriverPdev& pdev) {
  std::fill(pdev.trackerRows.begin(), pdev.trackerRows.end(), TrackerRowEntry{});
  std::fill(pdev.trackerRects.begin(), pdev.trackerRects.end(), TrackerRectEntry{});
}

}  // namespace zk::graphics
