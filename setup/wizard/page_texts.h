// Small text helpers of the wizard's pages.
#pragma once

#include "platform/windows/dialogs.h"
#include "setup/wizard/multi_string.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::setup {

// The window's whole text.
std::u16string WindowText(HWND window);
// The control's whole text.
std::u16string ItemText(HWND dialog, int id);
// Text without white space at either end (the ideographic space too).
std::u16string_view TrimSpace(std::u16string_view text);
// A list box item's text.
std::u16string ListText(HWND list, int index);

// A list of the support library (ports, monitors, a port's monitor): asked
// for its size first, then into a buffer of that size.
template <class Enumerate>
std::vector<std::u16string> Enumerated(Enumerate enumerate) {
  std::uint32_t size = 0;
  enumerate(nullptr, &size);
  if (size == 0) return {};
  std::u16string buffer(size, u'\0');
  if (enumerate(buffer.data(), &size) == 0) return {};
  const auto names = MultiStringNames(buffer);
  return {names.begin(), names.end()};
}

}  // namespace zk::setup
