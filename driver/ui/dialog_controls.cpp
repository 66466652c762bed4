/*
 * Wraps the dialog-item messages the pages use in calls keyed by dialog and control id, and
 * converts between the controls' UTF-16 text and numbers. Reads go through a fixed buffer of
 * kTextChars, so text comes back bounded. GetItemInt parses that text with ParseInt, and
 * SetItemInt formats through FormatText, so numbers and text share one path. FillCombo and
 * ChooseExistingFile fill combo rows and edit text from option lists and the open-file dialog.
 */
#include "driver/ui/dialog_controls.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "driver/settings/devmode_layout.h"
#include "driver/ui/string_table.h"
#include "platform/text/fixed_field.h"
#include "platform/text/utf.h"
#include "platform/windows/common_dialogs.h"

namespace zk::ui {

LONG ParseInt(std::optional<std::u16string_view> text) {
  if (!text) return 0;
  std::size_t at = 0;
  while (at < text->size() && ((*text)[at] == u' ' || (*text)[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text->size() && ((*text)[at] == u'+' || (*text)[at] == u'-')) {
    negative = (*text)[at] == u'-';
    ++at;
  }
  // 64 bits with saturation: "99999999999" must stay out of every range.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<LONG>::max()) + 1;
  std::int64_t value = 0;
  for (; at < text->size() && (*text)[at] >= u'0' && (*text)[at] <= u'9'; ++at) {
    value = value * 10 + ((*text)[at] - u'0');
    // Clamping on every digit keeps value * 10 far inside 64 bits however many digits follow.
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<LONG>(-value);
  return static_cast<LONG>(std::min<std::int64_t>(value, std::numeric_limits<LONG>::max()));
}

std::u16string FormatText(const char* format, ...) {
  // vsnprintf truncates to this buffer and always terminates it; the widened result is then cut to
  // kTextChars - 1 characters, the same bound GetItemText reads.
  char buffer[kTextChars * 4];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return text::Widen(buffer).substr(0, kTextChars - 1);
}

bool IsChecked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND dialog, int id, bool checked) {
  SendDlgItemMessageW(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SetItemText(HWND dialog, int id, std::u16string_view text) {
  // A string_view need not be null-terminated, so it is copied into a string whose c_str() the
  // call can read.
  const std::u16string kept(text);
  SetDlgItemTextW(dialog, id, kept.c_str());
}

std::u16string GetItemText(HWND dialog, int id) {
  WCHAR buffer[kTextChars] = {};
  // The return value counts the characters copied without the terminator, so longer control text
  // comes back cut to kTextChars - 1.
  const UINT length = GetDlgItemTextW(dialog, id, buffer, static_cast<int>(kTextChars));
  return std::u16string(buffer, length);
}

LONG GetItemInt(HWND dialog, int id) { return ParseInt(GetItemText(dialog, id)); }

void SetItemInt(HWND dialog, int id, LONG value) { SetItemText(dialog, id, FormatText("%ld", static_cast<long>(value))); }

// CB_ERR (-1) when the combo box has no selection.
int GetComboSel(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

void SetComboSel(HWND dialog, int id, int index) {
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int GetTrackbarPos(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0)); }

void SetTrackbarPos(HWND dialog, int id, int position) {
  // TRUE makes the trackbar redraw at the new position.
  SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}

void FillCombo(HWND dialog, int id, std::span<const settings::OptionListEntry> list) {
  SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
  for (const auto& row : list) {
    // Each name is cut to kOptionListNameChars - 1 characters before it is added.
    const std::u16string name(row.name.substr(0, settings::kOptionListNameChars - 1));
    SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

void EnableItem(HWND dialog, int id, bool enable) {
  // An id with no control in this dialog is skipped.
  if (HWND item = GetDlgItem(dialog, id); item != nullptr) EnableWindow(item, enable ? TRUE : FALSE);
}

bool IsItemEnabled(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr && IsWindowEnabled(item);
}

void ChooseExistingFile(HWND dialog, int id, const WCHAR* filter) {
  std::array<WCHAR, settings::kPathChars> path{};
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = dialog;
  request.lpstrFilter = filter;
  request.lpstrFile = path.data();
  request.nMaxFile = static_cast<DWORD>(path.size());
  request.Flags = OFN_FILEMUSTEXIST;
  // The edit is written only when the dialog returns success; Cancel or failure leaves its text as
  // it was.
  if (GetOpenFileNameW(&request)) SetItemText(dialog, id, text::FieldText(path));
}

}  // namespace zk::ui
