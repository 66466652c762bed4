// zkrtsend: sends (or posts) one message to a named server through the
// manager service and prints the answer.
//
//   zkrtsend NAME MESSAGE [--post] [--flags F] [--timeout MS] [--capacity N] [--host HOST] [--user USER]
//
// Prints "reply: TEXT" (or "posted") and exits 0, or "error: " and the
// failure in words with its code, and 1; 2 for bad usage.
#include "platform/process/program_usage.h"
#include "platform/text/utf.h"
#include "portmon/runtime/result_text.h"
#include "portmon/runtime/rtou.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr zk::process::ProgramUsage kUsage{
    "zkrtsend",
    "usage: zkrtsend NAME MESSAGE [--post] [--flags F] [--timeout MS] [--capacity N] [--host HOST] [--user USER]\n"
    "Sends MESSAGE to the message server NAME through the manager service and prints its reply\n"
    "(--post: posts it, expecting none; --user: to USER's server, which only root may name for another).\n"
    "Exit status 0 done, 1 the message failed, 2 bad usage.\n"};

void PrintFailure(DWORD code) { std::printf("error: %s\n", zk::rt::DescribeResult(code).c_str()); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  bool post = false;
  // Passed unchanged to RtouOpenSessionByAddrW unless --flags replaces it.
  DWORD flags = 1;
  // -1 keeps the session's own timeout; a value of 0 or more is set after the session opens.
  long timeout = -1;
  // The most reply bytes the send is allowed to write.
  DWORD capacity = 4096;
  std::string host;
  std::string user;
  const auto arguments = zk::process::Arguments(argc, argv);
  if (zk::process::AsksForHelp(arguments)) return zk::process::ShowUsage(kUsage);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string arg = arguments[i];
    // An option whose value would lie past the last argument falls through to LooksLikeOption and
    // is refused as unknown.
    const bool hasValue = i + 1 < arguments.size();
    if (arg == "--post") {
      post = true;
    } else if (arg == "--flags" && hasValue) {
      const auto number = zk::process::NumberArgument(arguments[++i]);
      if (!number) return zk::process::RefuseArguments(kUsage, "--flags takes a number");
      flags = *number;
    } else if (arg == "--timeout" && hasValue) {
      const auto number = zk::process::NumberArgument(arguments[++i]);
      if (!number) return zk::process::RefuseArguments(kUsage, "--timeout takes milliseconds");
      timeout = static_cast<long>(*number);
    } else if (arg == "--capacity" && hasValue) {
      const auto number = zk::process::NumberArgument(arguments[++i]);
      if (!number) return zk::process::RefuseArguments(kUsage, "--capacity takes a number");
      capacity = *number;
    } else if (arg == "--host" && hasValue) {
      host = arguments[++i];
    } else if (arg == "--user" && hasValue) {
      user = arguments[++i];
    } else if (zk::process::LooksLikeOption(arg)) {
      return zk::process::RefuseOption(kUsage, arg);
    } else {
      positional.push_back(arg);
    }
  }
  // Exactly a server name and a message; options may come before, between or after them.
  if (positional.size() != 2) return zk::process::RefuseArguments(kUsage, "takes a server name and a message");
  const std::u16string name = zk::text::Widen(positional[0]);
  const std::u16string wideHost = zk::text::Widen(host);
  const std::u16string wideUser = zk::text::Widen(user);
  // An empty --host or --user is passed as an empty string, not as null.
  HANDLE session = RtouOpenSessionByAddrW(name.c_str(), flags, wideHost.c_str(), wideUser.c_str());
  if (session == nullptr) {
    PrintFailure(RtouGetLastError());
    return 1;
  }
  if (timeout >= 0) RtouSetTimeout(session, static_cast<DWORD>(timeout));
  const std::string& message = positional[1];
  // A capacity of 0 still gets a one-byte vector so data() points at storage, while the send is
  // told the capacity is 0.
  std::vector<char> reply(capacity == 0 ? 1 : capacity);
  DWORD length = 0;
  const BOOL ok = post ? RtouPostMessage(session, message.data(), static_cast<DWORD>(message.size()))
                       : RtouSendMessage(session, message.data(), static_cast<DWORD>(message.size()), reply.data(),
                                         capacity, &length);
  // Read before RtouCloseSession so that the close cannot change the code that is printed.
  const DWORD code = RtouGetLastError();
  RtouCloseSession(session);
  if (!ok) {
    PrintFailure(code);
    return 1;
  }
  if (post) {
    std::printf("posted\n");
  } else {
    // Printed by the length the send returned, because nothing terminates the buffer.
    std::printf("reply: %.*s\n", static_cast<int>(length), reply.data());
  }
  return 0;
}
