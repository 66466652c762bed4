// A Win32 wait on any number of handles: batches of 63 waited on by helper
// threads, with a cancel event in each batch when any handle will do. The
// cancel event goes last: a wait-any reports the lowest signalled index, so
// a handle already signalled is never hidden behind the cancel of a batch
// that started late.
#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "portmon/runtime/rtou.h"

#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kBatch = 63;
constexpr DWORD kWaitAbandoned0 = WAIT_ABANDONED_0;
constexpr DWORD kWaitFailed = WAIT_FAILED;

bool IsAbandoned(DWORD r, DWORD count) { return r >= kWaitAbandoned0 && r < kWaitAbandoned0 + count; }

}  // namespace

DWORD CouWaitForMultipleObjects(DWORD count, HANDLE const* handles, BOOL waitAll, DWORD milliseconds) {
  if (count <= MAXIMUM_WAIT_OBJECTS) return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
  const DWORD batches = (count + kBatch - 1) / kBatch;
  try {
    HANDLE cancel = nullptr;
    if (!waitAll) {
      cancel = CreateEventW(TRUE, FALSE);
      if (cancel == nullptr) return kWaitFailed;
    }
    zk::UniqueHandle cancelOwner(cancel);
    zk::Event oneDone(zk::ResetMode::Manual);
    std::vector<std::vector<HANDLE>> lists(batches);
    std::vector<DWORD> results(batches, kWaitFailed);
    for (DWORD b = 0; b < batches; ++b) {
      const DWORD first = b * kBatch;
      const DWORD last = first + kBatch < count ? first + kBatch : count;
      lists[b].assign(handles + first, handles + last);
      if (!waitAll) lists[b].push_back(cancel);
    }
    std::vector<std::thread> helpers;
    helpers.reserve(batches);
    for (DWORD b = 0; b < batches; ++b) {
      helpers.emplace_back([&, b] {
        results[b] = WaitForMultipleObjects(static_cast<DWORD>(lists[b].size()), lists[b].data(), waitAll,
                                            milliseconds);
        oneDone.Set();
      });
    }
    if (!waitAll) {
      oneDone.Wait();
      SetEvent(cancel);
    }
    for (auto& helper : helpers) helper.join();

    for (DWORD r : results) {
      if (r == WAIT_FAILED) return kWaitFailed;
    }
    if (waitAll) {
      DWORD abandoned = 0;
      bool anyAbandoned = false;
      for (DWORD b = 0; b < batches; ++b) {
        if (results[b] == WAIT_TIMEOUT) return WAIT_TIMEOUT;
      }
      for (DWORD b = 0; b < batches; ++b) {
        const DWORD r = results[b];
        if (IsAbandoned(r, static_cast<DWORD>(lists[b].size()))) {
          // The caller's index, not the position within the batch.
          abandoned = kWaitAbandoned0 + b * kBatch + (r - kWaitAbandoned0);
          anyAbandoned = true;
        }
      }
      return anyAbandoned ? abandoned : WAIT_OBJECT_0;
    }
    for (DWORD b = 0; b < batches; ++b) {
      const DWORD r = results[b];
      const auto own = static_cast<DWORD>(lists[b].size() - 1);  // without the cancel event
      if (r < WAIT_OBJECT_0 + own) return WAIT_OBJECT_0 + b * kBatch + r;
      if (IsAbandoned(r, own)) return kWaitAbandoned0 + b * kBatch + (r - kWaitAbandoned0);
    }
    return WAIT_TIMEOUT;
  } catch (...) {
    return kWaitFailed;
  }
}
