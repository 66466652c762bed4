// COUPM_NotifyClient: the process-wide registry of notify clients. Clients
// cannot register (the call answers 0x7008), so the table stays empty; the
// other calls keep their answers for any handle.
#include "portmon/runtime/printer_wrappers.h"
#include "portmon/runtime/result_codes.h"

#include "platform/sync/event.h"

#include <deque>
#include <map>
#include <mutex>

namespace {

struct QueuedEvent {
  DWORD flags = 0;
  DWORD value1 = 0;
  DWORD value2 = 0;
};

struct ClientEntry {
  DWORD mask = 0;
  zk::UniqueHandle event;
  std::deque<QueuedEvent> queue;
};

}  // namespace

struct OU_NOTIFY_CLIENT_TABLE {
  std::mutex lock;
  std::map<HANDLE, ClientEntry> clients;
};

COUPM_NotifyClient* COUPM_NotifyClient::sm_pThis = nullptr;

// new (std::nothrow) can leave table_ null; Initialize reports that, and each call checks for it.
COUPM_NotifyClient::COUPM_NotifyClient() : table_(new (std::nothrow) OU_NOTIFY_CLIENT_TABLE) {}

COUPM_NotifyClient::~COUPM_NotifyClient() = default;

// Creates the single instance only when none exists, so repeated calls keep the first one. Returns
// FALSE when either the instance or its table could not be allocated.
BOOL COUPM_NotifyClient::Initialize() {
  if (sm_pThis == nullptr) sm_pThis = new (std::nothrow) COUPM_NotifyClient;
  return sm_pThis != nullptr && sm_pThis->table_ != nullptr;
}

void COUPM_NotifyClient::Destroy() {
  delete sm_pThis;
  sm_pThis = nullptr;
}

// Always returns nullptr; the event created here only picks the error. It is kNotSupported when
// creation succeeded and kEventOrThreadFailed when it failed.
HANDLE COUPM_NotifyClient::Register(const WCHAR*, DWORD, BOOL) {
  zk::UniqueHandle probe(CreateEventW(TRUE, FALSE, nullptr));
  CouSetLastError(probe ? zk::rt::kNotSupported : zk::rt::kEventOrThreadFailed);
  return nullptr;
}

BOOL COUPM_NotifyClient::Unregister(HANDLE client) {
  if (!table_ || client == nullptr) {
    CouSetLastError(zk::rt::kUnknownNotifyClient);
    return FALSE;
  }
  std::lock_guard guard(table_->lock);
  // Nothing is ever added to clients, so erase finds no entry and every non-null handle ends in
  // kUnknownNotifyClient.
  if (table_->clients.erase(client) == 0) {
    CouSetLastError(zk::rt::kUnknownNotifyClient);
    return FALSE;
  }
  return TRUE;
}

BOOL COUPM_NotifyClient::GetEventInfo(HANDLE client, DWORD* flags, DWORD* value1, DWORD* value2) {
  if (!table_) {
    CouSetLastError(zk::rt::kUnknownNotifyClient);
    return FALSE;
  }
  std::lock_guard guard(table_->lock);
  const auto found = table_->clients.find(client);
  if (found == table_->clients.end()) {
    CouSetLastError(zk::rt::kUnknownNotifyClient);
    return FALSE;
  }
  ClientEntry& entry = found->second;
  // An empty queue resets the client's event before reporting kNoNotifyEvent, so the event no
  // longer reads as signalled while nothing is queued.
  if (entry.queue.empty()) {
    ResetEvent(entry.event.Get());
    CouSetLastError(zk::rt::kNoNotifyEvent);
    return FALSE;
  }
  const QueuedEvent e = entry.queue.front();
  entry.queue.pop_front();
  // The flags are masked with the client's mask, so a queued 0x6 under mask 0x2 reports 0x2. Null
  // out pointers are skipped.
  if (flags != nullptr) *flags = e.flags & entry.mask;
  if (value1 != nullptr) *value1 = e.value1;
  if (value2 != nullptr) *value2 = e.value2;
  return TRUE;
}
