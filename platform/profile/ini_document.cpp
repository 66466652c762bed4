/*
 * Holds an INI text as its lines, each kept as written with its kind, trimmed name and value
 * offset, so Serialize returns untouched lines unchanged with CRLF endings. Beside the lines, an
 * index maps each section name to its key lines and to the first line of each key name. A later
 * header of the same name adds its keys to the same entry. Reads go through the index. Edits
 * either patch it (Set on an existing key, Append into an existing section) or rebuild it with
 * Reindex.
 */
#include "platform/profile/ini_document.h"

#include "platform/text/case_fold.h"

#include <algorithm>

namespace zk::profile {
namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Blank lines and lines starting with ';' stay plain text. A leading '[' makes a section named by
// what lies up to ']' (or the line's end), trimmed. Otherwise the first '=' makes a key: "  Path =
// x " gives the name "Path" and valueAt just after '='.
IniDocument::Line IniDocument::Classify(std::u16string text) {
  Line line;
  line.text = std::move(text);
  const std::u16string_view body = Trim(line.text);
  if (body.empty() || body.front() == u';') return line;
  if (body.front() == u'[') {
    const std::u16string_view inner = body.substr(1);
    line.kind = Kind::kSection;
    line.name = Trim(inner.substr(0, inner.find(u']')));
    return line;
  }
  // Searched in the full text, so valueAt indexes line.text rather than the trimmed body.
  const std::size_t equals = line.text.find(u'=');
  if (equals == std::u16string::npos) return line;
  line.kind = Kind::kKey;
  line.name = Trim(std::u16string_view(line.text).substr(0, equals));
  line.valueAt = equals + 1;
  return line;
}

IniDocument IniDocument::Parse(std::u16string_view text) {
  IniDocument document;
  while (!text.empty()) {
    const std::size_t end = text.find(u'\n');
    std::u16string_view line = text.substr(0, end);
    // Both LF and CRLF endings are taken. A final newline adds no empty line, because the text is
    // then empty and the loop ends.
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    document.lines_.push_back(Classify(std::u16string(line)));
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  document.Reindex();
  return document;
}

void IniDocument::Reindex() {
  sections_.clear();
  sectionOrder_.clear();
  SectionKeys* current = nullptr;
  for (std::size_t i = 0; i < lines_.size(); ++i) IndexLine(i, current);
}

// Keys before the first header are not indexed, since current is null. lines records every key
// line of the section, repeats included. first and names record only the first line of each name,
// so a repeated key reads as its first value.
void IniDocument::IndexLine(std::size_t at, SectionKeys*& current) {
  const Line& line = lines_[at];
  if (line.kind == Kind::kSection) {
    const auto [found, added] = sections_.try_emplace(line.name);
    if (added) sectionOrder_.push_back(at);
    current = &found->second;
  } else if (current != nullptr && line.kind == Kind::kKey) {
    current->lines.push_back(at);
    if (current->first.try_emplace(line.name, at).second) current->names.push_back(at);
  }
}

// Every stored line index at or after at first moves up one: inserting at 5 turns 5 into 6 and
// leaves 4. The section must already be indexed; Append calls this only after finding its header.
void IniDocument::IndexInsertedKey(std::size_t at, std::u16string_view section) {
  const auto bump = [at](std::size_t& index) { index += index >= at ? 1 : 0; };
  for (std::size_t& index : sectionOrder_) bump(index);
  for (auto& [name, keys] : sections_) {
    for (std::size_t& index : keys.lines) bump(index);
    for (std::size_t& index : keys.names) bump(index);
    for (auto& [key, index] : keys.first) bump(index);
  }
  SectionKeys& keys = sections_.find(section)->second;
  keys.lines.insert(std::upper_bound(keys.lines.begin(), keys.lines.end(), at), at);
  const auto [first, added] = keys.first.try_emplace(lines_[at].name, at);
  if (!added) {
    // An earlier line of that name exists, so the new line is a repeat and is recorded only in
    // lines.
    if (first->second < at) return;
    // The name was only in a later section of that name: this line comes first now.
    std::erase(keys.names, first->second);
    first->second = at;
  }
  keys.names.insert(std::upper_bound(keys.names.begin(), keys.names.end(), at), at);
}

const IniDocument::SectionKeys* IniDocument::FindSection(std::u16string_view section) const {
  const auto found = sections_.find(section);
  return found == sections_.end() ? nullptr : &found->second;
}

// Every line, the last included, ends in CRLF, so a text without a final newline gains one.
std::u16string IniDocument::Serialize() const {
  std::u16string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += u"\r\n";
  }
  return text;
}

std::optional<std::size_t> IniDocument::FindKey(std::u16string_view section, std::u16string_view key) const {
  const SectionKeys* keys = FindSection(section);
  if (keys == nullptr) return std::nullopt;
  const auto found = keys->first.find(key);
  if (found == keys->first.end()) return std::nullopt;
  return found->second;
}

std::optional<std::u16string> IniDocument::Value(std::u16string_view section, std::u16string_view key) const {
  const auto at = FindKey(section, key);
  if (!at) return std::nullopt;
  // One pair of matching quotes is stripped, so 'a' and "a" both read as a; Entries keeps them.
  std::u16string_view value = Trim(std::u16string_view(lines_[*at].text).substr(lines_[*at].valueAt));
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::u16string(value);
}

std::vector<std::u16string> IniDocument::SectionNames() const {
  std::vector<std::u16string> names;
  names.reserve(sectionOrder_.size());
  for (const std::size_t at : sectionOrder_) names.push_back(lines_[at].name);
  return names;
}

std::vector<std::pair<std::u16string, std::u16string>> IniDocument::Entries(std::u16string_view section) const {
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  if (const SectionKeys* keys = FindSection(section)) {
    for (const std::size_t at : keys->lines) {
      const Line& line = lines_[at];
      // Every key line of the section in order, repeats included, with its trimmed raw value.
      entries.emplace_back(line.name, Trim(std::u16string_view(line.text).substr(line.valueAt)));
    }
  }
  return entries;
}

std::vector<std::u16string> IniDocument::KeyNames(std::u16string_view section) const {
  std::vector<std::u16string> names;
  if (const SectionKeys* keys = FindSection(section)) {
    names.reserve(keys->names.size());
    for (const std::size_t at : keys->names) names.push_back(lines_[at].name);
  }
  return names;
}

// An existing key keeps its text through '=' and gets the new value after it: "Path = old" becomes
// "Path =new". The name and valueAt do not change, so the index needs no update.
void IniDocument::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  if (const auto at = FindKey(section, key)) {
    Line& line = lines_[*at];
    line.text.resize(line.valueAt);
    line.text += value;
    return;
  }
  Append(section, key, value);
}

