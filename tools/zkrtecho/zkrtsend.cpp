// zkrtsend: sends (or posts) one message to a named server through the
// manager service and prints the answer.
//
//   zkrtsend NAME MESSAGE [--post] [--flags F] [--timeout MS] [--capacity N] [--host HOST]
//
// Prints "reply: TEXT" (or "posted") and exits 0, or "error: 0xCODE" and 1.
#include "platform/text/utf.h"
#include "portmon/runtime/rtou.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  bool post = false;
  DWORD flags = 1;
  long timeout = -1;
  DWORD capacity = 4096;
  std::string host;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--post") {
      post = true;
    } else if (arg == "--flags" && hasValue) {
      flags = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 0));
    } else if (arg == "--timeout" && hasValue) {
      timeout = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--capacity" && hasValue) {
      capacity = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--host" && hasValue) {
      host = argv[++i];
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    std::fprintf(stderr, "usage: zkrtsend NAME MESSAGE [--post] [--flags F] [--timeout MS] [--capacity N] [--host HOST]\n");
    return 2;
  }
  const std::u16string name = zk::text::Widen(positional[0]);
  const std::u16string wideHost = zk::text::Widen(host);
  HANDLE session = RtouOpenSessionByAddrW(name.c_str(), flags, wideHost.c_str(), nullptr);
  if (session == nullptr) {
    std::printf("error: 0x%04X\n", RtouGetLastError());
    return 1;
  }
  if (timeout >= 0) RtouSetTimeout(session, static_cast<DWORD>(timeout));
  const std::string& message = positional[1];
  std::vector<char> reply(capacity == 0 ? 1 : capacity);
  DWORD length = 0;
  const BOOL ok = post ? RtouPostMessage(session, message.data(), static_cast<DWORD>(message.size()))
                       : RtouSendMessage(session, message.data(), static_cast<DWORD>(message.size()), reply.data(),
                                         capacity, &length);
  const DWORD code = RtouGetLastError();
  RtouCloseSession(session);
  if (!ok) {
    std::printf("error: 0x%04X\n", code);
    return 1;
  }
  if (post) {
    std::printf("posted\n");
  } else {
    std::printf("reply: %.*s\n", static_cast<int>(length), reply.data());
  }
  return 0;
}
