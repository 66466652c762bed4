// The multi-instance overlapped pipe listener (in memory only).
#pragma once

#include "platform/pipe/named_pipe.h"
#include "portmon/runtime/rtou.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct OU_PIPE_LISTENER_INFO_tag {
  struct Instance {
    HANDLE pipe = nullptr;  // nullptr: empty slot
    OVERLAPPED overlapped{};
  };
  std::u16string pipeName;
  DWORD bufferSize = 0;
  DWORD defaultTimeout = 0;
  DWORD instances = 0;
  DWORD workerLimit = 0;
  std::vector<Instance> slots;
  std::vector<HANDLE> workers;  // nullptr: free slot
  std::vector<HANDLE> waitList;
  HANDLE stopEvent = nullptr;  // the caller's
  CouPipeRequestCallback callback = nullptr;
  void* context = nullptr;
  DWORD running = 0;
  OU_REFCOUNT_ALLOC_tag* heap = nullptr;

  // Set by an owner between init and the loop. With parkIdle a connection
  // waiting for its next request holds a worker only while the listener has
  // workers to spare: once the limit is reached (the shed event) idle ones
  // are handed back to the loop, which watches them and starts a worker
  // when their request arrives, so the worker limit bounds the exchanges in
  // progress, not the clients connected.
  bool parkIdle = false;
  HANDLE shed = nullptr;  // set while every worker runs (parkIdle only)
  // A reply the client has not taken within this time ends the connection.
  DWORD writeBoundMs = INFINITE;

  // The loop's own bookkeeping: the connection each worker serves, and the
  // parked connections (parkIdle only).
  std::vector<std::shared_ptr<OU_PIPE_CLINENT_INFO_tag>> served;
  std::vector<std::shared_ptr<OU_PIPE_CLINENT_INFO_tag>> parked;
};

struct OU_PIPE_CLINENT_INFO_tag {
  OU_PIPE_LISTENER_INFO_tag* listener = nullptr;
  HANDLE pipe = nullptr;
  OVERLAPPED overlapped{};
  BYTE* buffer = nullptr;  // requests, then replies; from the listener's heap
  bool resumed = false;    // the pending read has completed (parkIdle)
  std::atomic<bool> handedBack{false};  // the worker parked it and ended
};
