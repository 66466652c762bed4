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
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text/case_fold.h"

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
  template <typename T>
  using NameMap = std::unordered_map<std::u16string, T, text::HashNoCase, text::EqualNoCase>;
  // The key lines of every section of one name, in file order.
  struct SectionKeys {
    std::vector<std::size_t> lines;
    NameMap<std::size_t> first;       // the first line of each key name
    std::vector<std::size_t> names;   // those lines, in file order
  };

  static Line Classify(std::u16string text);
  // Index of the first key line of that name in a section of that name.
  std::optional<std::size_t> FindKey(std::u16string_view section, std::u16string_view key) const;
  const SectionKeys* FindSection(std::u16string_view section) const;
  // Rebuilds the name index after lines were added or removed.
  void Reindex();
  // Adds line `at`, after every line indexed so far, to the index;
  // `current` is the section it falls in.
  void IndexLine(std::size_t at, SectionKeys*& current);
  // Indexes a key line just inserted at `at` into a section of that name.
  void IndexInsertedKey(std::size_t at, std::u16string_view section);

  std::vector<Line> lines_;
  // Lookups by name cost a hash, not a walk through the file.
  NameMap<SectionKeys> sections_;
  std::vector<std::size_t> sectionOrder_;  // the first header of each name
};

}  // namespace zk::profile
