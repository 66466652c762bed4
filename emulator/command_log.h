// The emulator's command log: one JSON object a line for every message in
// and out (direction, transport, class, code, lengths, request id), and for
// every USB command taken and completed (operation code, data lengths, id). It never
// holds the bytes of a message, so nothing secret reaches a trace. Tests wait
// on it for what the emulator has done, instead of sleeping.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zk::emu {

struct LogEntry {
  enum class Direction { kIn, kOut };
  enum class Transport { kTcp, kUdp, kUsb };
  Direction direction = Direction::kIn;
  Transport transport = Transport::kTcp;
  std::uint8_t messageClass = 0;
  std::uint16_t code = 0;         // USB: the operation code
  std::size_t length = 0;         // bytes received or written (USB: data out, data in)
  std::uint64_t declared = 0;     // 8 + 4 x word count
  std::uint32_t requestId = 0;    // USB: the message id
  std::string note;               // what the emulator made of it ("refused", "split 3", ...)
};

std::string ToJson(const LogEntry& entry);

// The log keeps at least the last kKeptLogEntries in memory and at most
// twice as many (the file has every one): a long job's memory stays flat.
inline constexpr std::size_t kKeptLogEntries = 4096;

// Drops the oldest of `entries` once they reach twice `kept`, leaving the
// last `kept`: amortised, the records of a long run cost nothing extra.
template <class Entry>
void TrimToLast(std::vector<Entry>& entries, std::size_t kept) {
  if (entries.size() < 2 * kept) return;
  entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kept));
}

class CommandLog {
 public:
  // Also appends every line to `file` when it is not empty.
  explicit CommandLog(const std::filesystem::path& file = {});

  void Add(LogEntry entry);
  // The entries kept, the oldest first.
  std::vector<LogEntry> Entries() const;

  // Waits until `done` holds for the entries, for at most `realLimit` (a
  // bound for a broken test, not a delay). Returns whether it held.
  bool WaitUntil(const std::function<bool(const std::vector<LogEntry>&)>& done,
                 std::chrono::milliseconds realLimit = std::chrono::seconds(30)) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<LogEntry> entries_;
  std::ofstream file_;
};

}  // namespace zk::emu
