/*
 * Turns each LogEntry into one JSON line and keeps the entries in memory under one mutex. Add
 * writes the line to the append-mode file when one is open, trims the list, appends the entry and
 * then wakes every waiter. Entries returns a copy of the list taken under the lock. WaitUntil
 * sleeps on the same condition variable until a test's predicate over the list holds or the time
 * limit passes.
 */
#include "emulator/command_log.h"

#include <cstdio>

namespace zk::emu {

std::string ToJson(const LogEntry& e) {
  char head[200];
  // USB entries carry the operation code and request id but no class or declared length; TCP and
  // UDP entries carry both.
  if (e.transport == LogEntry::Transport::kUsb) {
    std::snprintf(head, sizeof head,
                  "{\"dir\":\"%s\",\"transport\":\"usb\",\"opcode\":\"0x%02X\",\"length\":%zu,\"request_id\":\"0x%08X\"",
                  e.direction == LogEntry::Direction::kIn ? "in" : "out", unsigned{e.code}, e.length, e.requestId);
  } else {
    std::snprintf(head, sizeof head,
                  "{\"dir\":\"%s\",\"transport\":\"%s\",\"class\":\"0x%02X\",\"code\":%u,\"length\":%zu,"
                  "\"declared\":%llu,\"request_id\":\"0x%08X\"",
                  e.direction == LogEntry::Direction::kIn ? "in" : "out",
                  e.transport == LogEntry::Transport::kTcp ? "tcp" : "udp", unsigned{e.messageClass},
                  unsigned{e.code}, e.length, static_cast<unsigned long long>(e.declared), e.requestId);
  }
  std::string line = head;
  if (!e.note.empty()) {
    // Notes are the emulator's own words; quotes and controls are left out.
    line += ",\"note\":\"";
    for (const char c : e.note) {
      // Dropping instead of escaping keeps each line valid JSON: a note of say "hi" followed by a
      // newline comes out as say hi.
      if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) line += c;
    }
    line += '"';
  }
  line += '}';
  return line;
}

CommandLog::CommandLog(const std::filesystem::path& file) {
  // Append mode keeps lines already in the file; an empty path leaves the log in memory only.
  if (!file.empty()) file_.open(file, std::ios::app);
}

void CommandLog::Add(LogEntry entry) {
  {
    const std::lock_guard lock(mutex_);
    if (file_.is_open()) {
      file_ << ToJson(entry) << '\n';
      // Flushed after each line so the file is complete up to the last entry even if the process
      // stops abruptly.
      file_.flush();
    }
    // Trimming comes before the push: with 4096 kept, the list grows to 8192, is cut back to 4096
    // and then gets the new entry, so it holds between 4096 and 8192 entries once full.
    TrimToLast(entries_, kKeptLogEntries);
    entries_.push_back(std::move(entry));
  }
  // Notified after the lock is released, so a woken waiter can take the mutex at once.
  changed_.notify_all();
}

std::vector<LogEntry> CommandLog::Entries() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

bool CommandLog::WaitUntil(const std::function<bool(const std::vector<LogEntry>&)>& done,
                           std::chrono::milliseconds realLimit) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked before any wait, so a condition already met returns true at once;
  // false comes back only when the limit passes with it still unmet.
  return changed_.wait_for(lock, realLimit, [&] { return done(entries_); });
}

}  // namespace zk::emu
