// The folder one conversion keeps its work files in: made fresh for the call
// (mode 0700, in the user's runtime folder when there is one), so that two
// calls never meet, and removed with everything in it when the call ends.
// Its name carries the calling process's pid and start time: the folder of
// a caller killed mid-conversion, an unencrypted key perhaps in it, is
// removed when the next folder is made.
#pragma once

#include "platform/posix/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace zk::certconv {

// The fixed names of the work files.
inline constexpr char kInputFile[] = "GMN12CE0.tmp";        // the caller's PKCS#12 or DER bytes
inline constexpr char kCertificateFile[] = "GMN12CE1.tmp";  // certificate (or converted DER) in PEM
inline constexpr char kKeyFile[] = "GMN12CE2.tmp";          // the private key in PEM, unencrypted
inline constexpr char kErrorFile[] = "GMN12SSL.err";        // the program's error output

// What reading a work file gave: its first bytes, or the step that failed.
struct FileRead {
  enum class Failure { kNone, kOpen, kRead, kClose } failure = Failure::kNone;
  std::size_t size = 0;  // bytes read, at most the room given
};

class WorkFolder {
 public:
  // Check Ok(): the folder may not have been made.
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  bool Ok() const { return static_cast<bool>(folder_); }
  int Descriptor() const { return folder_.Get(); }

  // A new file, created exclusively with mode 0600 and without following a
  // link, open for writing; invalid on failure.
  posix::UniqueFd Create(const char* name) const;
  // An existing file, open for reading without following a link.
  posix::UniqueFd Open(const char* name) const;

  // Writes `bytes` to a new file and closes it; false when any step fails.
  bool WriteFile(const char* name, std::span<const std::uint8_t> bytes) const;
  // Reads an existing file into `room` until its end or until `room` is full.
  FileRead ReadFile(const char* name, std::span<std::uint8_t> room) const;

 private:
  std::filesystem::path path_;
  posix::UniqueFd folder_;
};

}  // namespace zk::certconv
