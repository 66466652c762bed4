// Files of the user's that a setup program replaces: kept, before the
// overwrite, in a backup folder of the program's own (below the Windows
// folder, written by administrators only), and put back at the uninstall
// only over the package's own copy, unchanged since it was written. The
// record that proves a kept copy (KeptFile) lives with the program's
// uninstall record; the bytes never do.
#pragma once

#include "platform/digest/sha256.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk::keep {

using digest::Sha256Digest;

// A file's size and digest.
struct FileProof {
  std::uint64_t size = 0;
  Sha256Digest digest{};
  bool operator==(const FileProof&) const = default;
};

// The file's proof; nullopt when it cannot be read.
std::optional<FileProof> ProveFile(const std::u16string& path);

struct KeptFile {
  FileProof kept;              // the user's bytes, as copied into the backup folder
  std::uint64_t lastWrite = 0; // their last-write time (FILETIME ticks)
  FileProof package;           // the package's copy written over them
  bool operator==(const KeptFile&) const = default;
};

// The record's bytes: little-endian, kKeptFileRecordSize of them. Any
// other size is no record.
inline constexpr std::size_t kKeptFileRecordSize = 88;
std::vector<std::uint8_t> EncodeKeptFile(const KeptFile& file);
std::optional<KeptFile> DecodeKeptFile(std::span<const std::uint8_t> bytes);

// The backup folder of one owner (an uninstall entry's or a product's
// name, case ignored), and the kept copy of `path` in it.
std::u16string BackupFolderOf(std::u16string_view owner);
std::u16string BackupPathOf(std::u16string_view folder, std::u16string_view path);

// Copies the file at `path` into the folder (made when missing) before it
// is replaced; nullopt, with the last error set, when it cannot be kept.
// The package's proof is filled in by NotePackageCopy once the overwrite
// succeeded; when it failed, DropKeptCopy forgets the copy.
std::optional<KeptFile> KeepFile(std::u16string_view folder, const std::u16string& path);
bool NotePackageCopy(KeptFile& file, const std::u16string& path);
void DropKeptCopy(std::u16string_view folder, std::u16string_view path);

enum class PutBack {
  kRestored,     // the user's bytes and time are back
  kUserChanged,  // the file is no longer the package's copy: it stays
  kNotProven,    // the kept copy is missing or does not match its record
  kFailed,       // the write failed (last error set)
};
// Puts the kept copy back over the package's copy (or where the file is
// gone) and drops it; anything else leaves both where they are.
PutBack PutBackFile(std::u16string_view folder, const std::u16string& path, const KeptFile& file);

// Removes the backup folder when it holds nothing more.
void RemoveBackupFolder(std::u16string_view folder);

}  // namespace zk::keep
