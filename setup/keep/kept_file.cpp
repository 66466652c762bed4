/*
 * Keeps a user's file before a setup overwrites it, and puts it back at the uninstall only when
 * both the kept copy and the file still match their recorded proofs. BackupFolderOf names a folder
 * below the Windows folder from a hash of the owner's name. KeepFile copies the file there and
 * records its size, SHA-256 digest and last-write time. After the overwrite, NotePackageCopy adds
 * the proof of the package's copy; if the overwrite failed, DropKeptCopy removes the copy instead.
 * EncodeKeptFile and DecodeKeptFile carry that record as 88 bytes, and PutBackFile later checks
 * both proofs before it copies the file back.
 */
#include "setup/keep/kept_file.h"

#include "platform/codec/little_endian.h"
#include "platform/fileapi/fileapi.h"
#include "platform/sync/handle.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace zk::keep {

namespace {

// Appended to the Windows folder, then a backslash and a hash, e.g. "C:\Windows\Installer\"
// followed by hex digits.
constexpr std::u16string_view kBackupRoot = u"\\Installer";

// Views the UTF-16 code units as raw bytes, two per character, without copying, so the span is
// valid only while `text` lives.
std::span<const std::uint8_t> BytesOf(std::u16string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * sizeof(char16_t)};
}

// The text is case-folded before hashing, so "C:\Foo" and "c:\FOO" give the same name, and any
// path becomes a fixed-length name without separators.
std::u16string Hex(std::u16string_view text) {
  const std::string hex = digest::HexOf(digest::Sha256Of(BytesOf(text::FoldCase(text))));
  return std::u16string(hex.begin(), hex.end());
}

// GetWindowsDirectoryW returns 0 on failure and the needed size when the buffer is too small; both
// cases fall back to "C:\Windows".
std::u16string WindowsFolder() {
  std::array<WCHAR, MAX_PATH> buffer{};
  const UINT length = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  return length > 0 && length < buffer.size() ? std::u16string(buffer.data(), length) : u"C:\\Windows";
}

// The folder, made for administrators alone when it is new.
bool MakeBackupFolder(std::u16string_view folder) {
  // Only one level above the folder is created, so the Windows folder itself must already exist.
  const std::u16string parent(folder.substr(0, folder.rfind(u'\\')));
  // Parent before child, because CreateDirectoryW makes one level at a time.
  for (const std::u16string& level : {parent, std::u16string(folder)}) {
    if (CreateDirectoryW(level.c_str(), nullptr)) {
      // Rights are narrowed only on a level just created, and a failure to narrow them is ignored;
      // an existing folder keeps its rights.
      if (const auto host = sysroot::HostPath(level)) {
        std::error_code error;
        std::filesystem::permissions(*host, std::filesystem::perms::owner_all, error);
      }
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return true;
}

// Joins the two 32-bit FILETIME halves into one tick count; nullopt when the file cannot be opened
// or its time cannot be read.
std::optional<std::uint64_t> LastWriteOf(const std::u16string& path) {
  const UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  FILETIME time{};
  if (!file || !GetFileTime(file.Get(), nullptr, nullptr, &time)) return std::nullopt;
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// Sets only the last-write time, leaving creation and access times as they are. It needs write
// access, which a read-only attribute blocks.
bool SetLastWrite(const std::u16string& path, std::uint64_t ticks) {
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return file && SetFileTime(file.Get(), nullptr, nullptr, &time);
}

// Writes eight little-endian size bytes, then the 32 digest bytes, 40 in all; two proofs plus the
// 8-byte time make the 88-byte record.
void PutProof(std::vector<std::uint8_t>& out, const FileProof& proof) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(proof.size >> (8 * i)));
  out.insert(out.end(), proof.digest.begin(), proof.digest.end());
}

// The caller must pass at least 40 bytes; DecodeKeptFile's size check ensures this.
FileProof GetProof(std::span<const std::uint8_t> bytes) {
  FileProof proof;
  proof.size = le::Load<std::uint64_t>(bytes, 0);
  std::copy_n(bytes.begin() + 8, proof.digest.size(), proof.digest.begin());
  return proof;
}

}  // namespace

