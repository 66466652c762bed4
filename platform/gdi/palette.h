// Engine palettes: how a surface's pixel index maps to a colour.
#pragma once

#include "platform/gdi/objects.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zk::gdi::detail {

struct Rgb {
  BYTE r;
  BYTE g;
  BYTE b;
};

// A bit-field channel: its mask with the mask's shift and width, taken once
// when the palette is made.
struct ChannelField {
  ULONG mask = 0;
  int shift = 0;
  int width = 0;
};

class Palette {
 public:
  // Empty for an unknown mode, an indexed palette without colours or a
  // bit-field palette with an empty mask.
  static std::optional<Palette> Make(ULONG mode, std::span<const ULONG> colors, FLONG red,
                                     FLONG green, FLONG blue);

  ULONG Mode() const { return mode_; }
  Rgb ToRgb(ULONG index) const;
  // The index of the colour; for an indexed palette the nearest entry.
  ULONG FromRgb(Rgb rgb) const;
  // Indexed: the colours (0x00BBGGRR); otherwise the red, green and blue masks.
  std::span<const ULONG> Describe() const { return describe_; }
  // Red, green and blue of a palette that is not indexed.
  const std::array<ChannelField, 3>& Fields() const { return fields_; }

 private:
  ULONG mode_ = 0;
  std::array<ChannelField, 3> fields_{};
  std::vector<ULONG> describe_;
};

HPALETTE AddPalette(Palette palette);
std::shared_ptr<Palette> FindPalette(HPALETTE hpal);
bool RemovePalette(HPALETTE hpal);

}  // namespace zk::gdi::detail
