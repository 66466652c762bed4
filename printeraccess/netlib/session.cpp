/*
 * Opens, uses and closes printer connections of two kinds: a TCP session with a connect handshake,
 * or a UDP socket bound to a fixed local port. Connect builds a PrinterConnection, starts the
 * socket library, then runs OpenSession or OpenDatagram. Connect hands out only a connection that
 * opened fully, and the unique_ptr frees it on every other path. The session value copied from the
 * connect reply is later combined with the local address by SendPrintJob. SendPrintJob,
 * CheckGoAhead and KeepAlive need session mode. CheckReply accepts either mode.
 */
#include "printeraccess/netlib/session.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/net/net_settings.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/announcement.h"
#include "printeraccess/netlib/printer_record.h"
#include "printeraccess/netlib/reply.h"

namespace zk::net {

namespace {

// Built once at compile time: the session-request class and keep-alive code sit in the header, and
// every other byte is zero. KeepAlive sends it unchanged.
constexpr std::array<std::uint8_t, kKeepAliveSize> kKeepAliveMessage{kSessionRequest, 0x00, kKeepAlive, 0x00,
                                                                     0, 0, 0, 0};

// The socket is stored in c even when creation fails. error is written only on failure, so an
// earlier value survives a success.
bool CreateSocket(PrinterConnection& c, SocketKind kind, std::int32_t& error) {
  SocketErrorCode socketError = kWsaOk;
  c.socket = Socket::Create(kind, socketError);
  if (!c.socket.Valid()) error = socketError;
  return c.socket.Valid();
}

// Both a refused and an accepted code count as a well-formed reply. The session value and printer
// record are copied in either case, and the caller decides through accepted.
NetResult OpenSession(PrinterConnection& c, std::int32_t& error, const NetSettings& settings,
                      std::uint8_t* printerRecord, bool& accepted) {
  c.sendKind = kSendStream;
  if (!CreateSocket(c, SocketKind::kStream, error)) return kNetSocketError;
  c.remote.port = settings.printerTcpPort;
  SocketErrorCode socketError = c.socket.Connect(c.remote, kConnectTimeoutMs);
  if (socketError != kWsaOk) {
    error = socketError;
    return kNetSocketError;
  }
  // A reply declared longer than a connect reply is malformed at once.
  std::array<std::uint8_t, kConnectReplySize> reply{};
  // A negative length is already a NetResult code, such as a timeout, and is returned unchanged.
  const long length = ReceivePrinterMessage(c, error, reply, kConnectReplyTimeoutMs);
  if (length < 0) return static_cast<NetResult>(length);
  // The header is read from the received bytes only. The next check rejects any reply whose length
  // is not exactly kConnectReplySize, whatever the header says.
  const MessageHeader header = ReadHeader(std::span(reply).first(static_cast<std::size_t>(length)));
  if (static_cast<std::size_t>(length) != kConnectReplySize || header.messageClass != kSessionReply ||
      (header.code != kSessionRefused && header.code != kSessionAccepted)) {
    return kNetMalformedReply;
  }
  // The session value comes from the request-id position of the reply. printerRecord must hold
  // kPrinterRecordSize bytes.
  std::copy_n(reply.begin() + kRequestIdOffset, c.sessionValue.size(), c.sessionValue.begin());
  std::copy_n(reply.begin() + kConnectReplyRecordOffset, kPrinterRecordSize, printerRecord);
  accepted = header.code == kSessionAccepted;
  return kNetSuccess;
}

NetResult OpenDatagram(PrinterConnection& c, std::int32_t& error, const NetSettings& settings) {
  c.sendKind = kSendDatagram;
  if (!CreateSocket(c, SocketKind::kDatagram, error)) return kNetSocketError;
  SocketErrorCode socketError = kWsaOk;
  c.remote.port = settings.printerUdpPort;
  // Binds on any local address, at the configured local UDP port.
  c.local = Ipv4Endpoint{{0, 0, 0, 0}, settings.localUdpPort};
  // The local port is one per computer: wait for whoever holds it, a while.
  for (int attempt = 0;; ++attempt) {
    socketError = c.socket.Bind(c.local);
    if (socketError == kWsaOk) return kNetSuccess;
    error = socketError;
    if (attempt == kBindRetries) return kNetSocketError;
    CurrentClock().Sleep(kBindRetryPauseMs);
  }
}

// Only a null check; nothing else about the connection is examined.
bool ValidConnection(const PrinterConnection* c) { return c != nullptr; }

}  // namespace

// All arguments are checked before *connection is touched. After that, *connection is null on
// every failing path.
NetResult Connect(PrinterConnection** connection, std::int32_t mode, std::int32_t* error,
                  const std::uint8_t* printerAddress, std::uint8_t* printerRecord, std::int32_t /*reserved*/) {
  if (connection == nullptr || error == nullptr || printerAddress == nullptr || printerRecord == nullptr ||
      (mode != kModeSession && mode != kModeDatagram)) {
    return kLibraryInvalidArgument;
  }
  *connection = nullptr;
  // The nothrow new turns an allocation failure into kLibraryOutOfMemory instead of an exception.
  std::unique_ptr<PrinterConnection> c(new (std::nothrow) PrinterConnection);
  if (!c) return kLibraryOutOfMemory;
  c->mode = mode;
  const SocketErrorCode started = c->library.Start(kSocketLibraryVersion2);
  if (started != kWsaOk) {
    *error = started;
    return kNetSocketError;
  }
  const NetSettings settings = CurrentNetSettings();
  // Copies as many bytes as remote.address holds, so printerAddress must supply at least that
  // many.
  std::copy_n(printerAddress, c->remote.address.size(), c->remote.address.begin());

  if (mode == kModeDatagram) {
    const NetResult result = OpenDatagram(*c, *error, settings);
    if (result != kNetSuccess) return result;
    *connection = c.release();
    return kNetSuccess;
  }
  bool accepted = false;
  const NetResult result = OpenSession(*c, *error, settings, printerRecord, accepted);
  if (result != kNetSuccess) return result;
  // On a refusal, printerRecord has already been filled from the reply, but the connection is
  // destroyed here.
  if (!accepted) return kNetSessionRefused;
  *connection = c.release();
  return kNetSuccess;
}

// A null connection is a successful no-op. Once the unique_ptr takes it, the connection is deleted
// on both paths below, even when the socket close fails.
NetResult Close(PrinterConnection* connection, std::int32_t* error) {
  if (connection == nullptr) return kNetSuccess;
  if (error == nullptr) return kLibraryInvalidArgument;
  const std::unique_ptr<PrinterConnection> c(connection);
  const SocketErrorCode closed = c->socket.Close();
  if (closed != kWsaOk) {
    *error = closed;
    return kNetSocketError;
  }
  return kNetSuccess;
}

NetResult SendPrintJob(PrinterConnection* connection, std::int32_t* error, const char16_t* userName,
                       const char16_t* documentName) {
  if (!ValidConnection(connection) || error == nullptr || userName == nullptr || documentName == nullptr) {
    return kLibraryInvalidArgument;
  }
  // Announcements need the session's socket and session value, so a datagram connection is
  // rejected.
  if (connection->mode != kModeSession) return kNetWrongConnection;
  Ipv4Endpoint local;
  const SocketErrorCode socketError = connection->socket.LocalEndpoint(local);
  if (socketError != kWsaOk) {
    *error = socketError;
    return kNetSocketError;
  }
  if (local.address == std::array<std::uint8_t, 4>{0, 0, 0, 0}) return kNetWrongConnection;
  // Only the units that fit are read: the fields take at most 16 and 32.
  const auto bounded = [](const char16_t* text, std::size_t units) {
    std::size_t n = 0;
    while (n < units && text[n] != u'\0') ++n;
    return std::u16string_view(text, n);
  };
  // The authorisation is derived from this socket's local address and the session value from the
  // connect reply, so it only has meaning for this connection.
  const AnnouncementMessage message =
      BuildAnnouncement(ComputeJobAuthorisation(local.address, connection->sessionValue), LocalAnnouncementTime(),
                        bounded(userName, kAnnouncementUserUnits), bounded(documentName, kAnnouncementDocumentUnits));
  return SendPrinterMessage(*connection, *error, message);
}

// reserved must be non-null but is never read. The receive uses a zero timeout, so this call
// polls.
NetResult CheckGoAhead(PrinterConnection* connection, std::int32_t* error, void* reserved) {
  if (!ValidConnection(connection) || error == nullptr || reserved == nullptr) return kLibraryInvalidArgument;
  if (connection->mode != kModeSession) return kNetWrongConnection;
  std::array<std::uint8_t, kMaxReplySize> buffer{};
  const long length = ReceivePrinterMessage(*connection, *error, buffer, 0);
  // A poll with nothing waiting is not an error: kNetSuccess here means no decision yet, distinct
  // from kNetGo and kNetWait.
  if (length == kNetTimeout) return kNetSuccess;  // nothing yet
  if (length < 0) return static_cast<NetResult>(length);
  const MessageHeader header = ReadHeader(std::span(buffer).first(static_cast<std::size_t>(length)));
  // Only a header-only session reply with the go-ahead or wait code is understood. Anything else
  // received, including other codes, is malformed.
  if (static_cast<std::size_t>(length) == kHeaderSize && header.messageClass == kSessionReply) {
    if (header.code == kJobGoAhead) return kNetGo;
    if (header.code == kJobWait) return kNetWait;
  }
  return kNetMalformedReply;
}

NetResult KeepAlive(PrinterConnection* connection, std::int32_t* error) {
  if (!ValidConnection(connection) || error == nullptr) return kLibraryInvalidArgument;
  if (connection->mode != kModeSession) return kNetWrongConnection;
  return SendPrinterMessage(*connection, *error, kKeepAliveMessage);
}

NetResult CheckReply(PrinterConnection* connection, std::int32_t* errorWord, std::uint32_t* requestId,
                     std::int32_t* kind, std::uint8_t* body, std::int32_t* bodyLength, std::uint32_t timeoutMs) {
  if (!ValidConnection(connection) || errorWord == nullptr || requestId == nullptr) return kLibraryInvalidArgument;
  if (connection->mode != kModeSession && connection->mode != kModeDatagram) return kNetWrongConnection;
  // The output pointers are checked after the mode, so a wrong-mode connection reports
  // kNetWrongConnection even when these are null.
  if (kind == nullptr || body == nullptr || bodyLength == nullptr) return kLibraryInvalidArgument;
  std::array<std::uint8_t, kMaxReplySize> buffer{};
  const long length = ReceivePrinterMessage(*connection, *errorWord, buffer, timeoutMs);
  if (length < 0) return static_cast<NetResult>(length);
  // body is treated as kMaxReplyBody bytes long, so the caller's buffer must be at least that
  // size.
  const ClassifiedReply reply = ClassifyReply(std::span(buffer).first(static_cast<std::size_t>(length)),
                                              std::span(body, kMaxReplyBody));
  // errorWord and requestId are set whenever a header could be read, even if the result is a
  // failure.
  if (reply.headerRead) {
    *errorWord = static_cast<std::int32_t>(reply.errorWord);
    *requestId = reply.requestId;
  }
  // For a malformed reply, kind and bodyLength are left as the caller passed them.
  if (reply.result != kNetMalformedReply) {
    *kind = static_cast<std::int32_t>(reply.kind);
    *bodyLength = static_cast<std::int32_t>(reply.bodyLength);
  }
  return reply.result;
}

}  // namespace zk::net
