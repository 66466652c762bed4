// The server, message and session records this process has handed out.
// A handle is looked up here before anything is read through it, so a
// closed or made-up handle is refused instead of reaching freed memory.
#pragma once

#include <map>
#include <memory>
#include <mutex>

namespace zk::rt {

template <class Record>
class LiveRecords {
 public:
  void* Add(std::shared_ptr<Record> record) {
    std::lock_guard guard(lock_);
    void* handle = record.get();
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

 private:
  mutable std::mutex lock_;
  std::map<const void*, std::shared_ptr<Record>> records_;
};

}  // namespace zk::rt
