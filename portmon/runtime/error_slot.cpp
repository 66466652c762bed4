// One-time initialisation and the per-thread RtouErrorCode.
#include "platform/system/system_mutex.h"
#include "platform/win32/last_error.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"
#include "product/product_build.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> initialised{false};
pthread_key_t slotKey;
std::atomic<bool> haveKey{false};
pthread_once_t keyOnce = PTHREAD_ONCE_INIT;

// Thread detach: the slot of a thread that ends goes with it.
void FreeSlot(void* slot) { std::free(slot); }

// Keeps the Win32 last error as it was across the library's bookkeeping.
class PreservedLastError {
 public:
  PreservedLastError() : saved_(GetLastError()) {}
  ~PreservedLastError() { SetLastError(saved_); }
  PreservedLastError(const PreservedLastError&) = delete;
  PreservedLastError& operator=(const PreservedLastError&) = delete;

 private:
  DWORD saved_;
};

__attribute__((destructor)) void ReleaseSlotKey() {
  if (!haveKey.exchange(false)) return;
  FreeSlot(pthread_getspecific(slotKey));
  pthread_setspecific(slotKey, nullptr);
  pthread_key_delete(slotKey);
}

void CreateSlotKey() {
  if (pthread_key_create(&slotKey, FreeSlot) == 0) haveKey.store(true);
}

// The storage index exists from the first use on, as it does from process
// attach where the loader runs the library's entry.
void EnsureSlotKey() { pthread_once(&keyOnce, &CreateSlotKey); }

}  // namespace

BOOL CouInitLibrary() {
  if (initialised.load(std::memory_order_acquire)) return TRUE;
  PreservedLastError keep;
  zk::system::SystemMutex mutex(zk::product::CurrentBuild().runtime.initMutex);
  // Another user may hold the machine-wide mutex for good: past the bounded
  // wait the library starts without it, as all it guards (the slot key) is
  // this process's own and pthread_once makes that once.
  const bool owned = mutex.Valid() && mutex.Lock();
  EnsureSlotKey();
  initialised.store(true, std::memory_order_release);
  if (owned) mutex.Unlock();
  return TRUE;
}

OU_TLS_STRUCT_tag* CouGetTlsStruct() {
  EnsureSlotKey();
  if (!haveKey.load()) return nullptr;
  auto* slot = static_cast<OU_TLS_STRUCT_tag*>(pthread_getspecific(slotKey));
  if (slot != nullptr) return slot;
  slot = static_cast<OU_TLS_STRUCT_tag*>(std::calloc(1, sizeof(OU_TLS_STRUCT_tag)));
  if (slot == nullptr) return nullptr;
  if (pthread_setspecific(slotKey, slot) != 0) {
    std::free(slot);
    return nullptr;
  }
  return slot;
}

void CouSetLastError(DWORD code) {
  PreservedLastError keep;
  if (OU_TLS_STRUCT_tag* slot = CouGetTlsStruct()) slot->code = code;
}

void CouFreeTlsThread() {
  if (!haveKey.load()) return;
  FreeSlot(pthread_getspecific(slotKey));
  pthread_setspecific(slotKey, nullptr);
}

extern "C" DWORD RtouGetLastError() {
  PreservedLastError keep;
  if (!CouInitLibrary()) return zk::rt::kNoThreadStorage;
  OU_TLS_STRUCT_tag* slot = CouGetTlsStruct();
  return slot == nullptr ? zk::rt::kNoThreadStorage : slot->code;
}

extern "C" DWORD RtouGetCoreVersion() { return zk::rt::kCoreVersion; }
