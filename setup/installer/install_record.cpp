/*
 * Reads and writes the install record kept in an application's uninstall registry entry, and
 * answers the questions the install and uninstall ask of it. ReadInstallRecord gathers three
 * REG_MULTI_SZ lists and the ReplacedFiles subkey; it returns nullopt when none of them is there
 * and marks the record damaged when a list cannot be trusted or a replaced file's value does not
 * decode. WriteInstallRecord writes the same parts back. During the install, the Record*,
 * KeepBeforeOverwrite and NoteOverwrite calls add to plan.record; folders made before a record
 * exists go to plan.foldersMadeEarly instead. Path lookups go through RecordedPaths, which keys
 * each path by its full UTF-16 form with case ignored.
 */
#include "setup/installer/install_record.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/text/ansi.h"
#include "platform/win32/errors.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/reg_entries.h"

#include <algorithm>

namespace zk::installer {

namespace {

// Values of the uninstall entry beside DisplayName, MenuDir and
// UninstallString, and its subkey of replaced files (a binary value named
// by each file's path). Any of them marks an entry that has a record.
constexpr std::u16string_view kFilesValue = u"InstalledFiles";
constexpr std::u16string_view kFoldersValue = u"InstalledFolders";
constexpr std::u16string_view kKeptRegValue = u"KeptRegTrees";
constexpr std::u16string_view kReplacedKey = u"ReplacedFiles";

// Only the value's presence is asked; any type and any size count.
bool HasValue(HKEY key, std::u16string_view name) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  return registry::QueryValue(key, name, type, data) == ERROR_SUCCESS;
}

// The replaced files kept in the entry; a value that is no record of a
// kept file marks the record damaged and is left out.
std::optional<std::vector<ReplacedFile>> ReadReplaced(HKEY entry, unsigned codePage, bool& damaged) {
  registry::RegKey key;
  // A missing subkey gives nullopt, which ReadInstallRecord tells apart from an empty list: a
  // subkey with no values still marks an entry that has a record.
  if (key.Open(entry, kReplacedKey, KEY_READ) != ERROR_SUCCESS) return std::nullopt;
  std::vector<ReplacedFile> replaced;
  std::vector<WCHAR> name(REG_MAX_VALUE_NAME + 1);
  for (DWORD index = 0;; ++index) {
    // The length is in-out, so it is reset on every round; RegEnumValueW leaves the name's length
    // in it.
    DWORD length = static_cast<DWORD>(name.size());
    DWORD type = REG_NONE;
    // Only the name and the type are fetched here; the data buffers are null and the bytes are
    // read below by name.
    const LONG status = RegEnumValueW(key.Get(), index, name.data(), &length, &type, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) {  // a name no path has
      damaged = true;
      // The index still advances, so the walk goes on past the overlong name.
      continue;
    }
    // ERROR_NO_MORE_ITEMS, or any other failure, ends the walk and returns what was gathered so
    // far.
    if (status != ERROR_SUCCESS) return replaced;
    const std::u16string_view wide(name.data(), length);
    const auto path = text::Utf16ToAnsi(wide, codePage);
    std::vector<BYTE> bytes;
    std::optional<keep::KeptFile> kept;
    // A name the code page cannot convert, an empty path, a type other than REG_BINARY or a failed
    // read all leave `kept` empty, and so mark the record damaged.
    if (path && !path->empty() && type == REG_BINARY && registry::GetBinary(key.Get(), wide, bytes) == ERROR_SUCCESS) {
      kept = keep::DecodeKeptFile(bytes);
    }
    if (!kept) {
      damaged = true;
      continue;
    }
    replaced.push_back({*path, *kept});
  }
}

void WriteReplaced(HKEY entry, const std::vector<ReplacedFile>& replaced, unsigned codePage) {
  // An empty list creates no subkey; such an entry is then recognised on reading by its list
  // values alone.
  if (replaced.empty()) return;
  registry::RegKey key;
  if (key.Create(entry, kReplacedKey, KEY_WRITE) != ERROR_SUCCESS) return;
  for (const ReplacedFile& file : replaced) {
    // A path the code page cannot convert gets no value in the subkey.
    if (const auto name = text::AnsiToUtf16(file.path, codePage)) {
      registry::SetBinary(key.Get(), *name, keep::EncodeKeptFile(file.kept));
    }
  }
}

// A list as written: REG_MULTI_SZ ending in the empty string, with no
// other empty one. One cut short, of no bytes at all, or with more after
// its end is no list: nothing can be told from it.
std::optional<std::vector<std::string>> ReadList(HKEY key, std::u16string_view name, unsigned codePage) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (registry::QueryValue(key, name, type, data) != ERROR_SUCCESS || type != REG_MULTI_SZ) return std::nullopt;
  // unitAt(n) is the n-th UTF-16 unit counted from the end, read little-endian.
  const auto unitAt = [&](std::size_t fromEnd) {
    return data[data.size() - 2 * fromEnd] | (data[data.size() - 2 * fromEnd + 1] << 8);
  };
  // For example, the bytes of "a",0,0 (six bytes) end in two zero units and pass; the bytes of
  // "a",0 (four bytes) have 'a' as the second-to-last unit, so the list is cut; two zero bytes
  // alone are the empty list.
  const bool ended = data.size() % 2 == 0 && data.size() >= 2 && unitAt(1) == 0 && (data.size() == 2 || unitAt(2) == 0);
  if (!ended) return std::nullopt;
  std::vector<std::string> list;
  for (const std::u16string& item : registry::MultiStringsWithEmpty(data)) {
    if (item.empty()) return std::nullopt;
    list.push_back(text::Utf16ToAnsiReplacing(item, codePage));
  }
  return list;
}

