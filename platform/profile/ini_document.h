// An INI file's text as lines, with the lookups and edits of the profile
// calls. Lines the calls do not touch (comments, blank lines, the spelling
// and spacing of other keys) are kept exactly when the file is written back.
//
// Rules: section and key names compare without regard to case; where a name
// repeats, the first occurrence wins; a value is the text after the first
// '=' with blanks trimmed and one pair of enclosing quotes (" or ') dropped;
// a line whose first non-blank character is ';' is a comment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk::profile {

class IniDocument {
 public:
  static IniDocument Parse(std::u16string_view text);
  // The lines joined with CR LF, each line ended.
  std::u16string Serialize() const;

  std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;
  // Names in file order, each once.
  std::vector<std::u16string> SectionNames() const;
  std::vector<std::u16string> KeyNames(std::u16string_view section) const;
  // Every key line of the sections of that name, repeated names included,
  // in file order: the name and the value with its blanks trimmed.
  std::vector<std::pair<std::u16string, std::u16string>> Entries(std::u16string_view section) const;

  // Replaces the first such key's value, or adds the key at the end of its
  // section, or the section at the end of the file.
  void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  // Adds a key line after the last key of the first section of that name
  // (or the section at the end of the file), even when the key is there.
  void Append(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void DeleteKey(std::u16string_view section, std::u16string_view key);
  // Every section of that name, with its lines.
  void DeleteSection(std::u16string_view section);

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::u16string text;
    Kind kind = Kind::kOther;
    std::u16string name;     // trimmed section or key name
    std::size_t valueAt = 0;  // key lines: where the raw value starts in text
  };
  static Line Classify(std::u16string text);
  // Index of the first key line of that name in a section of that name.
  std::optional<std::size_t> FindKey(std::u16string_view section, std::u16string_view key) const;

  std::vector<Line> lines_;
};

}  // namespace zk::profile
