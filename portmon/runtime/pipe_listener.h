// The multi-instance overlapped pipe listener (in memory only).
#pragma once

#include "platform/pipe/named_pipe.h"
#include "portmon/runtime/rtou.h"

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
};

struct OU_PIPE_CLINENT_INFO_tag {
  OU_PIPE_LISTENER_INFO_tag* listener = nullptr;
  HANDLE pipe = nullptr;
  OVERLAPPED overlapped{};
};