// Empty and unconvertible items are dropped, so that ReadList, which rejects any empty item, can
// read the list back.
void WriteList(HKEY key, std::u16string_view name, const std::vector<std::string>& list, unsigned codePage) {
  std::vector<std::u16string> wide;
  for (const std::string& item : list) {
    if (auto converted = text::AnsiToUtf16(item, codePage); converted && !converted->empty()) {
      wide.push_back(std::move(*converted));
    }
  }
  registry::SetMultiString(key, name, wide);
}

void Add(std::vector<std::string>& list, std::string_view path) {
  // The comparison is exact, byte for byte; two paths differing only in case are both kept.
  if (std::find(list.begin(), list.end(), path) == list.end()) list.emplace_back(path);
}

}  // namespace

std::optional<InstallRecord> ReadInstallRecord(const RegKey& entry, unsigned codePage) {
  const HKEY key = entry.Handle();
  InstallRecord record;
  // `damaged` is passed in first, so a bad replaced-file value survives the list checks below,
  // which only OR into it.
  auto replaced = ReadReplaced(key, codePage, record.damaged);
  // An entry with none of the four marks was written without a record.
  if (!replaced && !HasValue(key, kFilesValue) && !HasValue(key, kFoldersValue) && !HasValue(key, kKeptRegValue)) {
    return std::nullopt;
  }
  // A list missing or damaged proves nothing made.
  auto files = ReadList(key, kFilesValue, codePage);
  auto folders = ReadList(key, kFoldersValue, codePage);
  // A missing or damaged tree list stays nullopt, which IsKeptRegTree reads as "cannot tell".
  record.keptRegTrees = ReadList(key, kKeptRegValue, codePage);
  record.damaged = record.damaged || !files || !folders || !record.keptRegTrees;
  record.files = std::move(files).value_or(std::vector<std::string>());
  record.folders = std::move(folders).value_or(std::vector<std::string>());
  record.replaced = std::move(replaced).value_or(std::vector<ReplacedFile>());
  return record;
}

void WriteInstallRecord(HKEY entry, const InstallRecord& record, unsigned codePage) {
  // The file and folder lists are written even when empty, so the entry reads back as one with a
  // record; the tree list is written only when it is known.
  WriteList(entry, kFilesValue, record.files, codePage);
  WriteList(entry, kFoldersValue, record.folders, codePage);
  if (record.keptRegTrees) WriteList(entry, kKeptRegValue, *record.keptRegTrees, codePage);
  WriteReplaced(entry, record.replaced, codePage);
}

void RecordCreatedFile(InstallPlan& plan, std::string_view path) {
  // Without a record, a created file is not noted anywhere, unlike a folder.
  if (plan.record) Add(plan.record->files, path);
}

void RecordCreatedFolder(InstallPlan& plan, std::string_view path) {
  // Before the record exists, folders wait in foldersMadeEarly.
  Add(plan.record ? plan.record->folders : plan.foldersMadeEarly, path);
}

