// The small control operations every page and dialog of the module uses,
// each on a dialog window and a control id.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/settings/option_lists.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialogs.h"

namespace zk::ui {

// Leading blanks, one optional sign, then decimal digits up to the first
// other character; no digits (or no text) give 0. The value saturates at the
// LONG range, so an over-long number never wraps into a range check.
LONG ParseInt(std::optional<std::u16string_view> text);

std::u16string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool IsChecked(HWND dialog, int id);
void SetChecked(HWND dialog, int id, bool checked);
void SetItemText(HWND dialog, int id, std::u16string_view text);
// At most 259 characters of the control's text.
std::u16string GetItemText(HWND dialog, int id);
LONG GetItemInt(HWND dialog, int id);
void SetItemInt(HWND dialog, int id, LONG value);
int GetComboSel(HWND dialog, int id);
void SetComboSel(HWND dialog, int id, int index);
int GetTrackbarPos(HWND dialog, int id);
void SetTrackbarPos(HWND dialog, int id, int position);

// A combo box holding the names of an option list, in list order.
void FillCombo(HWND dialog, int id, std::span<const settings::OptionListEntry> list);
// The id of the row of `list` the combo box has selected; `fallback` with
// no selection (or one past the list).
template <typename T>
T ComboId(HWND dialog, int id, std::span<const settings::OptionListEntry> list, T fallback) {
  DWORD chosen = 0;
  return settings::IdAt(list, GetComboSel(dialog, id), chosen) ? static_cast<T>(chosen) : fallback;
}

// The platform's open-file dialog over an existing file of `filter` (pairs
// of name and pattern, ending in an empty name); the full path chosen goes
// into edit `id`, which Cancel leaves as it was.
void ChooseExistingFile(HWND dialog, int id, const WCHAR* filter);

void EnableItem(HWND dialog, int id, bool enable);
bool IsItemEnabled(HWND dialog, int id);

}  // namespace zk::ui
