/*
 * Adapts bitmaps, masks and brushes into the per-row readers the raster core calls. It also
 * detects when a source and a destination overlap in memory, so the source can be read from a
 * private copy. Each reader is a lambda that captures its view and offsets, and it is called once
 * per destination row span.
 */
#include "platform/gdi/operands.h"

#include "platform/gdi/xlate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zk::gdi::detail {

std::optional<ULONG> SolidColor(const BRUSHOBJ* brush) {
  if (brush == nullptr || brush->iSolidColor == BRUSHOBJ_NOT_SOLID) return std::nullopt;
  return brush->iSolidColor;
}

SourceRows ShiftedSource(const BitmapView& source, LONG dx, LONG dy, const XLATEOBJ* xlate) {
  // The lambda copies the view, not the pixels, so the bitmap's bits must outlive the reader.
  return [source, dx, dy, xlate](LONG y, LONG x, std::span<ULONG> out) {
    source.ReadRow(x + dx, y + dy, out);
    Translate(xlate, out);
  };
}

SelectRows ShiftedMask(const BitmapView& mask, LONG dx, LONG dy) {
  return [mask, dx, dy](LONG y, LONG x, std::span<BYTE> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      // The mask is read one pixel at a time through Get, so any mask format works.
      out[i] = mask.Get(x + dx + static_cast<LONG>(i), y + dy) != 0 ? kFore : kBack;
    }
  };
}

RowSnapshot::RowSnapshot(const BitmapView& from, LONG top, LONG bottom) : top_(top) {
  // The stride is the absolute delta, so rows are stored in y order. The snapshot's view is
  // therefore top-down with a positive delta, even when the source is bottom-up.
  const std::size_t stride = static_cast<std::size_t>(std::abs(from.delta));
  bytes_.resize(stride * static_cast<std::size_t>(bottom - top));
  for (LONG y = top; y < bottom; ++y) {
    std::memcpy(bytes_.data() + stride * static_cast<std::size_t>(y - top), from.Row(y), stride);
  }
  view_ = BitmapView{bytes_.data(), static_cast<LONG>(stride), from.width, bottom - top,
                     from.format};
}

bool SameBits(const BitmapView& a, const BitmapView& b) {
  const auto span = [](const BitmapView& v) {
    // The lowest address is scan0 for top-down bitmaps and the last row for bottom-up ones. The
    // two half-open byte ranges overlap exactly when each starts before the other ends.
    const BYTE* first = v.delta >= 0 ? v.scan0 : v.Row(v.height - 1);
    const std::size_t size = static_cast<std::size_t>(std::abs(v.delta)) *
                             static_cast<std::size_t>(v.height);
    return std::pair{reinterpret_cast<std::uintptr_t>(first),
                     reinterpret_cast<std::uintptr_t>(first) + size};
  };
  const auto [a0, a1] = span(a);
  const auto [b0, b1] = span(b);
  return a0 < b1 && b0 < a1;
}

BitmapView Detached(const BitmapView& source, const BitmapView& destination,
                    std::optional<RowSnapshot>& copy) {
  if (!SameBits(source, destination)) return source;
  // The whole source is copied, not only the rows the call touches.
  copy.emplace(source, 0, source.height);
  return copy->view();
}

}  // namespace zk::gdi::detail
