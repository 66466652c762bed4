// The look-up-table dialog's rules: adding a row, the one checked row, and
// the selection after a delete.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ui/area_rules.h"

namespace zk::ui {

inline constexpr int kLutNameEdit = 4304;
inline constexpr int kLutSelectButton = 4307;

// The name as the dialog reads it: at most 31 characters.
std::u16string_view LutNameRead(std::u16string_view typed);

// nullopt when the row may be added; 441 for an empty name or one equal
// (exactly, case counts) to a listed one, 442 for an empty path.
std::optional<Refusal> CheckLutAdd(std::u16string_view name, std::u16string_view path,
                                   std::span<const std::u16string> listed);

// After a row changed: the new selection (−1 none) given the previous one
// and the rows' check boxes. A row other than the selection that is checked
// becomes the selection; the previous selection's check box is then cleared
// in `checked`.
std::int32_t LutSelectionAfterChange(std::int32_t selection, std::vector<bool>& checked);

// After a delete: −1, or the first checked row among those left.
std::int32_t LutSelectionAfterDelete(const std::vector<bool>& checkedLeft);

// Add on while fewer than 16 rows; Delete and Delete All while any.
ListButtons LutButtons(std::size_t rows);

// The rows the dialog opens with: the record's entries in order, up to the
// first whose name or path is empty.
std::size_t LutRowsShown(const settings::LutSettings& lut);

}  // namespace zk::ui
