#include "printeraccess/usblib/target_state.h"

#include <algorithm>
#include <atomic>

#include "platform/clock/clock.h"
#include "platform/codec/little_endian.h"
#include "platform/process/process_identity.h"
#include "printeraccess/usblib/shared_section.h"

namespace zk::usb {
namespace {

constexpr ResultCode kTargetHeld = kResultTargetHeld;

std::atomic_ref<std::uint32_t> MarkOf(std::span<std::uint8_t> section, int target) {
  // The section is page-aligned and slots are 8 bytes apart.
  return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(TargetSlotOf(section, target).data()));
}

// Under the mark lock.
void RecordHolder(std::span<std::uint8_t> section, int target) {
  const auto self = process::CurrentProcessIdentity();
  const auto holder = HolderOf(section, target);
  le::Store<std::uint32_t>(holder, kHolderPidOffset, static_cast<std::uint32_t>(self.pid));
  le::Store<std::uint64_t>(holder, kHolderStartOffset, self.startTime);
}

// Under the mark lock: a mark whose holder has ended is cleared. A mark
// without a recorded holder is left alone.
void ClearIfHolderGone(std::span<std::uint8_t> section, int target) {
  auto mark = MarkOf(section, target);
  std::uint32_t taken = mark.load();
  if (taken == 0) return;
  const auto holder = HolderOf(section, target);
  const process::ProcessIdentity recorded{static_cast<pid_t>(le::Load<std::uint32_t>(holder, kHolderPidOffset)),
                                          le::Load<std::uint64_t>(holder, kHolderStartOffset)};
  if (recorded.pid <= 0 || process::IsStillRunning(recorded)) return;
  mark.compare_exchange_strong(taken, 0);
}

std::int64_t NowSeconds() {
  const std::int64_t ms = CurrentClock().WallMs();
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::uint32_t Clamped(std::span<const std::uint8_t> log, std::size_t offset, std::uint32_t limit) {
  return std::min(le::Load<std::uint32_t>(log, offset), limit);
}

std::span<std::uint8_t> EntryAt(std::span<std::uint8_t> log, std::uint32_t index) {
  return log.subspan(kLogHeaderSize + (index % kLogEntries) * kLogEntrySize, kLogEntrySize);
}

}  // namespace

// Marks are taken, and the marks of holders that are gone cleared, under
// the mark lock, each take recording its holder before its mark; so under
// the lock a taken mark always has its holder recorded. Releasing needs no
// lock: a holder record left behind with a free mark is never read. When
// another process keeps the lock past its bound, a mark is taken by its
// compare-and-exchange alone and its holder recorded after (never over
// another's), and no holder is judged gone meanwhile.
ResultCode TakeTargetSlot(int target, std::uint32_t operation) {
  const auto section = Section();
  if (!ValidTarget(target) || section.empty()) return kTargetHeld;
  const MarkLock lock;
  if (lock.Locked()) ClearIfHolderGone(section, target);
  auto mark = MarkOf(section, target);
  if (mark.load() != 0) return kTargetHeld;
  if (lock.Locked()) RecordHolder(section, target);
  std::uint32_t expected = 0;
  // A zero operation code would leave the mark looking free.
  if (!mark.compare_exchange_strong(expected, operation == 0 ? 0xFFFFFFFFu : operation)) return kTargetHeld;
  if (!lock.Locked()) RecordHolder(section, target);
  return kResultSuccess;
}

ResultCode IsTargetBusy(int target) {
  const auto section = Section();
  if (!ValidTarget(target) || section.empty()) return kTargetHeld;
  if (MarkOf(section, target).load() == 0) return kResultSuccess;
  const MarkLock lock;
  if (lock.Locked()) ClearIfHolderGone(section, target);
  return MarkOf(section, target).load() != 0 ? kTargetHeld : kResultSuccess;
}

void ReleaseTargetSlot(int target) {
  const auto section = Section();
  if (!ValidTarget(target) || section.empty()) return;
  MarkOf(section, target).store(0);
}

ResultCode LoggedResult(ResultCode result) {
  switch (result) {
    case kResultNotReadyD3: return SenseError(0x02D300);
    case kResultNotReadyD4: return SenseError(0x02D400);
    case kResultNotReadyD5: return SenseError(0x02D500);
    default: return result;
  }
}

void LogCommandStart(int target, std::span<const std::uint8_t> cdb) {
  const auto section = Section();
  if (!ValidTarget(target) || section.empty()) return;
  const LogLock lock;
  if (!lock.Locked()) return;
  const auto log = CommandLogOf(section, target);
  const std::uint32_t write = Clamped(log, kLogWriteIndexOffset, kLogEntries - 1);
  if (Clamped(log, kLogCountOffset, kLogEntries) == kLogEntries) {
    le::Store<std::uint32_t>(log, kLogCountOffset, kLogEntries - 1);
    le::Store<std::uint32_t>(log, kLogOldestIndexOffset, (write + 1) % kLogEntries);
  }
  const auto entry = EntryAt(log, write);
  const std::int64_t now = NowSeconds();
  le::Store(entry, kEntryStartOffset, now);
  le::Store(entry, kEntryEndOffset, now);
  le::Store<std::uint32_t>(entry, kEntryResultOffset, 0);
  le::Store<std::uint32_t>(entry, kEntryRepeatOffset, 0);
  const std::uint8_t length = cdb.size() == 6 ? 6 : 10;
  entry[kEntryCdbLengthOffset] = length;
  std::fill_n(entry.begin() + kEntryCdbOffset, kEntryCdbCapacity, 0);
  std::copy_n(cdb.begin(), std::min<std::size_t>(length, cdb.size()), entry.begin() + kEntryCdbOffset);
}

void LogCommandEnd(int target, ResultCode result) {
  const auto section = Section();
  if (!ValidTarget(target) || section.empty()) return;
  const LogLock lock;
  if (!lock.Locked()) return;
  const auto log = CommandLogOf(section, target);
  const std::uint32_t write = Clamped(log, kLogWriteIndexOffset, kLogEntries - 1);
  const std::uint32_t count = Clamped(log, kLogCountOffset, kLogEntries);
  const auto entry = EntryAt(log, write);
  const std::int64_t end = NowSeconds();
  le::Store(entry, kEntryEndOffset, end);
  const ResultCode logged = LoggedResult(result);
  le::Store<std::uint32_t>(entry, kEntryResultOffset,
                           logged < 0 ? Magnitude(logged) : static_cast<std::uint32_t>(logged));
  le::Store<std::uint32_t>(entry, kEntryRepeatOffset, 1);
  const auto advance = [&] { le::Store<std::uint32_t>(log, kLogWriteIndexOffset, (write + 1) % kLogEntries); };
  if (count == 0) {
    advance();
    le::Store<std::uint32_t>(log, kLogCountOffset, 1);
    return;
  }
  const auto previous = EntryAt(log, (write + kLogEntries - 1) % kLogEntries);
  const std::size_t compared = kEntryCdbOffset + std::min<std::size_t>(entry[kEntryCdbLengthOffset], kEntryCdbCapacity);
  const bool same = std::equal(entry.begin() + kEntryResultOffset, entry.begin() + kEntryRepeatOffset,
                               previous.begin() + kEntryResultOffset) &&
                    std::equal(entry.begin() + kEntryCdbLengthOffset, entry.begin() + static_cast<std::ptrdiff_t>(compared),
                               previous.begin() + kEntryCdbLengthOffset);
  if (same) {
    le::Store<std::uint32_t>(previous, kEntryRepeatOffset, le::Load<std::uint32_t>(previous, kEntryRepeatOffset) + 1);
    le::Store(previous, kEntryEndOffset, end);
    return;
  }
  advance();
  le::Store<std::uint32_t>(log, kLogCountOffset, std::min<std::uint32_t>(count + 1, kLogEntries));
}

}  // namespace zk::usb
