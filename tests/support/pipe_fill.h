// Fills a pipe whose reader takes nothing: writes `message` on an overlapped
// handle until a write stays pending, which `w` then holds (its event
// `event`). Answers how many writes completed before it; gives up after
// `most` writes, leaving the last error of the last write.
#pragma once

#include "platform/pipe/named_pipe.h"

#include <span>

namespace zk::test {

inline int WriteUntilPending(HANDLE pipe, std::span<const BYTE> message, HANDLE event, OVERLAPPED& w,
                             int most = 100000) {
  int sent = 0;
  for (; sent < most; ++sent) {
    w = {};
    w.hEvent = event;
    if (!pipe::WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), nullptr, &w)) break;
  }
  return sent;
}

}  // namespace zk::test
