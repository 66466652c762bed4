// zkquestionserver: answers a port monitor's questions as a script says, in
// place of the option-UI listener. Registers under the TCP/IP monitor's
// server name (or --name) through the manager service and prints "ready" on
// standard error once it serves.
//
//   zkquestionserver [--name NAME] [--answer N --after POLLS] [--silent POLLS] [--log FILE]
//
// Show and withdraw are answered 0, 0. Polls are answered "not yet" until
// POLLS polls of the shown question have come, then with answer N (1 Retry,
// 0 Cancel, -1 Ignore); without --answer never. With --silent the first
// POLLS polls of a shown question are closed without any reply, as by a
// listener that cannot be reached; they count towards --after. Every
// request is appended to FILE as one line: the command, the dialog kind, the
// IPv4 field and the three texts (UTF-8, a line break in them as \n). Ends
// on SIGTERM or SIGINT.
#include "platform/process/program_usage.h"
#include "platform/sync/event.h"
#include "platform/text/utf.h"
#include "portmon/common/opt_ui_records.h"
#include "portmon/runtime/result_text.h"
#include "portmon/runtime/rtou.h"
#include "product/product_build.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Script {
  std::optional<std::int32_t> answer;
  long after = 0;
  long silent = 0;
  std::string logFile;
  std::mutex lock;
  long polls = 0;
};

// A message's line breaks as "\n", so each request stays one line.
std::string OneLine(std::string text) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\n");
  return text;
}

const char* CommandName(zk::optui::RequestCommand command) {
  switch (command) {
    case zk::optui::RequestCommand::kShow: return "show";
    case zk::optui::RequestCommand::kPoll: return "poll";
    case zk::optui::RequestCommand::kWithdraw: return "withdraw";
  }
  return "?";
}

void OnMessage(HANDLE server, HANDLE message, void* userData, const BYTE* payload, DWORD length) {
  auto& script = *static_cast<Script*>(userData);
  zk::optui::OptUiReply reply;
  const auto request = zk::optui::DecodeRequest(std::span(payload, length));
  bool replied = request.has_value();
  {
    std::lock_guard hold(script.lock);
    if (request) {
      if (request->command == zk::optui::RequestCommand::kShow) script.polls = 0;
      if (request->command == zk::optui::RequestCommand::kPoll) {
        ++script.polls;
        if (script.polls <= script.silent) {
          replied = false;
        } else if (script.answer && script.polls >= script.after) {
          reply = {1, *script.answer};
        }
      }
      if (!script.logFile.empty()) {
        std::ofstream log(script.logFile, std::ios::app);
        char ip[16];
        std::snprintf(ip, sizeof ip, "%08X", request->ipv4);
        log << CommandName(request->command) << " kind=" << request->dialogKind << " ip=" << ip
            << " usb=" << request->usbHostAdapter << "/" << request->usbTarget
            << " printer=" << zk::text::Narrow(request->printerLine)
            << " status=" << zk::text::Narrow(request->statusLine)
            << " message=" << OneLine(zk::text::Narrow(request->message)) << "\n";
      }
    }
  }
  const auto bytes = zk::optui::EncodeReply(reply);
  if (replied) RtouResponseMessage(server, message, bytes.data(), static_cast<DWORD>(bytes.size()));
  RtouCloseMessage(server, message);
}

constexpr zk::process::ProgramUsage kProgramUsage{
    "zkquestionserver",
    "usage: zkquestionserver [--name NAME] [--answer N --after POLLS] [--silent POLLS] [--log FILE]\n"
    "Answers a port monitor's questions in place of the option-UI listener, registered under the\n"
    "TCP/IP monitor's server name (or NAME); prints \"ready\" on standard error once it serves.\n"
    "Polls are answered \"not yet\" until POLLS polls of the shown question, then with N (1 Retry,\n"
    "0 Cancel, -1 Ignore); --silent closes the first POLLS polls unanswered; --log appends each\n"
    "request to FILE. Ends on SIGTERM or SIGINT. The sysroot is $ZK_ROOT.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  Script script;
  std::u16string name(zk::product::CurrentBuild().tcpIp.optionUiServer);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--name" && i + 1 < argc) {
      name = zk::text::Widen(argv[++i]);
    } else if (arg == "--answer" && i + 1 < argc) {
      script.answer = static_cast<std::int32_t>(std::strtol(argv[++i], nullptr, 10));
    } else if (arg == "--after" && i + 1 < argc) {
      script.after = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--silent" && i + 1 < argc) {
      script.silent = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--log" && i + 1 < argc) {
      script.logFile = argv[++i];
    } else {
      return zk::process::RefuseArguments(kProgramUsage, zk::process::LooksLikeOption(arg)
                                                             ? "unknown option or option without a value " + arg
                                                             : "unknown argument " + arg);
    }
  }
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  HANDLE server = RtouInitServerW(name.c_str());
  if (server == nullptr) {
    std::fprintf(stderr, "zkquestionserver: cannot register %s: %s\n", zk::text::Narrow(name).c_str(),
                 zk::rt::DescribeResult(RtouGetLastError()).c_str());
    return 1;
  }
  RtouSetMessageCallback(server, &OnMessage, &script);
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  RtouCloseServer(server);
  return 0;
}
