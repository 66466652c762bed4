#include "platform/sysroot/library_naming.h"
#include "platform/sysroot/path_mapping.h"
#include "platform/sysroot/sysroot.h"
#include "platform/sysroot/windows_name.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace zk::sysroot {

namespace {

namespace fs = std::filesystem;

// Links followed in a chain before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

struct ParsedPath {
  char drive = 0;  // lowercase
  std::vector<std::u16string_view> components;  // "." and ".." resolved
};

std::optional<ParsedPath> Parse(std::u16string_view path) {
  // "X:\" at least: UNC and device paths start with a separator, "X:" and
  // "X:name" are relative to a current folder the sysroot does not have.
  if (path.size() < 3 || path[1] != u':' || !IsSeparator(path[2])) {
    return std::nullopt;
  }
  const char16_t letter = path[0];
  const bool lower = letter >= u'a' && letter <= u'z';
  const bool upper = letter >= u'A' && letter <= u'Z';
  if (!lower && !upper) {
    return std::nullopt;
  }
  ParsedPath parsed;
  parsed.drive = static_cast<char>(upper ? letter - u'A' + u'a' : letter);
  std::u16string_view rest = path.substr(3);
  while (!rest.empty()) {
    const auto end = std::find_if(rest.begin(), rest.end(), IsSeparator);
    const std::u16string_view component = rest.substr(0, end - rest.begin());
    rest.remove_prefix(std::min(component.size() + 1, rest.size()));
    if (component.empty() || component == u".") {
      continue;
    }
    if (component == u"..") {
      if (!parsed.components.empty()) {  // C:\.. is C:\, as on Windows
        parsed.components.pop_back();
      }
      continue;
    }
    if (std::any_of(component.begin(), component.end(), detail::IsForbiddenInName)) {
      return std::nullopt;
    }
    parsed.components.push_back(component);
  }
  return parsed;
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
         folder.end();
}

bool IsSymlink(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Where a chain of links ends, with every link above it resolved. A link
// that dangles is followed too: creating a file through it would create its
// target.
std::optional<fs::path> ResolveLink(fs::path link) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    if (error) {
      return std::nullopt;
    }
    fs::path next = target.is_absolute() ? target : link.parent_path() / target;
    next = fs::weakly_canonical(next, error);
    if (error) {
      return std::nullopt;
    }
    if (!IsSymlink(next)) {
      return next;
    }
    link = std::move(next);
  }
  return std::nullopt;
}

// The sysroot folder with its own links resolved, computed only once a
// link is met.
class RealRoot {
 public:
  explicit RealRoot(const fs::path& root) : root_(root) {}

  // False when `path` is a link that leads out of the sysroot.
  bool Contains(const fs::path& path) {
    if (!IsSymlink(path)) {
      return true;
    }
    if (real_.empty()) {
      std::error_code error;
      real_ = fs::canonical(root_, error);
      if (error) {
        return false;
      }
    }
    const auto target = ResolveLink(path);
    return target && IsWithin(*target, real_);
  }

 private:
  const fs::path& root_;
  fs::path real_;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

namespace detail {

std::optional<fs::path> MapWindowsPath(const fs::path& root, std::u16string_view windowsPath) {
  const auto parsed = Parse(windowsPath);
  if (!parsed) {
    return std::nullopt;
  }
  RealRoot realRoot(root);
  fs::path host = root / std::string(1, parsed->drive);
  if (!realRoot.Contains(host)) {
    return std::nullopt;
  }
  bool onDisk = true;  // every component so far exists
  for (std::size_t i = 0; i < parsed->components.size(); ++i) {
    const auto component = parsed->components[i];
    const auto utf8 = text::Utf16ToUtf8(component);
    if (!utf8) {
      return std::nullopt;
    }
    if (onDisk) {
      auto entry = FindEntryNoCase(host, component);
      // A library is the host file the loader loads it from: <NAME>.DLL
      // that is not there under its own name is lib<NAME>.so.
      if (!entry && i + 1 == parsed->components.size()) {
        if (const auto library = LibraryHostFileOf(component); !library.empty()) {
          entry = FindEntryNoCase(host, library);
        }
      }
      if (entry) {
        host /= *entry;
        if (!realRoot.Contains(host)) {
          return std::nullopt;
        }
        continue;
      }
      onDisk = false;
    }
    host /= *utf8;
  }
  return host;
}

}  // namespace detail

std::optional<std::string> FindEntryNoCase(const fs::path& folder, std::u16string_view name,
                                           const std::function<bool(const fs::path&)>& accept) {
  const auto exact = text::Utf16ToUtf8(name);
  struct stat info {};
  if (exact && ::lstat((folder / *exact).c_str(), &info) == 0 && (!accept || accept(folder / *exact))) {
    return exact;
  }
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) {
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") {
      continue;
    }
    const auto wide = text::Utf8ToUtf16(entryName);
    if (!wide || !text::EqualsNoCase(*wide, name)) {
      continue;
    }
    if (best && entryName >= *best) {
      continue;
    }
    if (accept && !accept(folder / entryName)) {
      continue;
    }
    best = std::string(entryName);
  }
  return best;
}

std::optional<fs::path> HostPath(std::u16string_view windowsPath) {
  return detail::MapWindowsPath(Root(), windowsPath);
}

}  // namespace zk::sysroot
