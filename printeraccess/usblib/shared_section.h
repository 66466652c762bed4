// The memory every process of one build of the USB library shares: a busy
// mark per target number 0..6 and a command log of the last 100 commands per
// target. It is POSIX shared memory named per sysroot and build, created
// readable and writable by its owner only; whoever maps it while no other
// process has it mapped zeroes it (under a file lock), and a section of the
// wrong size is refused. Its contents are never trusted: counts and indices
// are clamped before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zk::usb {

inline constexpr int kTargetCount = 7;
inline constexpr std::size_t kTargetSlotSize = 8;
inline constexpr std::size_t kTargetSlotsSize = 64;  // 7 x 8, padded
inline constexpr std::size_t kLogEntries = 100;
inline constexpr std::size_t kLogEntrySize = 40;
inline constexpr std::size_t kLogHeaderSize = 16;
inline constexpr std::size_t kCommandLogSize = kLogHeaderSize + kLogEntries * kLogEntrySize;
inline constexpr std::size_t kSectionSize = kTargetSlotsSize + kTargetCount * kCommandLogSize;
static_assert(kCommandLogSize == 4016);
static_assert(kSectionSize == 28176);

// CommandLog fields.
inline constexpr std::size_t kLogCountOffset = 0;
inline constexpr std::size_t kLogWriteIndexOffset = 4;
inline constexpr std::size_t kLogOldestIndexOffset = 8;

// CommandLogEntry fields.
inline constexpr std::size_t kEntryStartOffset = 0;
inline constexpr std::size_t kEntryEndOffset = 8;
inline constexpr std::size_t kEntryResultOffset = 16;
inline constexpr std::size_t kEntryRepeatOffset = 20;
inline constexpr std::size_t kEntryCdbLengthOffset = 24;
inline constexpr std::size_t kEntryCdbOffset = 25;
inline constexpr std::size_t kEntryCdbCapacity = 15;

constexpr bool ValidTarget(int target) { return target >= 0 && target < kTargetCount; }

// The name of this build's section in the current sysroot.
std::string SectionName();

// The section of this build in the current sysroot; empty when it cannot be
// mapped. Stays mapped for the life of the process.
std::span<std::uint8_t> Section();

// The bytes of one target's mark and log inside a section.
std::span<std::uint8_t> TargetSlotOf(std::span<std::uint8_t> section, int target);
std::span<std::uint8_t> CommandLogOf(std::span<std::uint8_t> section, int target);

// Holds the log lock of this build against the other threads and processes.
// Locked() is false when another process held it beyond the bounded wait.
class LogLock {
 public:
  LogLock();
  ~LogLock();
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace zk::usb
