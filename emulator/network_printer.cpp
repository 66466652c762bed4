#include "emulator/network_printer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "printeraccess/netlib/announcement.h"

namespace zk::emu {

namespace {

using zk::be::Load;
using zk::be::Store;
using Message = NetworkPrinter::Message;

constexpr std::size_t kChunk = 64 * 1024;

Message HeaderOnlyReply(std::uint8_t cls, std::uint16_t code, std::uint32_t errorWord, std::uint32_t requestId,
                        std::size_t length = net::kHeaderSize) {
  Message reply(length, 0);
  net::WriteHeader(reply, {cls, code, net::WordCountFor(length), errorWord, requestId});
  return reply;
}

// A reply cut or padded to `length` bytes, its header declaring the nearest
// whole-word length on the same side of the true one (68 for 71, 76 for 73),
// so a reader sees a message of the wrong length either way.
void ResizeReply(Message& reply, std::size_t length) {
  const std::size_t original = reply.size();
  reply.resize(length, 0);
  const std::size_t words = length - net::kShortHeaderSize;
  const std::size_t wordCount = length >= original ? (words + 3) / 4 : words / 4;
  Store<std::uint32_t>(reply, net::kWordCountOffset, static_cast<std::uint32_t>(wordCount));
}

net::SessionValue ToSessionValue(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

}  // namespace

const std::map<std::pair<std::uint8_t, std::uint16_t>, NetworkPrinter::Handler>& NetworkPrinter::Handlers() {
  static const std::map<std::pair<std::uint8_t, std::uint16_t>, Handler> handlers{
      {{net::kSessionRequest, net::kPrintJobAnnouncement}, &NetworkPrinter::OnAnnouncement},
      {{net::kSessionRequest, net::kKeepAlive}, &NetworkPrinter::OnKeepAlive},
      {{net::kSessionRequest, net::kWhoAreYou}, &NetworkPrinter::OnWhoAreYou},
      {{net::kSessionRequest, net::kQueueStatusQuery}, &NetworkPrinter::OnQueueStatus},
  };
  return handlers;
}

NetworkPrinter::NetworkPrinter(PrinterOptions options)
    : options_(std::move(options)), log_(options_.logFile) {}

std::unique_ptr<NetworkPrinter> NetworkPrinter::Start(PrinterOptions options, std::string& problem) {
  if (!net::IsLoopback(options.address)) {
    problem = "the emulator serves 127.0.0.0/8 addresses only";
    return nullptr;
  }
  std::unique_ptr<NetworkPrinter> printer(new NetworkPrinter(std::move(options)));
  net::SocketErrorCode error = 0;
  const auto fail = [&](const char* what) {
    problem = std::string(what) + " failed with socket error " + std::to_string(error);
    return nullptr;
  };
  printer->listener_ = net::Socket::Create(net::SocketKind::kStream, error);
  if (!printer->listener_.Valid()) return fail("TCP socket");
  printer->listener_.AllowAddressReuse();
  if ((error = printer->listener_.Bind({printer->options_.address, printer->options_.tcpPort})) != 0) {
    return fail("TCP bind");
  }
  if ((error = printer->listener_.Listen(16)) != 0) return fail("listen");
  printer->datagram_ = net::Socket::Create(net::SocketKind::kDatagram, error);
  if (!printer->datagram_.Valid()) return fail("UDP socket");
  if ((error = printer->datagram_.Bind({printer->options_.address, printer->options_.udpPort})) != 0) {
    return fail("UDP bind");
  }
  net::Ipv4Endpoint bound;
  printer->listener_.LocalEndpoint(bound);
  printer->tcpPort_ = bound.port;
  printer->datagram_.LocalEndpoint(bound);
  printer->udpPort_ = bound.port;
  printer->wake_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!printer->wake_) {
    problem = "eventfd failed";
    return nullptr;
  }
  printer->thread_ = std::thread([p = printer.get()] { p->Run(); });
  return printer;
}

NetworkPrinter::~NetworkPrinter() { Stop(); }

std::optional<net::Announcement> NetworkPrinter::LastAnnouncement() const {
  const std::lock_guard lock(announcementMutex_);
  return lastAnnouncement_;
}

void NetworkPrinter::Stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.Get(), &one, sizeof one);
    thread_.join();
  }
  sessions_.clear();
  listener_ = net::Socket();
  datagram_ = net::Socket();
}

