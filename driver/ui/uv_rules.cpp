/*
 * Turns each side's UV mode byte into its Extraction, Text and File choices and back, checks text
 * colours and a new overlay row, and formats a colour as its channel bytes. A refusal carries a
 * message id and the control to focus, which the dialog passes to KeepPage. Units of coordinates
 * are hundredths of a millimetre.
 */
#include "driver/ui/uv_rules.h"

#include "driver/settings/devmode_layout.h"

#include <algorithm>
#include <string>

namespace zk::ui {
namespace {

// Extraction bytes are 16 plus the Text bit (1) and the File bit (2). So 17 means text, 18 means
// file and 19 means both.
constexpr std::uint8_t kUvExtraction = 16;
constexpr std::uint8_t kTextBit = 1;
constexpr std::uint8_t kFileBit = 2;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::int64_t kMinMargin = 10;  // 0.10 mm

std::u16string Decimal(unsigned value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

// Any unknown byte decodes as extraction with neither bit, including 16. So EncodeUvMode of that
// choice gives 16 again.
UvChoice DecodeUvMode(std::uint8_t mode) {
  switch (mode) {
    case 17: return {true, true, false};
    case 18: return {true, false, true};
    case 19: return {true, true, true};
    case kUvPageSplit: return {false, false, false};
    default: return {true, false, false};
  }
}

std::uint8_t EncodeUvMode(const UvChoice& choice) {
  if (!choice.extraction) return kUvPageSplit;
  return static_cast<std::uint8_t>(kUvExtraction + (choice.text ? kTextBit : 0) + (choice.file ? kFileBit : 0));
}

// Black and white are refused only while Text is checked.
bool TextColourRefused(bool textChecked, std::uint32_t colour) {
  return textChecked && (colour == kBlack || colour == kWhite);
}

// The front is checked first, so when both sides fail, only the front is reported.
std::optional<Refusal> CheckTextColours(bool frontText, std::uint32_t frontColour, bool backText,
                                        std::uint32_t backColour) {
  constexpr int kMessage = 666;
  if (TextColourRefused(frontText, frontColour)) return Refusal{kMessage, kFrontTextColourButton};
  if (TextColourRefused(backText, backColour)) return Refusal{kMessage, kBackTextColourButton};
  return std::nullopt;
}

std::optional<Refusal> CheckOverlayAdd(std::u16string_view name, std::u16string_view path, std::int64_t x,
                                       std::int64_t y, std::span<const std::u16string> listed,
                                       const CardHundredths& card) {
  const std::u16string_view read = name.substr(0, settings::kOverlayNameChars - 1);
  // Names compare exactly, letter case included.
  if (read.empty() || std::find(listed.begin(), listed.end(), read) != listed.end()) {
    return Refusal{667, kOverlayNameEdit};
  }
  if (path.empty()) return Refusal{668, kOverlaySelectButton};
  // Both coordinates are bounded by the card's length, as the dialog does.
  const std::int64_t bound = card.length - kMinMargin;
  // For a card length of 5400, coordinates from 0 to 5390 pass.
  if (x < 0 || x > bound) return Refusal{669, kOverlayX};
  if (y < 0 || y > bound) return Refusal{669, kOverlayY};
  return std::nullopt;
}

// The low byte is red, then green, then blue. For example, 0x00FF8000 gives "R:0 G:128 B:255".
std::u16string ColourText(std::uint32_t colour) {
  return u"R:" + Decimal(colour & 0xFF) + u" G:" + Decimal((colour >> 8) & 0xFF) + u" B:" +
         Decimal((colour >> 16) & 0xFF);
}

}  // namespace zk::ui
