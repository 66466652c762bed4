/*
 * Picks the interface language from the locale environment variables, checked in their POSIX order
 * of priority.
 */
#include "platform/system/user_language.h"

#include <cstdlib>
#include <string_view>

namespace zk::system {

Language UserLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so the next variable decides.
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    if (locale.starts_with("ja")) return Language::kJapanese;
    if (locale.starts_with("zh")) return Language::kChinese;
    return Language::kEnglish;
  }
  return Language::kEnglish;
}

}  // namespace zk::system
