// The UV-ink dialog's rules: the per-side mode, the text colour check, the
// overlay bitmaps' place, and the colour text shown beside each swatch.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/ui/area_rules.h"

namespace zk::ui {

inline constexpr int kFrontTextColourButton = 4508;
inline constexpr int kBackTextColourButton = 4524;
inline constexpr int kOverlayNameEdit = 4537;
inline constexpr int kOverlaySelectButton = 4540;
inline constexpr int kOverlayX = 4544;
inline constexpr int kOverlayY = 4545;

inline constexpr std::uint8_t kUvPageSplit = 64;

struct UvChoice {
  bool extraction;
  bool text;
  bool file;
  friend constexpr bool operator==(const UvChoice&, const UvChoice&) = default;
};

// 17 text, 18 file, 19 both, 64 page split; 16 and any other value is
// extraction with neither.
UvChoice DecodeUvMode(std::uint8_t mode);
std::uint8_t EncodeUvMode(const UvChoice& choice);

// OK's check of one side: a checked "Text" with pure black or white.
bool TextColourRefused(bool textChecked, std::uint32_t colour);
// Both sides in order; the refusal (666) names the side's "..." button.
std::optional<Refusal> CheckTextColours(bool frontText, std::uint32_t frontColour, bool backText,
                                        std::uint32_t backColour);

// An overlay bitmap to add: 667 for an empty or listed name (exact), 668 for
// an empty path, 669 for X and then Y outside 0..card length − 0.10 mm.
std::optional<Refusal> CheckOverlayAdd(std::u16string_view name, std::u16string_view path, std::int64_t x,
                                       std::int64_t y, std::span<const std::u16string> listed,
                                       const CardHundredths& card);

// "R:%d G:%d B:%d" of a 0x00BBGGRR colour.
std::u16string ColourText(std::uint32_t colour);

// The file group is on while either side extracts from files.
constexpr bool FileInformationEnabled(bool frontFile, bool backFile) { return frontFile || backFile; }

}  // namespace zk::ui
