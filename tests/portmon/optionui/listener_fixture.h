// The listener's peers for its tests: a real manager service process, and
// the monitor's side of a question (sessions of the runtime build the
// listener links, so the process holds one runtime).
#pragma once

#include "platform/win32/types.h"
#include "portmon/common/opt_ui_records.h"
#include "portmon/runtime/rtou.h"
#include "product/product_build.h"
#include "tests/portmon/runtime/peer_processes.h"
#include "tests/support/temp_sysroot.h"

#include <optional>
#include <string>
#include <vector>

namespace zk::test {

inline std::u16string ListenerServer() { return std::u16string(product::CurrentBuild().tcpIp.optionUiServer); }

// What a sender sees: the call's success and the reply's bytes.
struct Sent {
  bool ok = false;
  DWORD code = 0;
  std::vector<std::uint8_t> reply;
  std::optional<optui::OptUiReply> Reply() const { return optui::DecodeReply(reply); }
  bool NoAnswer() const { return ok && reply.empty(); }
};

inline Sent SendPayload(const void* data, DWORD length, const std::u16string& server = ListenerServer()) {
  Sent sent;
  HANDLE session = RtouOpenSessionByAddrW(server.c_str(), 1, nullptr, nullptr);
  if (session == nullptr) {
    sent.code = RtouGetLastError();
    return sent;
  }
  std::vector<std::uint8_t> reply(optui::kReplySize);
  DWORD received = 0;
  sent.ok = RtouSendMessage(session, data, length, reply.data(), static_cast<DWORD>(reply.size()), &received) != 0;
  sent.code = RtouGetLastError();
  reply.resize(sent.ok ? received : 0);
  sent.reply = reply;
  RtouCloseSession(session);
  return sent;
}

inline Sent SendRequest(const optui::OptUiRequest& request, const std::u16string& server = ListenerServer()) {
  const auto bytes = optui::EncodeRequest(request);
  return SendPayload(bytes.data(), static_cast<DWORD>(bytes.size()), server);
}

inline optui::OptUiRequest Question(optui::RequestCommand command, std::int32_t kind, std::uint32_t ipv4,
                                    std::u16string printer, std::u16string message = u"Door open") {
  optui::OptUiRequest request;
  request.command = command;
  request.dialogKind = kind;
  request.ipv4 = ipv4;
  request.printerLine = u"Printer : " + printer;
  request.statusLine = u"Status  : 0x0102D100";
  request.message = std::move(message);
  return request;
}

}  // namespace zk::test
