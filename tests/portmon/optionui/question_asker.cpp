// zk_question_asker: the port monitor's side of the option-UI questions as a
// process of its own, for tests that need an asker other than the test
// itself (another process, another user).
//
//   zk_question_asker SERVER [--user NAME] [--claim PID]
//
// Reads one request a line from standard input until its end and prints one
// line for each:
//   ask CMD KIND IPV4 PRINTER MESSAGE
//       sends the question (CMD show, poll or withdraw) to SERVER through
//       the manager service, as the monitors do (--user: naming that user's
//       server);
//   forge PIPE PID UID CMD KIND IPV4 PRINTER MESSAGE
//       writes it straight to \\.\pipe\PIPE ("-": the registration pipe),
//       with PID and UID in the header's sender fields.
// --claim writes PID into the request's reserved bytes behind the command.
// Prints "reply ANSWERED ANSWER", "none" (the question was closed without
// an answer), "error 0xCODE", or "ended" (a forged write whose connection
// ended unanswered). PRINTER and MESSAGE have no spaces.
#include "portmon/common/opt_ui_records.h"
#include "portmon/runtime/message_header.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"
#include "platform/text/utf.h"
#include "product/product_build.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zk;

struct Options {
  std::u16string server;
  std::u16string user;
  std::uint32_t claim = 0;
};

std::optional<optui::RequestCommand> CommandOf(const std::string& word) {
  if (word == "show") return optui::RequestCommand::kShow;
  if (word == "poll") return optui::RequestCommand::kPoll;
  if (word == "withdraw") return optui::RequestCommand::kWithdraw;
  return std::nullopt;
}

// CMD KIND IPV4 PRINTER MESSAGE from the stream.
std::optional<optui::RequestBytes> ReadQuestion(std::istringstream& in, const Options& options) {
  std::string command, printer, message;
  std::int32_t kind = 0;
  std::uint32_t ipv4 = 0;
  if (!(in >> command >> kind >> ipv4 >> printer >> message)) return std::nullopt;
  const auto known = CommandOf(command);
  if (!known) return std::nullopt;
  optui::OptUiRequest request;
  request.command = *known;
  request.dialogKind = kind;
  request.ipv4 = ipv4;
  request.printerLine = u"Printer : " + text::Widen(printer);
  request.message = text::Widen(message);
  auto bytes = optui::EncodeRequest(request);
  for (std::size_t i = 1; i < optui::RequestLayout::kUsbHostAdapter; ++i) {
    bytes[i] = static_cast<std::uint8_t>(options.claim >> (8 * (i - 1)));
  }
  return bytes;
}

std::string Outcome(bool ok, DWORD code, std::span<const BYTE> reply) {
  char line[64];
  if (!ok) {
    std::snprintf(line, sizeof line, "error 0x%04X", static_cast<unsigned>(code));
    return line;
  }
  const auto decoded = optui::DecodeReply(reply);
  if (!decoded) return reply.empty() ? "none" : "error reply of " + std::to_string(reply.size()) + " bytes";
  std::snprintf(line, sizeof line, "reply %u %d", decoded->answered, decoded->answer);
  return line;
}

std::string Ask(const Options& options, const optui::RequestBytes& request) {
  HANDLE session = RtouOpenSessionByAddrW(options.server.c_str(), 1, nullptr,
                                          options.user.empty() ? nullptr : options.user.c_str());
  if (session == nullptr) return Outcome(false, RtouGetLastError(), {});
  optui::ReplyBytes reply{};
  DWORD length = 0;
  const bool ok = RtouSendMessage(session, request.data(), static_cast<DWORD>(request.size()), reply.data(),
                                  static_cast<DWORD>(reply.size()), &length) != 0;
  const DWORD code = RtouGetLastError();
  RtouCloseSession(session);
  return Outcome(ok, code, std::span<const BYTE>(reply.data(), ok ? length : 0));
}

std::string Forge(const Options& options, const std::string& pipe, DWORD processId, DWORD userId,
                  const optui::RequestBytes& payload) {
  const std::u16string name =
      pipe == "-" ? std::u16string(product::CurrentBuild().runtime.registrationPipe) : text::Widen(pipe);
  rt::Request header;
  header.command = static_cast<DWORD>(rt::Command::kMessage);
  header.processId = processId;
  header.argument = userId;
  header.serverName = options.server;
  header.userName = options.user;
  header.replyCapacity = optui::kReplySize;
  header.sessionFlags = 1;
  std::vector<BYTE> request(rt::kRequestHeaderSize + payload.size());
  rt::EncodeRequest(header, std::span<std::uint8_t, rt::kRequestHeaderSize>(request.data(), rt::kRequestHeaderSize));
  std::copy(payload.begin(), payload.end(), request.begin() + rt::kRequestHeaderSize);
  HANDLE connection = CouConnectToServer(nullptr, name.c_str());
  if (connection == INVALID_HANDLE_VALUE) return Outcome(false, RtouGetLastError(), {});
  std::vector<BYTE> answer(rt::kAnswerHeaderSize + optui::kReplySize);
  DWORD received = 0;
  const bool exchanged = CouSendData(connection, request.data(), static_cast<DWORD>(request.size())) &&
                         CouRecvData(connection, answer.data(), static_cast<DWORD>(answer.size()), &received);
  CloseHandle(connection);
  if (!exchanged || received < rt::kAnswerHeaderSize || !rt::AnswerHeaderValid({answer.data(), received})) {
    return "ended";
  }
  const DWORD result =
      rt::DecodeAnswer(std::span<const std::uint8_t, rt::kAnswerHeaderSize>(answer.data(), rt::kAnswerHeaderSize)).result;
  return Outcome(result == rt::kOk, result,
                 std::span<const BYTE>(answer.data() + rt::kAnswerHeaderSize, received - rt::kAnswerHeaderSize));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zk_question_asker SERVER [--user NAME] [--claim PID]\n");
    return 2;
  }
  Options options;
  options.server = text::Widen(argv[1]);
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--user") {
      options.user = text::Widen(argv[i + 1]);
    } else if (option == "--claim") {
      options.claim = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string outcome = "bad line";
    if (verb == "ask") {
      if (const auto request = ReadQuestion(in, options)) outcome = Ask(options, *request);
    } else if (verb == "forge") {
      std::string pipe;
      DWORD processId = 0, userId = 0;
      if (in >> pipe >> processId >> userId) {
        if (const auto request = ReadQuestion(in, options)) outcome = Forge(options, pipe, processId, userId, *request);
      }
    }
    std::printf("%s\n", outcome.c_str());
    std::fflush(stdout);
  }
  return 0;
}
