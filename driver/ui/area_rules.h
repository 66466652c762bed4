// The printing-area dialog's checks: a new row's place on the card, the
// SP-Ink2 energies, and which list buttons are on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "driver/settings/devmode_layout.h"

namespace zk::ui {

// A refused input: the message (string-table id) and the control that takes
// the focus.
struct Refusal {
  int message;
  int focus;
  friend constexpr bool operator==(const Refusal&, const Refusal&) = default;
};

// Area dialog controls.
inline constexpr int kAreaX = 4109;
inline constexpr int kAreaY = 4110;
inline constexpr int kAreaWidth = 4111;
inline constexpr int kAreaHeight = 4112;
inline constexpr int kEnergy1 = 4126;
inline constexpr int kEnergy2 = 4127;
inline constexpr int kEnergy3 = 4128;

// Ink values of an area row.
inline constexpr std::int32_t kSpInk = 1;
inline constexpr std::int32_t kYmckInk = 2;

// The card's length and width in hundredths of a millimetre, from the card
// table row of `cardId`; an id outside the table takes the table's first
// card, the only one there is.
struct CardHundredths {
  std::int64_t length;
  std::int64_t width;
};
CardHundredths CardBounds(std::int64_t cardId);

// A row to add, in hundredths: nullopt when it fits the card, else the
// first check that fails, in the dialog's order (531..536).
std::optional<Refusal> CheckAreaRow(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                                    const CardHundredths& card);

// The energy edits' texts, read as their leading integers: each 1..255 and
// E1 >= E2 >= E3, else 437 with the focus on the first one out of range, or
// on E1 when only the order fails.
std::optional<Refusal> CheckEnergies(std::u16string_view e1, std::u16string_view e2, std::u16string_view e3);

struct ListButtons {
  bool add;
  bool remove;
  bool removeAll;
  friend constexpr bool operator==(const ListButtons&, const ListButtons&) = default;
};

struct AreaListRow {
  std::int32_t ink;
  std::int32_t side;
};

// Add, Delete and Delete All after a change, for the ink and side selected
// for the next row and the record's per-side SP-Ink2 limit.
ListButtons AreaButtons(std::span<const AreaListRow> rows, std::int32_t selectedInk, std::int32_t selectedSide,
                        std::uint8_t spInkLimit);

}  // namespace zk::ui