bool IsToBeKept(const InstallPlan& plan, std::string_view path) {
  if (!plan.record) return false;
  const InstallRecord& record = *plan.record;
  // Both lookups compare full forms with case ignored; the set of replaced paths is built anew on
  // each call.
  if (RecordedPaths(record.files, plan.codePage).Contains(path)) return false;
  std::vector<std::string> kept;
  for (const ReplacedFile& file : record.replaced) kept.push_back(file.path);
  return !RecordedPaths(kept, plan.codePage).Contains(path);
}

void RecordReplacedFile(InstallPlan& plan, std::string_view path, const keep::KeptFile& kept) {
  if (plan.record) plan.record->replaced.push_back({std::string(path), kept});
}

bool KeepBeforeOverwrite(InstallPlan& plan, const std::u16string& wide, bool keep,
                         std::optional<keep::KeptFile>& kept) {
  // Reset first, so a caller reusing `kept` for several files never carries an earlier copy into
  // NoteOverwrite.
  kept.reset();
  if (!keep) return true;
  kept = keep::KeepFile(BackupFolder(plan), wide);
  return kept.has_value();
}

void NoteOverwrite(InstallPlan& plan, std::string_view path, const std::u16string& wide,
                   std::optional<keep::KeptFile>& kept, bool written) {
  if (!written) {
    // A failed write drops the copy just taken, so the backup folder holds copies only of files
    // that were really replaced.
    if (kept) keep::DropKeptCopy(BackupFolder(plan), wide);
    return;
  }
  if (kept) {
    keep::NotePackageCopy(*kept, wide);
    RecordReplacedFile(plan, path, *kept);
  } else if (ReplacedFile* replaced = FindReplaced(plan, path)) {
    keep::NotePackageCopy(replaced->kept, wide);
  }
}

ReplacedFile* FindReplaced(InstallPlan& plan, std::string_view path) {
  if (!plan.record) return nullptr;
  // A one-path set, so the match follows the same full-form, case-ignored rule as IsToBeKept.
  const RecordedPaths wanted({std::string(path)}, plan.codePage);
  for (ReplacedFile& file : plan.record->replaced) {
    if (wanted.Contains(file.path)) return &file;
  }
  return nullptr;
}

std::u16string BackupFolder(const InstallPlan& plan) {
  // When installKey cannot be converted, "?" stands in for the key's name.
  return keep::BackupFolderOf(text::AnsiToUtf16(plan.installKey, plan.codePage).value_or(u"?"));
}

std::vector<std::string> ExistingRegTrees(const InstallPlan& plan) {
  std::vector<std::string> existing;
  // The [Reg] values are read from the information file; each one whose tree exists now is
  // returned as written, ready to become the record's keptRegTrees.
  for (std::string& value : ReadRegEntries(plan.infPath)) {
    if (RegTreeExists(ParseRegEntry(value, plan.codePage), plan.codePage)) existing.push_back(std::move(value));
  }
  return existing;
}

bool IsKeptRegTree(const InstallRecord& record, std::string_view value, unsigned codePage) {
  if (!record.keptRegTrees) return true;  // the record cannot tell
  // A value the code page cannot convert counts as kept, just like a record that cannot tell; a
  // kept entry that cannot be converted matches nothing.
  const auto wide = text::AnsiToUtf16(value, codePage);
  const std::vector<std::string>& trees = *record.keptRegTrees;
  return !wide || std::any_of(trees.begin(), trees.end(), [&](const std::string& kept) {
           const auto keptWide = text::AnsiToUtf16(kept, codePage);
           return keptWide && text::EqualsNoCase(*keptWide, *wide);
         });
}

RecordedPaths::RecordedPaths(const std::vector<std::string>& paths, unsigned codePage) : codePage_(codePage) {
  for (const std::string& path : paths) {
    // A path with no full form gets no key, so Contains never finds it.
    if (auto key = Key(path)) paths_.insert(std::move(*key));
  }
}

bool RecordedPaths::Contains(std::string_view path) const {
  const auto key = Key(path);
  return key && paths_.contains(*key);
}

std::optional<std::u16string> RecordedPaths::Key(std::string_view path) const {
  // The key is FullPath against an empty base, then converted to UTF-16; if either step fails
  // there is no key.
  const auto full = FullPath(path, {}, codePage_);
  return full ? text::AnsiToUtf16(*full, codePage_) : std::nullopt;
}

}  // namespace zk::installer
