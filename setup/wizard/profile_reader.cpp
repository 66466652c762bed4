/*
 * Reads string and integer values from one private profile file kept next to the module, through
 * GetPrivateProfileString and GetPrivateProfileInt. Open must succeed first; until then every read
 * gives empty or the default. ReadString stores its value in value_, and Field, FieldCount and
 * FieldInt split that stored value, so they always refer to the last string read. ReadIndexed
 * reads prefix plus n in the section set by SetSection and SetPrefix.
 */
#include "setup/wizard/profile_reader.h"

#include "platform/profile/profile.h"
#include "platform/text/leading_integer.h"
#include "platform/text/utf.h"

#include <vector>

namespace zk::setup {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

// A text for the profile calls, which take NUL-terminated names.
std::u16string Terminated(std::u16string_view text) { return std::u16string(text); }

}  // namespace

// Closes first, so a failed Open leaves the reader closed. Either slash ends the folder: a module
// at "D:\kit\wiz.exe" with "setup.inf" gives "D:\kit\setup.inf".
bool ProfileReader::Open(std::u16string_view modulePath, std::u16string_view fileName) {
  Close();
  const auto slash = modulePath.find_last_of(u"\\/");
  if (slash == std::u16string_view::npos || fileName.empty()) return false;
  std::u16string path(modulePath.substr(0, slash + 1));
  path += fileName;
  if (path.size() > kPathChars) return false;
  path_ = std::move(path);
  value_.reserve(kValueBufferChars);
  return true;
}

void ProfileReader::Close() {
  path_.clear();
  section_.clear();
  prefix_.clear();
  value_ = std::u16string();
  field_ = std::u16string();
  list_ = std::u16string();
  listLength_ = 0;
}

// Longer names are cut to 127 characters, not refused.
void ProfileReader::SetSection(std::u16string_view section) { section_ = section.substr(0, kNameChars); }
void ProfileReader::SetPrefix(std::u16string_view prefix) { prefix_ = prefix.substr(0, kNameChars); }

std::u16string_view ProfileReader::ReadString(std::u16string_view section, std::u16string_view key) {
  value_.clear();
  // An absent or empty section name reads every key as empty.
  if (path_.empty() || section.empty()) return value_;
  std::vector<char16_t> buffer(kValueBufferChars);
  const std::u16string sectionText = Terminated(section);
  const std::u16string keyText = Terminated(key);
  const DWORD length = GetPrivateProfileStringW(sectionText.c_str(), keyText.c_str(), u"", buffer.data(),
                                                static_cast<DWORD>(buffer.size()), path_.c_str());
  // A value that fills the buffer may have been cut: it reads as nothing.
  if (length >= kValueBufferChars - 1) return value_;
  value_.assign(buffer.data(), length);
  return value_;
}

std::int32_t ProfileReader::ReadInt(std::u16string_view section, std::u16string_view key,
                                    std::int32_t defaultValue) {
  // Unlike ReadString, an empty section is still passed to the API.
  if (path_.empty()) return defaultValue;
  const std::u16string sectionText = Terminated(section);
  const std::u16string keyText = Terminated(key);
  return static_cast<std::int32_t>(
      GetPrivateProfileIntW(sectionText.c_str(), keyText.c_str(), defaultValue, path_.c_str()));
}

std::u16string_view ProfileReader::ReadIndexed(int n) { return ReadString(section_, IndexedKey(prefix_, n)); }

int ProfileReader::FieldCount() const { return CommaFieldCount(value_); }
std::u16string_view ProfileReader::Field(int n) { return CommaField(value_, n, field_); }

// A field without a leading integer reads as 0.
std::int32_t ProfileReader::FieldInt(int n) {
  return text::LeadingInt32(Field(n)).value_or(0);
}

std::u16string_view ProfileReader::ReadKeyList(std::u16string_view section) {
  list_.clear();
  listLength_ = 0;
  if (path_.empty()) return {};
  const std::u16string sectionText = Terminated(section);
  // The buffer doubles (4096, 8192 and so on) while the API reports a cut list, which it does by
  // returning size minus 2. An empty section returns 0 and fits on the first try.
  for (std::size_t size = kValueBufferChars;; size *= 2) {
    std::vector<char16_t> buffer(size);
    const DWORD length = GetPrivateProfileStringW(sectionText.c_str(), nullptr, u"", buffer.data(),
                                                  static_cast<DWORD>(size), path_.c_str());
    if (length + 2 < size) {
      list_.assign(buffer.data(), length);
      listLength_ = length;
      return list_;
    }
  }
}

std::u16string IndexedKey(std::u16string_view prefix, int n) {
  return std::u16string(prefix) + text::Widen(std::to_string(n));
}

// One field more than there are commas: "a,,b" gives 3 and "a," gives 2, while an empty value
// gives 0.
int CommaFieldCount(std::u16string_view value) {
  if (value.empty()) return 0;
  int count = 1;
  for (char16_t c : value) count += c == u',';
  return count;
}

// Skips n-1 commas, then trims the field. For ` "x y" ,z` with n 1, blanks, the opening quote,
// trailing blanks and the closing quote go in turn, leaving `x y`. An n below 1 or beyond the last
// field gives empty.
std::u16string_view CommaField(std::u16string_view value, int n, std::u16string& out) {
  out.clear();
  if (n < 1) return out;
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const auto comma = value.find(u',', start);
    if (comma == std::u16string_view::npos) return out;
    start = comma + 1;
  }
  if (start > value.size()) return out;
  auto field = value.substr(start);
  field = field.substr(0, field.find(u','));
  while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
  if (!field.empty() && IsQuote(field.front())) field.remove_prefix(1);
  while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
  if (!field.empty() && IsQuote(field.back())) field.remove_suffix(1);
  out.assign(field.substr(0, kFieldChars));
  return out;
}

}  // namespace zk::setup
