/*
 * Implements engine palettes, which map pixel indices to colours and back. Make checks the mode
 * and masks and works out each channel's shift and width once. ToRgb and FromRgb then use those
 * fields, or the colour list for indexed palettes. Palettes live as shared pointers in one
 * process-wide handle table. CreatePalette and DeletePalette wrap that table and report failures
 * through the last error.
 */
#include "platform/gdi/palette.h"

#include "platform/gdi/detail.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/routines.h"
#include "platform/win32/last_error.h"

#include <bit>
#include <limits>

namespace zk::gdi::detail {
namespace {

HandleTable<Palette>& Palettes() {
  // A function-local static, so every palette handle in the process comes from this one table.
  static HandleTable<Palette> table;
  return table;
}

ChannelField FieldOf(ULONG mask) {
  // For example, mask 0x07E0 gives shift 5 and width 6.
  return {mask, std::countr_zero(mask), std::popcount(mask)};
}

BYTE Extract(ULONG index, const ChannelField& f) {
  const ULONG v = (index & f.mask) >> f.shift;
  if (f.width >= 8) return static_cast<BYTE>(v >> (f.width - 8));
  // Narrow fields are scaled to 0..255 with rounding. For example, at width 5, 31 becomes
  // (31·255+15)/31 = 255 and 16 becomes 132. Fields 8 bits or wider keep only their top 8 bits.
  return static_cast<BYTE>((v * 255u + ((1u << f.width) - 1u) / 2u) / ((1u << f.width) - 1u));
}

ULONG Insert(BYTE c, const ChannelField& f) {
  const ULONG v = f.width >= 8 ? (static_cast<ULONG>(c) << (f.width - 8))
                               : (c * ((1u << f.width) - 1u) + 127u) / 255u;
  return (v << f.shift) & f.mask;
}

bool Contiguous(ULONG mask) {
  // After the trailing zeros are shifted out, contiguous ones plus 1 give a power of two. For
  // example, 0xF0 becomes 0xF, and 0x10 has one bit set; 0xB0 becomes 0xB, and 0xC does not.
  return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1u);
}

}  // namespace

std::optional<Palette> Palette::Make(ULONG mode, std::span<const ULONG> colors, FLONG red,
                                     FLONG green, FLONG blue) {
  Palette p;
  p.mode_ = mode;
  switch (mode) {
    case PAL_INDEXED:
      // Indexed palettes keep the colour list, and their channel fields stay zero.
      if (colors.empty()) return std::nullopt;
      p.describe_.assign(colors.begin(), colors.end());
      return p;
    case PAL_BITFIELDS:
      if (!Contiguous(red) || !Contiguous(green) || !Contiguous(blue)) return std::nullopt;
      break;
    // Fixed layouts overwrite whatever masks the caller passed.
    case PAL_RGB: red = 0x0000FFu, green = 0x00FF00u, blue = 0xFF0000u; break;
    case PAL_BGR: red = 0xFF0000u, green = 0x00FF00u, blue = 0x0000FFu; break;
    default: return std::nullopt;
  }
  p.fields_ = {FieldOf(red), FieldOf(green), FieldOf(blue)};
  p.describe_ = {red, green, blue};
  return p;
}

Rgb Palette::ToRgb(ULONG index) const {
  if (mode_ == PAL_INDEXED) {
    // An index past the list reads as black.
    const ULONG c = index < describe_.size() ? describe_[index] : 0;
    return {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)};
  }
  return {Extract(index, fields_[0]), Extract(index, fields_[1]), Extract(index, fields_[2])};
}

ULONG Palette::FromRgb(Rgb rgb) const {
  if (mode_ != PAL_INDEXED) {
    return Insert(rgb.r, fields_[0]) | Insert(rgb.g, fields_[1]) | Insert(rgb.b, fields_[2]);
  }
  ULONG best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  // This is a linear search by squared RGB distance; on a tie the lowest index wins.
  for (ULONG i = 0; i < describe_.size(); ++i) {
    const Rgb c = ToRgb(i);
    const long dr = c.r - rgb.r;
    const long dg = c.g - rgb.g;
    const long db = c.b - rgb.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

HPALETTE AddPalette(Palette palette) {
  return HandleOf<HPALETTE>(Palettes().Add(std::make_shared<Palette>(std::move(palette))));
}

std::shared_ptr<Palette> FindPalette(HPALETTE hpal) { return Palettes().Find(TokenOf(hpal)); }

bool RemovePalette(HPALETTE hpal) { return Palettes().Remove(TokenOf(hpal)) != nullptr; }

HPALETTE CreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                       FLONG flBlue) {
  try {
    // Checked before the span is built, so a null pointer is never wrapped.
    if (iMode == PAL_INDEXED && (cColors == 0 || pulColors == nullptr)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const std::span<const ULONG> colors =
        iMode == PAL_INDEXED ? std::span<const ULONG>(pulColors, cColors) : std::span<const ULONG>();
    auto palette = Palette::Make(iMode, colors, flRed, flGreen, flBlue);
    if (!palette) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return AddPalette(std::move(*palette));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL DeletePalette(HPALETTE hpal) {
  // An unknown handle, or one already deleted, fails with ERROR_INVALID_HANDLE.
  return RemovePalette(hpal) ? TRUE : FailWith(ERROR_INVALID_HANDLE);
}

}  // namespace zk::gdi::detail
