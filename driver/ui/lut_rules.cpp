/*
 * Holds the look-up-table dialog's rules, with no window access: the name cut and the add check,
 * moving the single checked row, and the button states and starting row count from the saved
 * record. The dialog passes them the list's state and writes back what they return or change.
 */
#include "driver/ui/lut_rules.h"

#include "platform/text/fixed_field.h"

#include <algorithm>

namespace zk::ui {

std::u16string_view LutNameRead(std::u16string_view typed) {
  return typed.substr(0, settings::kLutNameChars - 1);
}

std::optional<Refusal> CheckLutAdd(std::u16string_view name, std::u16string_view path,
                                   std::span<const std::u16string> listed) {
  const std::u16string_view read = LutNameRead(name);
  // The name is checked before the path, so a text that fails both reports 441 at the name edit.
  if (read.empty() || std::find(listed.begin(), listed.end(), read) != listed.end()) {
    return Refusal{441, kLutNameEdit};
  }
  if (path.empty()) return Refusal{442, kLutSelectButton};
  return std::nullopt;
}

std::int32_t LutSelectionAfterChange(std::int32_t selection, std::vector<bool>& checked) {
  for (std::size_t row = 0; row < checked.size(); ++row) {
    // The first checked row other than the selection wins. For example, with selection 1 and rows
    // 1 and 3 checked, row 1 is cleared in `checked` and 3 is returned.
    if (!checked[row] || static_cast<std::int32_t>(row) == selection) continue;
    if (selection >= 0 && static_cast<std::size_t>(selection) < checked.size()) checked[selection] = false;
    return static_cast<std::int32_t>(row);
  }
  // No new check: the selection stays if its box is still checked, otherwise -1 because the user
  // cleared it.
  if (selection >= 0 && static_cast<std::size_t>(selection) < checked.size() && checked[selection]) return selection;
  return -1;
}

std::int32_t LutSelectionAfterDelete(const std::vector<bool>& checkedLeft) {
  const auto first = std::find(checkedLeft.begin(), checkedLeft.end(), true);
  return first == checkedLeft.end() ? -1 : static_cast<std::int32_t>(first - checkedLeft.begin());
}

ListButtons LutButtons(std::size_t rows) { return {rows < settings::kLutEntries, rows > 0, rows > 0}; }

std::size_t LutRowsShown(const settings::LutSettings& lut) {
  std::size_t rows = 0;
  while (rows < settings::kLutEntries && !text::FieldText(lut.lutNames[rows]).empty() &&
         !text::FieldText(lut.lutPaths[rows]).empty()) {
    ++rows;
  }
  return rows;
}

}  // namespace zk::ui