void NetworkPrinter::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    fds.push_back({wake_.Get(), POLLIN, 0});
    fds.push_back({listener_.Fd(), POLLIN, 0});
    fds.push_back({datagram_.Fd(), POLLIN, 0});
    for (const auto& session : sessions_) fds.push_back({session->socket.Fd(), POLLIN, 0});
    // The emulator keeps no time: it only ever waits for a message or Stop.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents != 0) AcceptSession();
    if (fds[2].revents != 0) ReadDatagram();
    const std::size_t existing = fds.size() - 3;
    for (std::size_t i = 0; i < existing && i < sessions_.size(); ++i) {
      if (fds[3 + i].revents != 0 && !sessions_[i]->closed) ReadSession(*sessions_[i]);
    }
    std::erase_if(sessions_, [](const auto& s) { return s->closed; });
  }
}

void NetworkPrinter::AcceptSession() {
  net::SocketErrorCode error = 0;
  net::Socket socket = listener_.Accept(error);
  if (!socket.Valid()) return;
  auto session = std::make_unique<Session>();
  session->socket = std::move(socket);
  session->socket.DisableDelay();  // split replies must leave as separate writes
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(session->socket.Fd(), reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
    session->peer = net::FromSockaddr(peer);
  }
  Session& opened = *session;
  sessions_.push_back(std::move(session));
  OpenSession(opened);
}

void NetworkPrinter::OpenSession(Session& session) {
  const std::uint32_t number = ++sessionsOpened_;
  session.sessionValue = ToSessionValue(net::MixBits(number * 0x9E3779B9u + tcpPort_));
  const Fault* fault = FindFault({FaultTrigger::On::kSessionOpen, 0, 0}, number);
  const bool accept = options_.acceptSessions && !(fault != nullptr && fault->action == FaultAction::kRefuse);

  Message reply = HeaderOnlyReply(net::kSessionReply, accept ? net::kSessionAccepted : net::kSessionRefused, 0,
                                  Load<std::uint32_t>(session.sessionValue, 0), net::kConnectReplySize);
  RecordOf(options_.identity, options_.address).WriteTo(std::span(reply).subspan(net::kConnectReplyRecordOffset));

  Exchange exchange;
  exchange.session = &session;
  exchange.peer = session.peer;
  exchange.note = accept ? "session accepted" : "session refused";
  if (fault != nullptr && (fault->action == FaultAction::kSilence || fault->action == FaultAction::kClose)) {
    log_.Add({LogEntry::Direction::kOut, LogEntry::Transport::kTcp, 0, 0, 0, 0, 0,
              fault->action == FaultAction::kSilence ? "connect reply withheld" : "closed before the connect reply"});
  }
  Answer(exchange, {std::move(reply)}, fault != nullptr && fault->action == FaultAction::kRefuse ? nullptr : fault);
  if (!accept) session.closed = true;
}

void NetworkPrinter::ReadSession(Session& session) {
  std::array<std::uint8_t, kChunk> chunk;
  net::SocketErrorCode error = 0;
  const long got = session.socket.ReceiveSome(chunk, error);
  if (got < 0 && error == net::WSAEWOULDBLOCK) return;
  if (got <= 0) {
    session.closed = true;
    return;
  }
  session.framer.Append(std::span(chunk).first(static_cast<std::size_t>(got)));
  while (!session.closed) {
    const auto next = session.framer.Peek(kMaxRequestSize);
    if (next.status == net::StreamFramer::Status::kNeedMore) return;
    if (next.status == net::StreamFramer::Status::kTooLong) {
      const auto head = session.framer.Front(net::kShortHeaderSize);
      log_.Add({LogEntry::Direction::kIn, LogEntry::Transport::kTcp, head[0], Load<std::uint16_t>(head, 1),
                session.framer.Buffered(), next.length, 0, "too long, skipped"});
      session.framer.Skip(next.length);
      continue;
    }
    const auto length = static_cast<std::size_t>(next.length);
    const Message message(session.framer.Front(length).begin(), session.framer.Front(length).end());
    session.framer.Consume(length);
    Exchange exchange;
    exchange.session = &session;
    exchange.peer = session.peer;
    exchange.message = message;
    exchange.header = net::ReadHeader(message);
    Dispatch(exchange);
  }
}

