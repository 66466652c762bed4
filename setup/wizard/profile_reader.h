// The wizard's reader of its setup-information file: one file, a current
// section and key prefix, and the value, field and key-list buffers whose
// texts stay valid only until the next read of the same kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk::setup {

// Fixed widths of the wizard's text fields, in characters without the
// terminator.
inline constexpr std::size_t kPathChars = 259;
inline constexpr std::size_t kNameChars = 127;   // section and prefix
inline constexpr std::size_t kFieldChars = 255;  // a comma field, a file name
inline constexpr std::size_t kValueBufferChars = 4096;

class ProfileReader {
 public:
  // path := drive and folder of `modulePath` (a Windows path) followed by
  // `fileName`. False when the module path has no folder or the joined path
  // does not fit its field (a cut path would name another file).
  bool Open(std::u16string_view modulePath, std::u16string_view fileName);
  void Close();
  bool IsOpen() const { return !path_.empty(); }
  const std::u16string& Path() const { return path_; }

  void SetSection(std::u16string_view section);
  void SetPrefix(std::u16string_view prefix);
  const std::u16string& Section() const { return section_; }

  // The value, or empty when the key is absent or the value fills the
  // buffer (4095 characters or more).
  std::u16string_view ReadString(std::u16string_view section, std::u16string_view key);
  std::u16string_view ReadString(std::u16string_view key) { return ReadString(section_, key); }
  std::int32_t ReadInt(std::u16string_view section, std::u16string_view key, std::int32_t defaultValue);
  std::int32_t ReadInt(std::u16string_view key, std::int32_t defaultValue) {
    return ReadInt(section_, key, defaultValue);
  }
  // The prefix followed by n, in the current section.
  std::u16string_view ReadIndexed(int n);

  // Fields of the last value read, as a comma list (n counted from 1).
  int FieldCount() const;
  std::u16string_view Field(int n);
  std::int32_t FieldInt(int n);

  // The section's key names, each ending in a NUL. The buffer grows until
  // the whole list fits: a cut list would end in a cut file name.
  std::u16string_view ReadKeyList(std::u16string_view section);
  // Characters of that list, each name's terminator counted.
  std::size_t ListLength() const { return listLength_; }

 private:
  std::u16string path_;
  std::u16string section_;
  std::u16string prefix_;
  std::u16string value_;
  std::u16string field_;
  std::u16string list_;
  std::size_t listLength_ = 0;
};

// Field n (from 1) of a comma list, by the list rules: leading blanks
// skipped, one leading quote dropped, cut after the last non-blank, one
// trailing quote dropped, at most 255 characters. Empty when missing.
std::u16string_view CommaField(std::u16string_view value, int n, std::u16string& out);
int CommaFieldCount(std::u16string_view value);

// A numbered key: `prefix` followed by n in decimal ("Name3"; "3" without a
// prefix).
std::u16string IndexedKey(std::u16string_view prefix, int n);

}  // namespace zk::setup
