/*
 * Reads window, control and list-box texts into owned strings, asking for the length first, and
 * trims white space from both ends of a text.
 */
#include "setup/wizard/page_texts.h"

namespace zk::setup {

std::u16string WindowText(HWND window) {
  // The extra slot holds the NUL that GetWindowTextW writes; the resize then keeps only the
  // characters it reports copying.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::u16string ItemText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // A missing control reads as empty text instead of querying a null window.
  return control == nullptr ? std::u16string() : WindowText(control);
}

std::u16string_view TrimSpace(std::u16string_view text) {
  constexpr std::u16string_view kSpace = u" \t\r\n\v\f\u3000";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::u16string_view::npos) return {};
  // For u"  COM1 ", first is 2 and the last non-space is at 5, so substr(2, 4) gives "COM1";
  // all-space text returned empty above.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::u16string ListText(HWND list, int index) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // An index outside the list gives LB_ERR and an empty string.
  if (length == LB_ERR) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // The buffer shrinks to the reported length, dropping the NUL slot.
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace zk::setup
