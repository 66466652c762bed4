// The memory every process of one build of the USB library shares: a busy
// mark per target number 0..6, a command log of the last 100 commands per
// target, and after them the holder of each mark. It is POSIX shared memory
// named per sysroot and build, readable and writable by every local user,
// as are its lock files; whoever maps it while no other process has it
// mapped zeroes it (under a file lock), and a section of the wrong size is
// refused. Its contents are never trusted: counts and indices are clamped
// before use. Any user's process could hold one of its locks, or take its
// name first: no lock is waited for longer than kSectionLockWaitMs, and a
// name another user's object holds is passed over for a section of the
// user's own (whose marks keep that user's processes apart).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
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

// The holder of each target's mark, after the logs: a process killed while
// it holds a mark never releases it, and the pid with its start time tells
// the others that the holder is gone. Pid u32, 4 spare bytes, start time u64.
inline constexpr std::size_t kHolderTableOffset = kSectionSize;
inline constexpr std::size_t kHolderSize = 16;
inline constexpr std::size_t kHolderPidOffset = 0;
inline constexpr std::size_t kHolderStartOffset = 8;
inline constexpr std::size_t kMappedSectionSize = kHolderTableOffset + kTargetCount * kHolderSize;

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

// How long a process waits for one of the section's locks before it goes
// on without it: a log entry is then left out, a mark taken by its
// compare-and-exchange alone, a section mapped without clearing. A lock is
// held for a few memory updates; another user's process that keeps it
// slows a card by one such wait, never stops it.
inline constexpr std::uint32_t kSectionLockWaitMs = 500;

constexpr bool ValidTarget(int target) { return target >= 0 && target < kTargetCount; }

// The name of this build's section in the current sysroot, and of this
// user's own when another user's object holds that name.
std::string SectionName();
std::string OwnSectionName();

// The section of this build in the current sysroot; empty when it cannot be
// mapped. Stays mapped for the life of the process.
std::span<std::uint8_t> Section();

// The bytes of one target's mark and log inside a section.
std::span<std::uint8_t> TargetSlotOf(std::span<std::uint8_t> section, int target);
std::span<std::uint8_t> CommandLogOf(std::span<std::uint8_t> section, int target);
std::span<std::uint8_t> HolderOf(std::span<std::uint8_t> section, int target);

// Holds one of this build's locks against the other threads and processes.
// Locked() is false when another process held it beyond kSectionLockWaitMs
// (or, once it did, at the one try until it is had again).
class SectionLock {
 public:
  SectionLock(const SectionLock&) = delete;
  SectionLock& operator=(const SectionLock&) = delete;
  bool Locked() const { return fd_ >= 0; }

 protected:
  // Threads of this process share one open lock file, so they are kept
  // apart by `threads` first.
  SectionLock(std::mutex& threads, const char* fileSuffix);
  ~SectionLock();

 private:
  std::mutex& threads_;
  int fd_ = -1;
};

// Serialises the updates of the command logs.
class LogLock : public SectionLock {
 public:
  LogLock();
};

// Serialises taking the marks with recording their holders, and clearing
// the marks of holders that are gone.
class MarkLock : public SectionLock {
 public:
  MarkLock();
};

}  // namespace zk::usb
