/*
 * Tracks the user's files that the wizard overwrites in two registry lists under the wizard's
 * machine key. Kept holds each kept file's record, and Made holds the proof of files the wizard
 * created itself. Each write is bracketed: KeepBeforeReplacing backs the existing file up into a
 * per-thread pending map. NoteWritten or NoteWrittenIfChanged then turns the pending entry into a
 * Kept record or drops the backup. PutBackKeptFiles later restores the kept files whose paths are
 * free.
 */
#include "setup/wizard/wizard_kept_files.h"

#include "platform/fileapi/fileapi.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "setup/keep/kept_file.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace zk::setup {

namespace {

// One value per path: REG_BINARY, the kept file's record, under "Kept";
// REG_BINARY, the proof of the wizard's copy, under "Made".
constexpr std::u16string_view kKeptKey = u"Kept";
constexpr std::u16string_view kMadeKey = u"Made";
constexpr std::u16string_view kBackupOwner = u"ZK-710 Setup";

std::u16string KeyPath(std::u16string_view sub) { return std::u16string(kWizardRecordKey) + u"\\" + std::u16string(sub); }

std::u16string Backup() { return keep::BackupFolderOf(kBackupOwner); }

// True only when the key opens and the path's value reads as binary.
bool HasValue(std::u16string_view sub, const std::u16string& path) {
  registry::RegKey key;
  std::vector<BYTE> bytes;
  return key.Open(HKEY_LOCAL_MACHINE, KeyPath(sub), KEY_READ) == ERROR_SUCCESS &&
         registry::GetBinary(key.Get(), path, bytes) == ERROR_SUCCESS;
}

std::optional<keep::KeptFile> ReadKept(const std::u16string& path) {
  registry::RegKey key;
  std::vector<BYTE> bytes;
  if (key.Open(HKEY_LOCAL_MACHINE, KeyPath(kKeptKey), KEY_READ) != ERROR_SUCCESS ||
      registry::GetBinary(key.Get(), path, bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return keep::DecodeKeptFile(bytes);
}

void WriteValue(std::u16string_view sub, const std::u16string& path, std::span<const BYTE> bytes) {
  registry::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, KeyPath(sub), KEY_WRITE) == ERROR_SUCCESS) registry::SetBinary(key.Get(), path, bytes);
}

void DeleteValue(std::u16string_view sub, const std::u16string& path) {
  registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, KeyPath(sub), KEY_ALL_ACCESS) == ERROR_SUCCESS) {
    RegDeleteValueW(key.Get(), path.c_str());
  }
}

std::vector<std::u16string> ValueNames(std::u16string_view sub) {
  std::vector<std::u16string> names;
  registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, KeyPath(sub), KEY_READ) != ERROR_SUCCESS) return names;
  std::vector<WCHAR> name(REG_MAX_VALUE_NAME + 1);
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG status = RegEnumValueW(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return names;
    names.emplace_back(name.data(), length);
  }
}

bool Present(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The files kept for the writes in progress, by path (case ignored).
std::map<std::u16string, keep::KeptFile, zk::text::LessNoCase>& Pending() {
  // Per thread, so writes in progress on one thread do not mix with another's; keys compare
  // without case.
  thread_local std::map<std::u16string, keep::KeptFile, zk::text::LessNoCase> pending;
  return pending;
}

}  // namespace

bool KeepBeforeReplacing(const std::u16string& target) {
  // A pending entry left by an earlier write to the same path is cleared before deciding again.
  Pending().erase(target);
  // Nothing is kept when no file is there or a record already exists, so a second install does not
  // back up the wizard's own copy.
  if (!Present(target) || HasValue(kMadeKey, target) || HasValue(kKeptKey, target)) return true;
  auto kept = keep::KeepFile(Backup(), target);
  // A file held open at a service program's name is that program running:
  // its replacement waits for the restart, as it always did.
  if (!kept) return GetLastError() == ERROR_SHARING_VIOLATION;
  Pending().insert_or_assign(target, *kept);
  return true;
}

void NoteWritten(const std::u16string& target, bool written) {
  std::optional<keep::KeptFile> pending;
  if (const auto found = Pending().find(target); found != Pending().end()) {
    pending = found->second;
    Pending().erase(found);
  }
  if (!written) {
    // A failed write leaves the user's file in place, so only a copy kept for this write is
    // dropped.
    if (pending) keep::DropKeptCopy(Backup(), target);
    return;
  }
  // A file kept now or by an earlier install has the new copy noted in its record; an unreadable
  // earlier record starts from an empty one.
  if (pending || HasValue(kKeptKey, target)) {
    keep::KeptFile kept = pending ? *pending : ReadKept(target).value_or(keep::KeptFile{});
    keep::NotePackageCopy(kept, target);
    WriteValue(kKeptKey, target, keep::EncodeKeptFile(kept));
    return;
  }
  // With nothing kept, the wizard made the file, so only its proof goes under Made; without a
  // proof nothing is recorded.
  if (const auto proof = keep::ProveFile(target)) WriteValue(kMadeKey, target, keep::EncodeKeptFile({.package = *proof}));
}

void NoteWrittenIfChanged(const std::u16string& target) {
  const auto found = Pending().find(target);
  // With a kept copy the write counts when the file's proof differs from the kept one, so a write
  // that left the file untouched drops the backup. Without one, it counts when a file now exists.
  const bool written = found != Pending().end() ? keep::ProveFile(target) != found->second.kept : Present(target);
  NoteWritten(target, written);
}

int PutBackKeptFiles() {
  int result = 1;
  for (const std::u16string& path : ValueNames(kMadeKey)) {
    // Made records whose files are gone are pruned first.
    if (!Present(path)) DeleteValue(kMadeKey, path);
  }
  const std::u16string backup = Backup();
  for (const std::u16string& path : ValueNames(kKeptKey)) {
    if (Present(path)) continue;  // still the wizard's, or its removal waits
    const auto kept = ReadKept(path);
    // An unreadable record or a put-back that does not restore keeps its record and makes the
    // result 0.
    if (!kept || keep::PutBackFile(backup, path, *kept) != keep::PutBack::kRestored) {
      result = 0;
      continue;
    }
    DeleteValue(kKeptKey, path);
  }
  keep::RemoveBackupFolder(backup);
  return result;
}

}  // namespace zk::setup
