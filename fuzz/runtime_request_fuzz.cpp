// Request headers and payloads as the manager service's and a server's
// dispatcher read them from a pipe. Input: one selector byte, two bytes of
// reply capacity, then the request. Neither reader may write beyond the
// reply buffer (ASan sees it: the buffer is exactly that long) or answer
// more than it; a bad header must end the connection.
#include "fuzz/fuzz_sysroot.h"
#include "platform/sync/event.h"
#include "platform/sysroot/sysroot.h"
#include "portmon/manager/manager_service.h"
#include "portmon/runtime/message_header.h"
#include "portmon/runtime/rtou.h"
#include "portmon/runtime/server_records.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using namespace zk::rt;

// Answers with as many bytes as the payload's first byte says, then closes.
void Answer(HANDLE server, HANDLE message, void*, const BYTE* payload, DWORD length) {
  static const BYTE filler[256] = {};
  const DWORD want = length == 0 ? 0 : payload[0];
  RtouResponseMessage(server, message, filler, want);
  RtouCloseMessage(server, message);
}

void* ServerHandle() {
  static void* handle = [] {
    auto server = std::make_shared<ServerRecord>();
    server->name = u"Fuzz";
    server->kind = CallbackKind::kMessage;
    server->callback = &Answer;
    return Servers().Add(server);
  }();
  return handle;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zk::fuzz::UseFuzzSysroot("rt-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool toManager = (data[0] & 1) != 0;
  const std::size_t capacity = data[1] | (static_cast<std::size_t>(data[2]) << 8);
  const std::vector<BYTE> request(data + 3, data + size);
  std::vector<BYTE> reply(capacity);
  const bool headerValid = RequestHeaderValid(request);
  if (toManager) {
    zk::manager::ManagerService service(0);
    service.Table().Register(u"Fuzz", ::getpid(), u"fuzz", ::getuid());
    const auto length = service.Handle({::getpid(), ::getuid(), u"fuzz"}, request, reply);
    if (length && (*length > reply.size() || !headerValid)) __builtin_trap();
    if (!length && headerValid && capacity >= kAnswerHeaderSize) __builtin_trap();
  } else {
    static zk::Event stop(zk::ResetMode::Manual);
    DWORD length = 0;
    const int kept = DispatchFromManager(const_cast<BYTE*>(request.data()), static_cast<DWORD>(request.size()),
                                         reply.data(), static_cast<DWORD>(reply.size()), &length, ServerHandle(),
                                         stop.Handle());
    if (kept && (length > reply.size() || !headerValid)) __builtin_trap();
  }
  return 0;
}
