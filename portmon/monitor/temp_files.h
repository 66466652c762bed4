// The two temporary files of a card: file A holds the front side's records
// (the first card's also the job-start record), file B the back side's.
// They live in a folder private to the monitor and its user,
// <temp><prefix>JOBS\<uid> (mode 0700, files 0600), inside the folder every
// user's monitor shares (open to all and sticky, made by the administrator's
// set-up or by this user); when another user took that name first (a folder
// or a link of theirs), in a folder of the user's own of a fresh name,
// <uid>.<digits>, found again by later jobs. The files are named <prefix><nnn>A.TMP and <prefix><nnn>B.TMP with
// the first free number from 001 to 999. A file carries a lock from its
// creation to its deletion, also while it is closed between writing and
// printing, so a monitor starting meanwhile sweeps only files nobody holds.
#pragma once

#include "platform/posix/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace zk::portmon {

inline constexpr int kFirstTempNumber = 1;
inline constexpr int kLastTempNumber = 999;

struct TempFile {
  std::u16string path;  // Windows form; empty when none
  posix::UniqueFd fd;
  posix::UniqueFd hold;  // the lock's descriptor, until the file is deleted
};

struct TempFiles {
  TempFile a;
  TempFile b;
};

// The user's private folder in Windows form, with a trailing backslash;
// created when missing. None when no folder can be made private to this
// user, or when the shared folder above it could be changed by another user.
std::optional<std::u16string> TempFolder();

// File names for a number: <prefix><nnn>A.TMP / B.TMP.
std::u16string TempFileName(int number, char16_t side);

// Creates the next free pair (CREATE_NEW semantics, no link followed). File A
// of a number whose file B cannot be created is deleted again. False with
// the last error set when no number is free.
bool CreateTempFiles(TempFiles& files);
// Opens both files of the pair for reading. ERROR_INVALID_HANDLE for an
// empty path; file A is closed again when B cannot be opened.
bool OpenTempFilesForRead(TempFiles& files);
// Closes both; true only when both were open.
bool CloseTempFiles(TempFiles& files);
// Deletes both and clears their paths; true only when both deletions
// succeeded.
bool DeleteTempFiles(TempFiles& files);
// Writes all bytes; false with the last error set.
bool WriteTempFile(const TempFile& file, std::span<const std::uint8_t> bytes);

// Deletes regular files of the user's own folders that look like ours and
// that no one holds; anything else, and every other user's folder, is left
// alone.
void SweepStaleTempFiles();

}  // namespace zk::portmon
