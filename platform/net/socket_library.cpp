/*
 * Counts unreleased starts in one process-wide atomic: a start adds one when the version's low
 * byte, the major version, is at least 2 (0x0101 is refused).
 */
#include "platform/net/socket_library.h"

#include <atomic>

namespace zk::net {

namespace {
std::atomic<unsigned> g_starts{0};
}  // namespace

SocketErrorCode StartSocketLibrary(std::uint16_t version) {
  if ((version & 0xFF) < 2) return WSAVERNOTSUPPORTED;
  g_starts.fetch_add(1, std::memory_order_relaxed);
  return kWsaOk;
}

SocketErrorCode ReleaseSocketLibrary() {
  unsigned current = g_starts.load(std::memory_order_relaxed);
  // A failed exchange reloads `current`, so concurrent releases never take the count below zero.
  while (current != 0) {
    if (g_starts.compare_exchange_weak(current, current - 1, std::memory_order_relaxed)) return kWsaOk;
  }
  return WSANOTINITIALISED;
}

unsigned SocketLibraryStarts() { return g_starts.load(std::memory_order_relaxed); }

}  // namespace zk::net
