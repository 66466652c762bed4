// zkrtserve: a message server that answers each sent message with its tag,
// a colon and the message, for trying the runtime and the manager service
// across processes. Prints "ready" on standard error once registered.
//
//   zkrtserve NAME [--tag TAG] [--no-callback] [--count N]
//
// Ends after N messages (default: on SIGTERM or SIGINT).
#include "platform/process/program_usage.h"
#include "platform/sync/event.h"
#include "platform/text/utf.h"
#include "portmon/runtime/result_text.h"
#include "portmon/runtime/rtou.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr zk::process::ProgramUsage kUsage{
    "zkrtserve",
    "usage: zkrtserve NAME [--tag TAG] [--no-callback] [--count N]\n"
    "Registers the message server NAME with the manager service and answers each message sent to it\n"
    "with TAG (default echo), a colon and the message; ends after N messages, or on SIGTERM or SIGINT.\n"
    "Exit status 0 done, 1 the server failed, 2 bad usage.\n"};

struct Options {
  std::string name;
  std::string tag = "echo";
  bool callback = true;
  // -1 means no message limit.
  long count = -1;
};

// Shared by the callback and main. The waiter thread sets done on a signal, or the callback sets
// it on the last counted message.
struct State {
  std::string tag;
  // Messages still to answer. With no --count it starts at -1 and only goes down, so fetch_sub
  // never returns 1 and only a signal ends the server. With --count 3, the third message's
  // fetch_sub returns 1 and sets done.
  std::atomic<long> left;
  zk::Event done{zk::ResetMode::Manual};
};

void OnMessage(HANDLE server, HANDLE message, void* userData, const BYTE* payload, DWORD length) {
  auto* state = static_cast<State*>(userData);
  // The payload is taken by its given length, so it needs no terminator.
  const std::string reply = state->tag + ":" + std::string(reinterpret_cast<const char*>(payload), length);
  // Posted messages expect nothing; the answer then fails with 0x3006.
  RtouResponseMessage(server, message, reply.data(), static_cast<DWORD>(reply.size()));
  RtouCloseMessage(server, message);
  if (state->left.fetch_sub(1) == 1) state->done.Set();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const auto arguments = zk::process::Arguments(argc, argv);
  if (zk::process::AsksForHelp(arguments)) return zk::process::ShowUsage(kUsage);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string arg = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (arg == "--tag" && hasValue) {
      options.tag = arguments[++i];
    } else if (arg == "--no-callback") {
      options.callback = false;
    } else if (arg == "--count" && hasValue) {
      char* end = nullptr;
      options.count = std::strtol(arguments[++i], &end, 10);
      // end must reach the string's end and the value must be above 0: "5x" fails the first check,
      // "0" and "-2" the second.
      if (*end != '\0' || options.count <= 0) return zk::process::RefuseArguments(kUsage, "--count takes a number above 0");
    } else if (zk::process::LooksLikeOption(arg)) {
      return zk::process::RefuseOption(kUsage, arg);
    } else if (options.name.empty()) {
      options.name = arg;
    } else {
      return zk::process::RefuseArguments(kUsage, "one server name only");
    }
  }
  if (options.name.empty()) return zk::process::RefuseArguments(kUsage, "no server name");
  // The signals are blocked before any thread is made, so threads made later inherit the mask and
  // the signals stay pending for sigwait instead of ending the process.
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
    std::fprintf(stderr, "zkrtserve: cannot register %s: %s\n", options.name.c_str(),
                 zk::rt::DescribeResult(RtouGetLastError()).c_str());
    return 1;
  }
  // With --no-callback the server registers but answers nothing, and the counter is never touched,
  // so only a signal ends it.
  if (options.callback) RtouSetMessageCallback(server, &OnMessage, &state);
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);

  // sigwait runs on its own thread so that main can be woken either by a signal or by the count.
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    state.done.Set();
  });
  state.done.Wait();
  // When the count set done, the waiter is still in sigwait; this SIGTERM stays pending there
  // because it is blocked, which lets sigwait return and the join finish.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  const BOOL closed = RtouCloseServer(server);
  // Taken right after the close because the code is printed on success as well as on failure.
  const DWORD closeResult = RtouGetLastError();
  if (closed) {
    std::printf("closed ok 0x%04X\n", closeResult);
  } else {
    std::printf("closed failed: %s\n", zk::rt::DescribeResult(closeResult).c_str());
  }
  return closed ? 0 : 1;
}