void IniDocument::Append(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  std::u16string text(key);
  text += u'=';
  text += value;
  // After the last key of the first section of that name.
  std::optional<std::size_t> insertAfter;
  bool inFirst = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kSection) {
      // Stops at the first header after the matching section, so later sections of that name are
      // never chosen.
      if (insertAfter) break;
      inFirst = text::EqualsNoCase(line.name, section);
      if (inFirst) insertAfter = i;
    } else if (inFirst && line.kind == Kind::kKey) {
      insertAfter = i;
    }
  }
  // Each edit adds to the index rather than building it again: saving a
  // profile adds its keys one by one.
  if (insertAfter) {
    const std::size_t at = *insertAfter + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Classify(std::move(text)));
    if (lines_[at].kind == Kind::kKey) {
      IndexInsertedKey(at, section);
    } else {
      Reindex();  // a "key" that reads as a header or a comment
    }
    return;
  }
  // A new section goes at the end, after one blank line unless the last line is already blank.
  if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Classify(u""));
  std::u16string header = u"[";
  header += section;
  header += u']';
  const std::size_t headerAt = lines_.size();
  lines_.push_back(Classify(std::move(header)));
  lines_.push_back(Classify(std::move(text)));
  SectionKeys* current = nullptr;
  // Only the new header and key need indexing, since no earlier line moved.
  for (std::size_t i = headerAt; i < lines_.size(); ++i) IndexLine(i, current);
}

// Removes only the first line of that key name; after Reindex a later repeat becomes the one read.
void IniDocument::DeleteKey(std::u16string_view section, std::u16string_view key) {
  if (const auto at = FindKey(section, key)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
    Reindex();
  }
}

// Each header matching without case starts a run of removed lines up to the next header, so every
// section of that name goes. Lines before the first header stay.
void IniDocument::DeleteSection(std::u16string_view section) {
  bool inSection = false;
  std::erase_if(lines_, [&](const Line& line) {
    if (line.kind == Kind::kSection) inSection = text::EqualsNoCase(line.name, section);
    return inSection;
  });
  Reindex();
}

}  // namespace zk::profile
