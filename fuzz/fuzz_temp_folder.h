// A fuzz target's own folder in the temporary folder ($TMPDIR, else /tmp),
// removed with what it holds when the object goes. Kept as a function-local
// static, it is complete before anything that uses it is made, so it is
// removed after those are gone and never by a handler that outlives it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zk::fuzz {

class TempFolder {
 public:
  explicit TempFolder(std::string_view name) {
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) temp = "/tmp";
    std::string pattern = (temp / ("zk-" + std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // links in it go, not what they lead to
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zk::fuzz
