#include "platform/sync/handle.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <mutex>
#include <vector>

namespace zk::sync {
namespace {

// Token layout: bits 0-1 zero, bits 2-19 slot index + 1, bits 20-30 the
// slot's generation, bit 31 zero.
constexpr unsigned kIndexShift = 2;
constexpr unsigned kIndexBits = 18;
constexpr unsigned kGenerationShift = kIndexShift + kIndexBits;
constexpr unsigned kGenerationBits = 11;
constexpr std::uint32_t kMaxSlots = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerationMask = (1u << kGenerationBits) - 1;
constexpr std::size_t kReuseDelay = 1024;

struct Slot {
  std::uint32_t generation = 0;
  std::shared_ptr<KernelObject> object;
};

class HandleTable {
 public:
  HANDLE Open(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(mutex_);
    std::uint32_t index;
    // A freed slot waits behind kReuseDelay others before reuse, so a stale
    // token only comes back to life after millions of closes.
    if (free_.size() > kReuseDelay || (!free_.empty() && slots_.size() == kMaxSlots)) {
      index = free_.front();
      free_.pop_front();
    } else if (slots_.size() < kMaxSlots) {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      return nullptr;
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    const std::uintptr_t token = (std::uintptr_t{slot.generation} << kGenerationShift) |
                                 (std::uintptr_t{index + 1} << kIndexShift);
    return reinterpret_cast<HANDLE>(token);
  }

  std::shared_ptr<KernelObject> Find(HANDLE handle) {
    std::lock_guard lock(mutex_);
    const Slot* slot = SlotOf(handle);
    return slot != nullptr ? slot->object : nullptr;
  }

  // The object leaves the table under the lock but is destroyed outside it,
  // so a destructor may use the table again.
  std::shared_ptr<KernelObject> Close(HANDLE handle) {
    std::lock_guard lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (slot == nullptr) return nullptr;
    std::shared_ptr<KernelObject> object = std::move(slot->object);
    slot->object.reset();
    slot->generation = (slot->generation + 1) & kGenerationMask;
    free_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
    return object;
  }

 private:
  Slot* SlotOf(HANDLE handle) {
    const auto token = reinterpret_cast<std::uintptr_t>(handle);
    if ((token & ((std::uintptr_t{1} << kIndexShift) - 1)) != 0) return nullptr;
    if (token >> (kGenerationShift + kGenerationBits) != 0) return nullptr;
    const std::uintptr_t number = (token >> kIndexShift) & kMaxSlots;
    if (number == 0 || number > slots_.size()) return nullptr;
    Slot& slot = slots_[number - 1];
    if (slot.object == nullptr || slot.generation != (token >> kGenerationShift)) return nullptr;
    return &slot;
  }

  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::deque<std::uint32_t> free_;  // oldest first
};

// Never destroyed: threads still running while the process exits may close
// their handles.
HandleTable& Table() {
  static HandleTable& table = *new HandleTable;
  return table;
}

}  // namespace

HANDLE OpenHandle(std::shared_ptr<KernelObject> object) {
  HANDLE handle = Table().Open(std::move(object));
  if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

std::shared_ptr<KernelObject> ObjectOf(HANDLE handle) { return Table().Find(handle); }

void SetInvalidHandleError() { SetLastError(ERROR_INVALID_HANDLE); }

void ThrowLastError(const char* call) {
  throw std::runtime_error(std::string(call) + " failed with error " + std::to_string(GetLastError()));
}

HANDLE DuplicateObjectHandle(HANDLE handle) {
  auto object = ObjectOf(handle);
  if (!object) {
    SetInvalidHandleError();
    return nullptr;
  }
  return OpenHandle(std::move(object));
}

}  // namespace zk::sync

BOOL CloseHandle(HANDLE handle) {
  if (!zk::sync::Table().Close(handle)) {
    zk::sync::SetInvalidHandleError();
    return FALSE;
  }
  return TRUE;
}
