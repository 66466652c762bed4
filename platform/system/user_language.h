// The language of the user interface, from the locale the user's
// environment names, as a real system takes it from the user's settings.
#pragma once

namespace zk::system {

enum class Language { kEnglish, kJapanese, kChinese };

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
// decides: Japanese for "ja...", Chinese for "zh...", English for any
// other locale or none.
Language UserLanguage();

}  // namespace zk::system
