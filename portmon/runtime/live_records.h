// The server, message and session records this process has handed out.
// A handle is a token looked up here before anything is read through it, so
// a closed or made-up handle is refused instead of reaching freed memory.
// Tokens are multiples of four below 2^31, never reused, so they also fit
// the 32-bit handle fields of the x86 builds' records.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace zk::rt {

// One sequence for servers, messages and sessions: a handle of one kind is
// never a live handle of another.
inline std::atomic<std::uintptr_t> liveRecordTokens{0x1000};

template <class Record>
class LiveRecords {
 public:
  // nullptr when the tokens have run out.
  void* Add(std::shared_ptr<Record> record) {
    const std::uintptr_t token = liveRecordTokens.fetch_add(4);
    if (token >= kLastToken) return nullptr;
    void* handle = reinterpret_cast<void*>(token);
    std::lock_guard guard(lock_);
    records_[handle] = std::move(record);
    return handle;
  }
  // The record when the handle is live and its magic words and size match.
  std::shared_ptr<Record> Find(const void* handle) const {
    std::lock_guard guard(lock_);
    const auto it = records_.find(handle);
    if (it == records_.end() || !it->second->Intact()) return nullptr;
    return it->second;
  }
  std::shared_ptr<Record> Remove(const void* handle) {
    std::lock_guard guard(lock_);
    const auto it = records_.find(handle);
    if (it == records_.end()) return nullptr;
    auto record = std::move(it->second);
    records_.erase(it);
    return record;
  }
  // Drops every record `which` picks; they are returned to be released
  // outside the lock.
  template <class Which>
  std::vector<std::shared_ptr<Record>> RemoveIf(Which which) {
    std::vector<std::shared_ptr<Record>> removed;
    std::lock_guard guard(lock_);
    for (auto it = records_.begin(); it != records_.end();) {
      if (which(*it->second)) {
        removed.push_back(std::move(it->second));
        it = records_.erase(it);
      } else {
        ++it;
      }
    }
    return removed;
  }

 private:
  static constexpr std::uintptr_t kLastToken = 0x7FFFFFF0;
  mutable std::mutex lock_;
  std::map<const void*, std::shared_ptr<Record>> records_;
};

// A process-wide registry that is never destroyed (delivery threads may
// still look handles up while the process exits), kept in static storage so
// that unloading the library leaves no heap block behind.
template <class Record>
LiveRecords<Record>& ImmortalRecords() {
  alignas(LiveRecords<Record>) static unsigned char storage[sizeof(LiveRecords<Record>)];
  static LiveRecords<Record>* records = new (storage) LiveRecords<Record>;
  return *records;
}

}  // namespace zk::rt
