// zkrtserve: a message server that answers each sent message with its tag,
// a colon and the message, for trying the runtime and the manager service
// across processes. Prints "ready" on standard error once registered.
//
//   zkrtserve NAME [--tag TAG] [--no-callback] [--count N]
//
// Ends after N messages (default: on SIGTERM or SIGINT).
#include "platform/sync/event.h"
#include "platform/text/utf.h"
#include "portmon/runtime/rtou.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct Options {
  std::string name;
  std::string tag = "echo";
  bool callback = true;
  long count = -1;
};

struct State {
  std::string tag;
  std::atomic<long> left;
  zk::Event done{zk::ResetMode::Manual};
};

void OnMessage(HANDLE server, HANDLE message, void* userData, const BYTE* payload, DWORD length) {
  auto* state = static_cast<State*>(userData);
  const std::string reply = state->tag + ":" + std::string(reinterpret_cast<const char*>(payload), length);
  // Posted messages expect nothing; the answer then fails with 0x3006.
  RtouResponseMessage(server, message, reply.data(), static_cast<DWORD>(reply.size()));
  RtouCloseMessage(server, message);
  if (state->left.fetch_sub(1) == 1) state->done.Set();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tag" && i + 1 < argc) {
      options.tag = argv[++i];
    } else if (arg == "--no-callback") {
      options.callback = false;
    } else if (arg == "--count" && i + 1 < argc) {
      options.count = std::strtol(argv[++i], nullptr, 10);
    } else if (options.name.empty()) {
      options.name = arg;
    } else {
      std::fprintf(stderr, "usage: zkrtserve NAME [--tag TAG] [--no-callback] [--count N]\n");
      return 2;
    }
  }
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  State state;
  state.tag = options.tag;
  state.left = options.count;
  const std::u16string name = zk::text::Widen(options.name);
  HANDLE server = RtouInitServerW(name.c_str());
  if (server == nullptr) {
    std::fprintf(stderr, "error: 0x%04X\n", RtouGetLastError());
    return 1;
  }
  if (options.callback) RtouSetMessageCallback(server, &OnMessage, &state);
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);

  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    state.done.Set();
  });
  state.done.Wait();
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  const BOOL closed = RtouCloseServer(server);
  std::printf("closed %s 0x%04X\n", closed ? "ok" : "failed", RtouGetLastError());
  return closed ? 0 : 1;
}