// Reads in 64 KiB chunks, and the size counts only the bytes hashed. A read error partway through
// gives nullopt, not a partial proof; an empty file gives size 0.
std::optional<FileProof> ProveFile(const std::u16string& path) {
  const UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  digest::Sha256 sha;
  FileProof proof;
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) return std::nullopt;
    if (read == 0) break;
    sha.Update(std::span(chunk).first(read));
    proof.size += read;
  }
  proof.digest = sha.Finish();
  return proof;
}

std::vector<std::uint8_t> EncodeKeptFile(const KeptFile& file) {
  std::vector<std::uint8_t> out;
  out.reserve(kKeptFileRecordSize);
  PutProof(out, file.kept);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(file.lastWrite >> (8 * i)));
  PutProof(out, file.package);
  return out;
}

// A record that is longer or shorter than 88 bytes is rejected outright.
std::optional<KeptFile> DecodeKeptFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kKeptFileRecordSize) return std::nullopt;
  KeptFile file;
  file.kept = GetProof(bytes.first(40));
  file.lastWrite = le::Load<std::uint64_t>(bytes, 40);
  file.package = GetProof(bytes.subspan(48));
  return file;
}

std::u16string BackupFolderOf(std::u16string_view owner) { return WindowsFolder() + std::u16string(kBackupRoot) + u"\\" + Hex(owner); }

// Names the copy by a hash of the whole path, so files with the same name in different folders do
// not collide.
std::u16string BackupPathOf(std::u16string_view folder, std::u16string_view path) {
  return std::u16string(folder) + u"\\" + Hex(path);
}

std::optional<KeptFile> KeepFile(std::u16string_view folder, const std::u16string& path) {
  if (!MakeBackupFolder(folder)) return std::nullopt;
  const std::u16string copy = BackupPathOf(folder, path);
  // Clears a leftover copy's read-only flag so that CopyFileW can overwrite it; when no copy
  // exists, the call simply fails.
  SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
  KeptFile file;
  const auto time = LastWriteOf(path);
  // The time comes from the original before copying. On failure no record is returned.
  if (!time || !CopyFileW(path.c_str(), copy.c_str(), FALSE)) return std::nullopt;
  // The proof is taken from the copy, because the copy is what PutBackFile checks later.
  const auto proof = ProveFile(copy);
  if (!proof) {
    // A copy that cannot be proven is removed, so no unrecorded copy is left in the folder.
    DeleteFileW(copy.c_str());
    return std::nullopt;
  }
  file.kept = *proof;
  file.lastWrite = *time;
  return file;
}

// On failure `file.package` is left as it was, and false is returned.
bool NotePackageCopy(KeptFile& file, const std::u16string& path) {
  const auto proof = ProveFile(path);
  if (proof) file.package = *proof;
  return proof.has_value();
}

void DropKeptCopy(std::u16string_view folder, std::u16string_view path) {
  const std::u16string copy = BackupPathOf(folder, path);
  SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(copy.c_str());
}

// The kept copy is checked first. A missing copy proves as nullopt, which never equals a
// FileProof, so it gives kNotProven.
PutBack PutBackFile(std::u16string_view folder, const std::u16string& path, const KeptFile& file) {
  const std::u16string copy = BackupPathOf(folder, path);
  if (ProveFile(copy) != file.kept) return PutBack::kNotProven;
  // A file that is gone skips this check and is recreated from the copy. An existing file that
  // cannot be read also fails the comparison, so it gives kUserChanged.
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES && ProveFile(path) != file.package) {
    return PutBack::kUserChanged;
  }
  // Clears a read-only flag so that CopyFileW can overwrite the file.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!CopyFileW(copy.c_str(), path.c_str(), FALSE)) return PutBack::kFailed;
  // A read-only file comes back read-only, with its time set before.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A failure to set the time is not reported; the result is still kRestored.
  SetLastWrite(path, file.lastWrite);
  SetFileAttributesW(path.c_str(), attributes);
  // The copy is dropped only after the write succeeded.
  DropKeptCopy(folder, path);
  return PutBack::kRestored;
}

// RemoveDirectoryW fails on a folder that is not empty, so this removes only an empty folder; the
// "\Installer" level above it stays.
void RemoveBackupFolder(std::u16string_view folder) {
  const std::u16string path(folder);
  RemoveDirectoryW(path.c_str());
}

}  // namespace zk::keep
