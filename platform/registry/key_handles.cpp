/*
 * Maps opaque HKEY tokens to shared KeyHandle records in one process-wide table guarded by a
 * mutex. The two kept hives need no table entry: FindKeyHandle builds a fresh full-access handle
 * to the root of the current sysroot's store on each call. AddKeyHandle hands out the next token
 * and CloseKeyHandle erases it.
 */
#include "platform/registry/key_handles.h"

#include <mutex>
#include <unordered_map>

namespace zk::registry::detail {

namespace {

// Tokens count up from here in steps of 4, like kernel handles, and are
// never reused; the hives' own values (0x80000000 and up) are skipped.
constexpr ULONG_PTR kFirstToken = 0x1000;
constexpr ULONG_PTR kPredefinedFirst = 0x80000000u;
constexpr ULONG_PTR kPredefinedEnd = 0x80000100u;

struct Table {
  std::mutex mutex;
  ULONG_PTR next = kFirstToken;
  std::unordered_map<ULONG_PTR, std::shared_ptr<const KeyHandle>> keys;
};

Table& Handles() {
  static auto* table = new Table;  // never destroyed: keys may be closed while exiting
  return *table;
}

ULONG_PTR TokenOf(HKEY key) { return reinterpret_cast<ULONG_PTR>(key); }

}  // namespace

std::shared_ptr<const KeyHandle> FindKeyHandle(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
    const HiveId hive = key == HKEY_LOCAL_MACHINE ? HiveId::kLocalMachine : HiveId::kCurrentUser;
    return std::make_shared<const KeyHandle>(
        KeyHandle{CurrentHiveStore(hive), {}, kRootKeyId, GrantedAccess(MAXIMUM_ALLOWED)});
  }
  Table& table = Handles();
  std::lock_guard lock(table.mutex);
  const auto it = table.keys.find(TokenOf(key));
  return it == table.keys.end() ? nullptr : it->second;
}

HKEY AddKeyHandle(KeyHandle key) {
  Table& table = Handles();
  auto shared = std::make_shared<const KeyHandle>(std::move(key));
  std::lock_guard lock(table.mutex);
  // Counting in steps of 4 from 0x1000, the counter lands exactly on 0x80000000 and is then moved
  // to 0x80000100, past the predefined handles.
  if (table.next >= kPredefinedFirst && table.next < kPredefinedEnd) {
    table.next = kPredefinedEnd;
  }
  const ULONG_PTR token = table.next;
  table.next += 4;
  table.keys.emplace(token, std::move(shared));
  return reinterpret_cast<HKEY>(token);
}

bool CloseKeyHandle(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
    return true;
  }
  // `closed` is declared before the lock, so it is destroyed after the lock is released; dropping
  // the last reference may destroy a HiveStore.
  std::shared_ptr<const KeyHandle> closed;  // released outside the lock
  Table& table = Handles();
  std::lock_guard lock(table.mutex);
  const auto it = table.keys.find(TokenOf(key));
  if (it == table.keys.end()) {
    return false;
  }
  closed = std::move(it->second);
  table.keys.erase(it);
  return true;
}

REGSAM GrantedAccess(REGSAM requested) {
  // For example, GENERIC_READ alone grants KEY_READ (0x20019), and KEY_QUERY_VALUE | GENERIC_WRITE
  // grants 0x20007. Bits outside these rights are dropped.
  REGSAM granted = requested & (KEY_ALL_ACCESS | KEY_WOW64_64KEY | KEY_WOW64_32KEY);
  if (requested & (MAXIMUM_ALLOWED | GENERIC_ALL)) {
    granted |= KEY_ALL_ACCESS;
  }
  if (requested & GENERIC_READ) {
    granted |= KEY_READ;
  }
  if (requested & GENERIC_WRITE) {
    granted |= KEY_WRITE;
  }
  if (requested & GENERIC_EXECUTE) {
    granted |= KEY_EXECUTE;
  }
  return granted;
}

}  // namespace zk::registry::detail
