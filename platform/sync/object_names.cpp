#include "platform/sync/object_names.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace zk::sync {
namespace {

class ObjectNames {
 public:
  // The live object of that name, or the one `make` creates (nullptr when it
  // fails). `existed` tells which.
  std::shared_ptr<KernelObject> FindOrAdd(std::u16string_view name, const ObjectFactory& make, bool& existed) {
    std::lock_guard lock(mutex_);
    auto it = names_.find(name);
    if (it != names_.end()) {
      if (auto object = it->second.lock()) {
        existed = true;
        return object;
      }
    }
    existed = false;
    auto object = make();
    if (!object) return nullptr;
    if (it != names_.end()) {
      it->second = object;
    } else {
      SweepIfGrown();
      names_.emplace(std::u16string(name), object);
    }
    return object;
  }

 private:
  // Dead names are dropped when the map has doubled, so it stays bounded by
  // twice the live names.
  void SweepIfGrown() {
    if (names_.size() < sweepAt_) return;
    std::erase_if(names_, [](const auto& entry) { return entry.second.expired(); });
    sweepAt_ = std::max<std::size_t>(kMinSweep, names_.size() * 2);
  }

  static constexpr std::size_t kMinSweep = 64;

  std::mutex mutex_;
  std::map<std::u16string, std::weak_ptr<KernelObject>, std::less<>> names_;
  std::size_t sweepAt_ = kMinSweep;
};

ObjectNames& Names() {
  static ObjectNames& names = *new ObjectNames;
  return names;
}

}  // namespace

HANDLE CreateNamedObject(const WCHAR* name, const ObjectFactory& make, KindCheck isSameKind) {
  std::shared_ptr<KernelObject> object;
  bool existed = false;
  if (name == nullptr || *name == u'\0') {
    object = make();
  } else {
    object = Names().FindOrAdd(name, make, existed);
  }
  if (!object) return nullptr;
  if (existed && !isSameKind(*object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HANDLE handle = OpenHandle(std::move(object));
  if (handle == nullptr) return nullptr;
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

}  // namespace zk::sync
