// Handle tokens: every object the engine hands out by handle lives in a
// table under a token that is never reused, so a stale or foreign handle is
// recognised instead of dereferenced.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zk::gdi::detail {

std::uintptr_t NextHandleToken();

template <class T>
class HandleTable {
 public:
  std::uintptr_t Add(std::shared_ptr<T> object) {
    const std::uintptr_t token = NextHandleToken();
    std::lock_guard lock(mutex_);
    objects_.emplace(token, std::move(object));
    return token;
  }
  std::shared_ptr<T> Find(std::uintptr_t token) const {
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(token);
    return it == objects_.end() ? nullptr : it->second;
  }
  std::shared_ptr<T> Remove(std::uintptr_t token) {
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(token);
    if (it == objects_.end()) return nullptr;
    auto object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<T>> objects_;
};

template <class H>
std::uintptr_t TokenOf(H handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}
template <class H>
H HandleOf(std::uintptr_t token) {
  return reinterpret_cast<H>(token);
}

}  // namespace zk::gdi::detail
