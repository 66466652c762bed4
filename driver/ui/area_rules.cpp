/*
 * Holds the printing-area dialog's pure checks, which work on numbers and texts and never touch
 * controls. CardBounds turns a card-table row into hundredths of a millimetre. CheckAreaRow tests
 * a typed row against those bounds on Add. CheckEnergies tests the three energy texts on OK.
 * AreaButtons decides which list buttons are on after each list or combo change.
 */
#include "driver/ui/area_rules.h"

#include "driver/settings/model_tables.h"
#include "platform/text/leading_integer.h"

#include <algorithm>
#include <array>

namespace zk::ui {
namespace {

constexpr std::int64_t kMinExtent = 10;  // 0.10 mm
constexpr std::int32_t kMinEnergy = 1;
constexpr std::int32_t kMaxEnergy = 255;

}  // namespace

CardHundredths CardBounds(std::int64_t cardId) {
  const auto& cards = settings::Model().cards;
  const int row = settings::FindCardIndex(cardId);
  // An id not found in the table falls back to row 0.
  const settings::CardEntry& card = cards[row >= 0 ? static_cast<std::size_t>(row) : 0];
  // Table values times 10 give hundredths, so a length of 500 becomes 5000, that is 50.00 mm.
  return {static_cast<std::int64_t>(card.length) * 10, static_cast<std::int64_t>(card.width) * 10};
}

std::optional<Refusal> CheckAreaRow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                                    const CardHundredths& card) {
  const std::int64_t l = card.length;
  const std::int64_t s = card.width;
  // x may reach l - 10, so at least 0.10 mm remains to its right. On a card of 8560, x 8550 passes
  // and 8551 is refused with 531.
  if (x < 0 || x > l - kMinExtent) return Refusal{531, kAreaX};
  if (y < 0 || y > s - kMinExtent) return Refusal{532, kAreaY};
  if (width < kMinExtent || width > l) return Refusal{533, kAreaWidth};
  if (height < kMinExtent || height > s) return Refusal{534, kAreaHeight};
  // This test runs only after each extent passes on its own. For example, x 5000 plus width 4000
  // is 9000, which exceeds 8560 and gives 535.
  if (x + width > l) return Refusal{535, kAreaX};
  if (y + height > s) return Refusal{536, kAreaY};
  return std::nullopt;
}

std::optional<Refusal> CheckEnergies(std::u16string_view e1, std::u16string_view e2, std::u16string_view e3) {
  constexpr int kMessage = 437;
  // Text with no leading integer counts as 0 and so fails the range check.
  const std::array<std::int32_t, 3> energy = {text::LeadingInt32(e1).value_or(0), text::LeadingInt32(e2).value_or(0),
                                              text::LeadingInt32(e3).value_or(0)};
  constexpr std::array<int, 3> edits = {kEnergy1, kEnergy2, kEnergy3};
  for (std::size_t i = 0; i < energy.size(); ++i) {
    if (energy[i] < kMinEnergy || energy[i] > kMaxEnergy) return Refusal{kMessage, edits[i]};
  }
  // The order is tested only when all three values are in range. E1 200, E2 210, E3 100 fails here
  // with the focus on E1.
  if (energy[0] < energy[1] || energy[0] < energy[2] || energy[1] < energy[2]) return Refusal{kMessage, kEnergy1};
  return std::nullopt;
}

ListButtons AreaButtons(std::span<const AreaListRow> rows, std::int32_t selectedInk, std::int32_t selectedSide,
                        std::uint8_t spInkLimit) {
  // With no rows, only Add is on.
  if (rows.empty()) return {true, false, false};
  // A full list turns Add off, whatever ink is selected.
  if (rows.size() >= settings::kPrintAreaRects) return {false, true, true};
  bool add = true;
  if (selectedInk == kSpInk) {
    const auto onSide = std::count_if(rows.begin(), rows.end(), [&](const AreaListRow& row) {
      return row.ink == kSpInk && row.side == selectedSide;
    });
    // Counts SP-Ink2 rows on the selected side. With a limit of 2 and two such rows, Add is off. A
    // limit of 0 always blocks SP-Ink2 rows, while other inks stay addable.
    add = onSide < spInkLimit;
  }
  return {add, true, true};
}

}  // namespace zk::ui
