// The user's language for the length of a test: LANG names the locale,
// LC_ALL and LC_MESSAGES are cleared, and all three get their former values
// back at the end. Set before the test's windows are made.
#pragma once

#include <stdlib.h>

#include <array>
#include <optional>
#include <string>

namespace zk::test {

class UserLocale {
 public:
  explicit UserLocale(const char* locale) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (const char* value = ::getenv(kNames[i])) former_[i] = value;
      ::unsetenv(kNames[i]);
    }
    ::setenv("LANG", locale, 1);
  }
  ~UserLocale() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (former_[i]) {
        ::setenv(kNames[i], former_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

 private:
  static constexpr std::array<const char*, 3> kNames{"LC_ALL", "LC_MESSAGES", "LANG"};
  std::array<std::optional<std::string>, 3> former_;
};

}  // namespace zk::test