void NetworkPrinter::ReadDatagram() {
  std::vector<std::uint8_t> buffer(kChunk);
  net::Ipv4Endpoint from;
  bool truncated = false;
  net::SocketErrorCode error = 0;
  const long got = datagram_.ReceiveDatagram(buffer, from, truncated, error);
  if (got < 0) return;
  buffer.resize(static_cast<std::size_t>(got));
  if (buffer.size() < net::kShortHeaderSize) {
    log_.Add({LogEntry::Direction::kIn, LogEntry::Transport::kUdp, 0, 0, buffer.size(), 0, 0, "too short"});
    return;
  }
  Exchange exchange;
  exchange.transport = LogEntry::Transport::kUdp;
  exchange.peer = from;
  exchange.message = buffer;
  exchange.header = net::ReadHeader(buffer);
  Dispatch(exchange);
}

void NetworkPrinter::LogIn(const Exchange& e) {
  log_.Add({LogEntry::Direction::kIn, e.transport, e.header.messageClass, e.header.code, e.message.size(),
            net::DeclaredLength(e.message), e.message.size() >= net::kHeaderSize ? e.header.requestId : 0, e.note});
}

void NetworkPrinter::Dispatch(Exchange& exchange) {
  const auto key = std::make_pair(exchange.header.messageClass, exchange.header.code);
  const std::uint32_t occurrence = ++seen_[key];
  const std::uint32_t any = ++seenAny_;
  const Fault* fault = FindFault({FaultTrigger::On::kMessage, key.first, key.second}, occurrence);
  if (fault == nullptr) fault = FindFault({FaultTrigger::On::kAnyMessage, 0, 0}, any);

  Replies replies;
  if (fault != nullptr && (fault->action == FaultAction::kClose || fault->action == FaultAction::kSilence)) {
    exchange.note = fault->action == FaultAction::kClose ? "closed by script" : "silent by script";
  } else {
    const auto& handlers = Handlers();
    const auto found = handlers.find(key);
    if (found != handlers.end()) {
      replies = (this->*(found->second))(exchange);
    } else {
      exchange.note = "not answered";
    }
  }
  LogIn(exchange);
  exchange.note.clear();
  Answer(exchange, std::move(replies), fault);
}

const Fault* NetworkPrinter::FindFault(const FaultTrigger& trigger, std::uint32_t occurrence) const {
  for (const Fault& fault : options_.faults) {
    if (fault.trigger == trigger && fault.occurrence == occurrence) return &fault;
  }
  return nullptr;
}

void NetworkPrinter::Answer(Exchange& exchange, Replies replies, const Fault* fault) {
  std::uint32_t pieces = 1;
  std::string note = exchange.note;
  const auto addNote = [&](const std::string& more) { note = note.empty() ? more : note + ", " + more; };
  if (fault != nullptr) {
    switch (fault->action) {
      case FaultAction::kClose:
        if (exchange.session != nullptr) exchange.session->closed = true;
        return;
      case FaultAction::kSilence: return;
      case FaultAction::kRefuse: break;
      case FaultAction::kReplaceReply: replies = {fault->bytes}; addNote("scripted reply"); break;
      case FaultAction::kReplyLength:
        if (!replies.empty()) ResizeReply(replies.front(), fault->value);
        addNote("length " + std::to_string(fault->value));
        break;
      case FaultAction::kReplyClass:
        if (!replies.empty()) replies.front()[net::kClassOffset] = static_cast<std::uint8_t>(fault->value);
        addNote("class changed");
        break;
      case FaultAction::kSplit: pieces = fault->value; addNote("split " + std::to_string(pieces)); break;
      case FaultAction::kJoinWithNext: {
        Message& held = exchange.session != nullptr ? exchange.session->held : udpHeld_;
        for (const Message& reply : replies) held.insert(held.end(), reply.begin(), reply.end());
        return;
      }
    }
  }
  for (Message& reply : replies) {
    Write(exchange.transport, exchange.session, exchange.peer, std::move(reply), pieces, note);
    pieces = 1;
  }
}

