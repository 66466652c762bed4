// Listing a folder by a name pattern.
#include "platform/fileapi/file_paths.h"
#include "platform/fileapi/fileapi.h"
#include "platform/text/case_fold.h"
#include "platform/text/fixed_field.h"
#include "platform/text/utf.h"
#include "platform/win32/last_error.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Found {
  std::u16string name;
  fs::path host;
};

// The object behind a find handle. It holds the matching entries as gathered by FindFirstFileW,
// handed out in order by Next, and is never refreshed, so entries created later do not appear.
class FindList final : public zk::sync::KernelObject {
 public:
  explicit FindList(std::vector<Found> entries) : entries_(std::move(entries)) {}
  const Found* Next() { return next_ < entries_.size() ? &entries_[next_++] : nullptr; }

 private:
  std::vector<Found> entries_;
  std::size_t next_ = 0;
};

// '*' any run, '?' one unit, case ignored.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // Matches greedily and backtracks to the last '*', where starP marks the star and starN how much
  // of the name it has absorbed. Example: *.TXT against a.b.txt first matches the '.' at 1, fails
  // on 'b', and the star then absorbs more until the '.' at 3 lines up with txt.
  std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' ||
                               zk::text::FoldCase(pattern[p]) == zk::text::FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool Describe(const Found& found, WIN32_FIND_DATAW* data) {
  struct stat info {};
  if (::stat(found.host.c_str(), &info) != 0) return false;
  // Zeroing first leaves cAlternateFileName empty and the reserved fields 0.
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = zk::files::detail::IsReadOnly(info) ? FILE_ATTRIBUTE_READONLY : 0;
  if (S_ISDIR(info.st_mode)) {
    data->dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else {
    if (data->dwFileAttributes == 0) data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    // The size is split into two 32-bit halves, and folders keep 0 from the memset. A 5 GiB file
    // gives high 1 and low 0x40000000.
    const auto size = static_cast<ULONGLONG>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
  }
  // stat follows links, so a link is described by its target. A dangling link fails Describe and
  // FillNext skips it.
  data->ftCreationTime = zk::files::detail::FileTimeOf(info.st_ctim);
  data->ftLastAccessTime = zk::files::detail::FileTimeOf(info.st_atim);
  data->ftLastWriteTime = zk::files::detail::FileTimeOf(info.st_mtim);
  zk::text::CopyToField(data->cFileName, found.name);
  return true;
}

// The next entry that can still be described (one deleted meanwhile is skipped).
BOOL FillNext(FindList& list, WIN32_FIND_DATAW* data) {
  while (const Found* found = list.Next()) {
    if (Describe(*found, data)) return TRUE;
  }
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

}  // namespace

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data) {
  if (pattern == nullptr || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view text(pattern);
  const auto slash = text.find_last_of(u"\\/");
  // A pattern with no separator, or ending in one, has no folder or no name part and reports
  // ERROR_FILE_NOT_FOUND.
  if (slash == text.npos || slash + 1 == text.size()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string folder(text.substr(0, slash));
  if (!folder.empty() && folder.back() == u':') folder += u'\\';
  std::u16string_view namePattern = text.substr(slash + 1);
  // Only the exact text "*.*" is rewritten; otherwise the pattern would demand a dot and miss
  // names without one.
  if (namePattern == u"*.*") namePattern = u"*";
  const auto host = zk::files::detail::MapPath(folder.c_str());
  std::error_code error;
  if (!host || !fs::is_directory(*host, error)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<Found> entries;
  for (const char16_t* dots : {u".", u".."}) {
    // "." and ".." are added only when they match, and they always stay ahead of the sorted names.
    if (Matches(namePattern, dots)) entries.push_back({dots, *host / zk::text::Narrow(dots)});
  }
  std::vector<Found> named;
  // An iteration error ends the listing with what was gathered so far. Names that are not valid
  // UTF-8, or that would not fit cFileName with its terminator, are left out.
  for (fs::directory_iterator it(*host, error), end; !error && it != end; it.increment(error)) {
    const auto name = zk::text::Utf8ToUtf16(it->path().filename().string());
    if (name && name->size() < MAX_PATH && Matches(namePattern, *name)) named.push_back({*name, it->path()});
  }
  // Sorting compares UTF-16 code units and respects case, so B.txt comes before a.txt.
  std::sort(named.begin(), named.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
  entries.insert(entries.end(), named.begin(), named.end());
  auto list = std::make_shared<FindList>(std::move(entries));
  // The first entry is filled before any handle exists. No match, including every match vanishing
  // meanwhile, gives ERROR_FILE_NOT_FOUND in place of FillNext's ERROR_NO_MORE_FILES, and no
  // handle is made.
  if (!FillNext(*list, data)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = zk::sync::OpenHandle(list);
  return handle != nullptr ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
  // A handle that is not a FindList yields null here, and the call fails without setting a last
  // error itself.
  const auto list = zk::sync::ObjectAs<FindList>(find);
  if (!list) return FALSE;
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return FillNext(*list, data);
}

BOOL FindClose(HANDLE find) {
  // The type check keeps FindClose from closing a handle of any other kind.
  if (!zk::sync::ObjectAs<FindList>(find)) return FALSE;
  return CloseHandle(find);
}
