/*
 * Splits the support library's multi-strings into views that point into the caller's storage, so
 * that storage must outlive the result; one form stops at the buffer's end and the other only at
 * the empty name.
 */
#include "setup/wizard/multi_string.h"

#include <algorithm>

namespace zk::setup {

std::vector<std::u16string_view> MultiStringNames(std::u16string_view buffer) {
  std::vector<std::u16string_view> names;
  while (!buffer.empty() && buffer.front() != u'\0') {
    // find gives npos when no NUL follows, and min turns that into the buffer's size, so a last
    // name with no terminator is still kept.
    const std::size_t end = std::min(buffer.find(u'\0'), buffer.size());
    names.push_back(buffer.substr(0, end));
    // min keeps remove_prefix within the buffer when that last name had no NUL after it.
    buffer.remove_prefix(std::min(end + 1, buffer.size()));
  }
  return names;
}

std::vector<std::u16string_view> MultiStringNames(const char16_t* list) {
  std::vector<std::u16string_view> names;
  // Each step moves past the name just added plus its NUL, using the length of names.back().
  for (const char16_t* at = list; at != nullptr && *at != u'\0'; at += names.back().size() + 1) names.emplace_back(at);
  return names;
}

}  // namespace zk::setup