void NetworkPrinter::Write(LogEntry::Transport transport, Session* session, const net::Ipv4Endpoint& peer,
                           Message bytes, std::uint32_t pieces, const std::string& note) {
  LogEntry entry{LogEntry::Direction::kOut, transport, 0, 0, bytes.size(), 0, 0, note};
  if (bytes.size() >= net::kShortHeaderSize) {
    const auto header = net::ReadHeader(bytes);
    entry.messageClass = header.messageClass;
    entry.code = header.code;
    entry.declared = net::DeclaredLength(bytes);
    entry.requestId = bytes.size() >= net::kHeaderSize ? header.requestId : 0;
  }
  Message& held = session != nullptr ? session->held : udpHeld_;
  if (!held.empty()) {
    bytes.insert(bytes.begin(), held.begin(), held.end());
    entry.length = bytes.size();
    entry.note = entry.note.empty() ? "joined" : entry.note + ", joined";
    held.clear();
  }
  const std::size_t step = std::max<std::size_t>(1, (bytes.size() + pieces - 1) / std::max<std::uint32_t>(1, pieces));
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const auto piece = std::span<const std::uint8_t>(bytes).subspan(at, std::min(step, bytes.size() - at));
    const net::SocketErrorCode error =
        session != nullptr ? session->socket.SendAll(piece) : datagram_.SendTo(piece, peer);
    if (error != 0) {
      if (session != nullptr) session->closed = true;
      entry.note += entry.note.empty() ? "write failed" : ", write failed";
      break;
    }
  }
  // Logged once written, so a test that waits for the entry finds the bytes
  // already on their way.
  log_.Add(std::move(entry));
}

NetworkPrinter::Message NetworkPrinter::JobAnswer(Session& session) {
  const bool wait = session.waitsLeft > 0;
  if (wait) --session.waitsLeft;
  session.awaitingGoAhead = wait;
  if (!wait) ++jobsAccepted_;
  return HeaderOnlyReply(net::kSessionReply, wait ? net::kJobWait : net::kJobGoAhead, 0,
                         net::kAnnouncementRequestId);
}

NetworkPrinter::Replies NetworkPrinter::OnAnnouncement(Exchange& exchange) {
  if (exchange.session == nullptr) {
    exchange.note = "announcement outside a session";
    return {};
  }
  const auto announcement = net::ParseAnnouncement(exchange.message);
  Session& session = *exchange.session;
  if (!announcement ||
      announcement->jobAuthorisation != net::ComputeJobAuthorisation(session.peer.address, session.sessionValue)) {
    exchange.note = announcement ? "job authorisation refused" : "malformed announcement";
    return {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, kBadAuthorisationSense,
                            exchange.header.requestId)};
  }
  exchange.note = "job announced";
  {
    const std::lock_guard lock(announcementMutex_);
    lastAnnouncement_ = announcement;
  }
  session.waitsLeft = options_.goAheadWaits;
  return {JobAnswer(session)};
}

NetworkPrinter::Replies NetworkPrinter::OnKeepAlive(Exchange& exchange) {
  ++keepAlives_;
  if (exchange.session == nullptr || !exchange.session->awaitingGoAhead) return {};
  return {JobAnswer(*exchange.session)};
}

NetworkPrinter::Replies NetworkPrinter::OnWhoAreYou(Exchange& exchange) {
  Message reply = HeaderOnlyReply(net::kSessionReply, net::kIdentityReply, 0, exchange.header.requestId,
                                  net::kIdentityReplySize);
  RecordOf(options_.identity, options_.address).WriteTo(std::span(reply).subspan(net::kHeaderSize));
  return {std::move(reply)};
}

NetworkPrinter::Replies NetworkPrinter::OnQueueStatus(Exchange& exchange) {
  // No job queued: an entry count of 0 and three unused bytes.
  return {HeaderOnlyReply(net::kSessionReply, net::kQueueStatusReply, 0, exchange.header.requestId, net::kHeaderSize + 4)};
}

}  // namespace zk::emu
