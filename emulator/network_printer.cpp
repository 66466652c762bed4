/*
 * An emulated network printer on loopback. Start binds a TCP listener, a UDP socket and an
 * optional broadcast search socket, then Run polls them, two eventfds and each session on one
 * thread. Session bytes pass through the framer in TakeStream and datagrams through TakeDatagram;
 * both build an Exchange for Dispatch, which counts occurrences, looks up a scripted fault, calls
 * the handler from Handlers and logs the request. Answer applies the fault and hands each reply to
 * Write, which joins held bytes, cuts the pieces and queues them for a non-blocking Flush, sends a
 * datagram, or captures them for Feed. Job turns live in the shared state; waiting sessions are
 * answered through their keep-alives.
 */
#include "emulator/network_printer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/codec/little_endian.h"
#include "printeraccess/netlib/announcement.h"
#include "printeraccess/netlib/magnetic_tracks.h"
#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::emu {

namespace {

using zk::be::Load;
using zk::be::Store;
using Message = NetworkPrinter::Message;

// One read from a session, and the buffer for one datagram.
constexpr std::size_t kChunk = 64 * 1024;

Message HeaderOnlyReply(std::uint8_t cls, std::uint16_t code, std::uint32_t errorWord, std::uint32_t requestId,
                        std::size_t length = net::kHeaderSize) {
  // Everything past the header is zero; the header's word count is derived from the full length.
  Message reply(length, 0);
  net::WriteHeader(reply, {cls, code, net::WordCountFor(length), errorWord, requestId});
  return reply;
}

// A reply with a body, padded with zero bytes to whole words.
Message ReplyWithBody(std::uint8_t cls, std::uint16_t code, std::uint32_t requestId,
                      std::span<const std::uint8_t> body) {
  // Body padding example: a 5-byte body takes 8 bytes after the header, the last 3 zero.
  Message reply(net::kHeaderSize + (body.size() + 3) / 4 * 4, 0);
  net::WriteHeader(reply, {cls, code, net::WordCountFor(reply.size()), 0, requestId});
  std::copy(body.begin(), body.end(), reply.begin() + net::kHeaderSize);
  return reply;
}

// A reply cut or padded to `length` bytes, its header declaring the nearest
// whole-word length on the same side of the true one (68 for 71, 76 for 73),
// so a reader sees a message of the wrong length either way.
void ResizeReply(Message& reply, std::size_t length) {
  const std::size_t original = reply.size();
  reply.resize(length, 0);
  // Growing rounds the word count up and shrinking rounds it down; the count is rewritten in
  // place, and bytes added past the old end are zero.
  const std::size_t words = length - net::kShortHeaderSize;
  const std::size_t wordCount = length >= original ? (words + 3) / 4 : words / 4;
  Store<std::uint32_t>(reply, net::kWordCountOffset, static_cast<std::uint32_t>(wordCount));
}

net::SessionValue ToSessionValue(std::uint32_t value) {
  // Most significant byte first: 0x12345678 becomes 12 34 56 78.
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

}  // namespace

const std::map<std::pair<std::uint8_t, std::uint16_t>, NetworkPrinter::Handler>& NetworkPrinter::Handlers() {
  // Built once on first use and keyed by class and code; four codes share OnItemRequest, which
  // tells them apart by code, and a pair not listed falls to Dispatch's other branches.
  static const std::map<std::pair<std::uint8_t, std::uint16_t>, Handler> handlers{
      {{net::kSessionRequest, net::kPrintJobAnnouncement}, &NetworkPrinter::OnAnnouncement},
      {{net::kSessionRequest, net::kKeepAlive}, &NetworkPrinter::OnKeepAlive},
      {{net::kSessionRequest, net::kWhoAreYou}, &NetworkPrinter::OnWhoAreYou},
      {{net::kSessionRequest, net::kQueueStatusQuery}, &NetworkPrinter::OnQueueStatus},
      {{net::kPrinterRequest, net::kRequestDeviceCommand}, &NetworkPrinter::OnDeviceCommand},
      {{net::kPrinterRequest, net::kRequestImage}, &NetworkPrinter::OnImage},
      {{net::kPrinterRequest, net::kRequestLut}, &NetworkPrinter::OnTable},
      {{net::kPrinterRequest, net::kRequestSetting}, &NetworkPrinter::OnItemRequest},
      {{net::kPrinterRequest, net::kRequestSettingSecondForm}, &NetworkPrinter::OnItemRequest},
      {{net::kPrinterRequest, net::kRequestProperty}, &NetworkPrinter::OnItemRequest},
      {{net::kPrinterRequest, net::kRequestStatus}, &NetworkPrinter::OnItemRequest},
      {{net::kPrinterRequest, net::kRequestSettingValues}, &NetworkPrinter::OnSettingValues},
      {{net::kPrinterRequest, net::kRequestPassword}, &NetworkPrinter::OnPassword},
  };
  return handlers;
}

NetworkPrinter::NetworkPrinter(PrinterOptions options)
    : options_(std::move(options)),
      log_(options_.logFile),
      state_(options_.state ? options_.state
                            : std::make_shared<PrinterState>(options_.setup, options_.identity.name)) {
  if (!options_.imageFolder.empty()) state_->SetImageFolder(options_.imageFolder);
}

std::unique_ptr<NetworkPrinter> NetworkPrinter::Start(PrinterOptions options, std::string& problem) {
  // Refused before anything is bound.
  if (!net::IsLoopback(options.address)) {
    problem = "the emulator serves 127.0.0.0/8 addresses only";
    return nullptr;
  }
  std::unique_ptr<NetworkPrinter> printer(new NetworkPrinter(std::move(options)));
  net::SocketErrorCode error = 0;
  // The lambda reads error when it is called, so it reports the code of the step that just failed.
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
  // The ports are read back, so a configured port of 0 is replaced by the port the system chose;
  // the search socket below binds that same UDP port.
  printer->listener_.LocalEndpoint(bound);
  printer->tcpPort_ = bound.port;
  printer->datagram_.LocalEndpoint(bound);
  printer->udpPort_ = bound.port;
  if (printer->options_.answerSearch) {
    // Every printer on the port takes its own copy of a broadcast.
    printer->search_ = net::Socket::Create(net::SocketKind::kDatagram, error);
    if (!printer->search_.Valid()) return fail("search socket");
    printer->search_.AllowAddressReuse();
    if ((error = printer->search_.Bind({printer->options_.broadcast, printer->udpPort_})) != 0) {
      return fail("search bind");
    }
  }
  // wake_ tells Run to return for Stop; turns_ wakes poll when the printer passes to another job,
  // so an owed answer goes out at once instead of at its due time.
  printer->wake_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  printer->turns_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!printer->wake_ || !printer->turns_) {
    problem = "eventfd failed";
    return nullptr;
  }
  // The printer may pass to a waiting session's job from another front.
  printer->turnListener_ = printer->state_->AddTurnListener([fd = printer->turns_.Get()] {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
  });
  // The thread gets a raw pointer; Stop, called from the destructor, joins it before the object
  // goes.
  printer->thread_ = std::thread([p = printer.get()] { p->Run(); });
  return printer;
}

std::unique_ptr<NetworkPrinter> NetworkPrinter::Unserved(PrinterOptions options) {
  // No sockets or thread: such a printer is driven by Feed on the caller's thread.
  return std::unique_ptr<NetworkPrinter>(new NetworkPrinter(std::move(options)));
}

NetworkPrinter::Replies NetworkPrinter::Feed(std::span<const std::uint8_t> bytes, bool asSession) {
  if (thread_.joinable()) return {};  // a serving printer's state is its thread's
  Replies written;
  // For this call only, Write puts its pieces into written instead of on a socket.
  captured_ = &written;
  if (!asSession) {
    TakeDatagram(bytes, {options_.address, 0}, false);
  } else {
    // One fed session is opened on the first stream feed and kept after, so its connect reply is
    // in that first result.
    if (!fed_) {
      fed_ = std::make_unique<Session>();
      fed_->peer = {options_.address, 0};
      OpenSession(*fed_);
    }
    if (!fed_->closed) TakeStream(*fed_, bytes);
  }
  captured_ = nullptr;
  return written;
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
  // Removed after the thread is joined, so nothing else writes to turns_ from here on.
  if (turnListener_ != 0) {
    state_->RemoveTurnListener(turnListener_);
    turnListener_ = 0;
  }
  // Ends the jobs of open sessions so the shared state can pass the printer to jobs from other
  // fronts.
  for (const auto& session : sessions_) EndJobOf(*session);
  if (fed_) EndJobOf(*fed_);
  sessions_.clear();
  {
    const std::lock_guard lock(openMutex_);
    // Set to zero so WaitUntilNoSession callers return.
    open_ = 0;
  }
  openChanged_.notify_all();
  listener_ = net::Socket();
  datagram_ = net::Socket();
  search_ = net::Socket();
}

void NetworkPrinter::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    // Sends any wait answers now due and gets the milliseconds until the next one, or -1 to wait
    // without limit.
    const int timeout = AnswerOwedKeepAlives();
    fds.clear();
    fds.push_back({wake_.Get(), POLLIN, 0});
    fds.push_back({listener_.Fd(), POLLIN, 0});
    fds.push_back({datagram_.Fd(), POLLIN, 0});
    // poll skips a negative descriptor, so fds[3] keeps its place when there is no search socket.
    fds.push_back({search_.Valid() ? search_.Fd() : -1, POLLIN, 0});
    fds.push_back({turns_.Get(), POLLIN, 0});
    for (const auto& session : sessions_) {
      // A peer that does not take its replies is not read meanwhile.
      short events = session->unsentBytes < kMaxUnsentReplyBytes && !session->closeWhenWritten ? POLLIN : 0;
      if (!session->unsent.empty()) events |= POLLOUT;
      fds.push_back({session->socket.Fd(), events, 0});
    }
    // The emulator waits for a message, Stop, the printer passing to the
    // next job, or a waiting session's next wait answer; it keeps no other time.
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A wake ends the loop before anything else this round is handled.
    if (fds[0].revents != 0) return;
    if (fds[1].revents != 0) AcceptSession();
    if (fds[2].revents != 0) ReadDatagram(datagram_, false);
    if (fds[3].revents != 0) ReadDatagram(search_, true);
    if (fds[4].revents != 0) {
      std::uint64_t count = 0;
      // The counter is read only so poll stops reporting it; the answers themselves go out in
      // AnswerOwedKeepAlives at the top of the next round.
      [[maybe_unused]] const ssize_t got = ::read(turns_.Get(), &count, sizeof count);
    }
    constexpr std::size_t kFixed = 5;
    // AcceptSession may have appended a session this round that has no entry in fds, so only the
    // sessions polled are checked.
    const std::size_t existing = fds.size() - kFixed;
    for (std::size_t i = 0; i < existing && i < sessions_.size(); ++i) {
      Session& session = *sessions_[i];
      const short revents = fds[kFixed + i].revents;
      if ((revents & POLLOUT) != 0 && !session.closed) Flush(session);
      // Any event besides POLLOUT: input, hang-up or error. A session polled for input finds out
      // in ReadSession; one not polled tries a Flush, and a failed one closes.
      if ((revents & ~POLLOUT) != 0 && !session.closed) {
        if ((fds[kFixed + i].events & POLLIN) != 0) {
          ReadSession(session);
        } else if (!Flush(session)) {
          session.closed = true;  // hung up or failed while not being read
        }
      }
    }
    for (const auto& session : sessions_) {
      // A closing session ends its job at once, even with replies still queued, so the printer is
      // free without waiting for the queue to drain.
      if (session->closed || session->closeWhenWritten) EndJobOf(*session);
    }
    // A session closing after its writes stays until its queue is empty.
    std::erase_if(sessions_, [](const auto& s) { return s->closed || (s->closeWhenWritten && s->unsent.empty()); });
    {
      const std::lock_guard lock(openMutex_);
      open_ = sessions_.size();
    }
    openChanged_.notify_all();
  }
}

bool NetworkPrinter::WaitUntilNoSession(std::chrono::milliseconds realLimit) const {
  std::unique_lock lock(openMutex_);
  // The predicate is checked first, so a printer with no session open returns true at once.
  return openChanged_.wait_for(lock, realLimit, [&] { return open_ == 0; });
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
  // When getpeername fails, the peer stays the default endpoint.
  if (::getpeername(session->socket.Fd(), reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
    session->peer = net::FromSockaddr(peer);
  }
  Session& opened = *session;
  sessions_.push_back(std::move(session));
  {
    // Counted before the connect reply leaves, so a client holding it sees its session open.
    const std::lock_guard lock(openMutex_);
    open_ = sessions_.size();
  }
  OpenSession(opened);
}

void NetworkPrinter::OpenSession(Session& session) {
  // Sessions are numbered from 1 over the printer's life, so "connect:2:refuse" refuses the second
  // session.
  const std::uint32_t number = ++sessionsOpened_;
  session.owner = state_->NewJobOwner();
  // The value depends only on the session number and the bound port, so runs repeat; the
  // announcement's authorisation is checked against it.
  session.sessionValue = ToSessionValue(net::MixBits(number * 0x9E3779B9u + tcpPort_));
  const Fault* fault = FindFault({FaultTrigger::On::kSessionOpen, 0, 0}, number);
  // Refused when the options refuse all sessions or the script refuses this one.
  const bool accept = options_.acceptSessions && !(fault != nullptr && fault->action == FaultAction::kRefuse);

  Message reply = HeaderOnlyReply(net::kSessionReply, accept ? net::kSessionAccepted : net::kSessionRefused, 0,
                                  Load<std::uint32_t>(session.sessionValue, 0), net::kConnectReplySize);
  RecordOf(options_.identity, options_.address).WriteTo(std::span(reply).subspan(net::kConnectReplyRecordOffset));

  Exchange exchange;
  exchange.session = &session;
  exchange.peer = session.peer;
  exchange.note = accept ? "session accepted" : "session refused";
  // Logged here because Answer returns for these actions without calling Write, so nothing else
  // would record the withheld reply.
  if (fault != nullptr && (fault->action == FaultAction::kSilence || fault->action == FaultAction::kClose)) {
    log_.Add({LogEntry::Direction::kOut, LogEntry::Transport::kTcp, 0, 0, 0, 0, 0,
              fault->action == FaultAction::kSilence ? "connect reply withheld" : "closed before the connect reply"});
  }
  // A refuse fault is passed as null: its effect is already in the refused code, and the reply
  // goes out unchanged.
  Answer(exchange, {std::move(reply)}, fault != nullptr && fault->action == FaultAction::kRefuse ? nullptr : fault);
  // A refused session closes once the refusal is written.
  if (!accept) session.closeWhenWritten = true;
}

void NetworkPrinter::ReadSession(Session& session) {
  std::array<std::uint8_t, kChunk> chunk;
  net::SocketErrorCode error = 0;
  const long got = session.socket.ReceiveSome(chunk, error);
  // A read that would block leaves the session open with nothing to do.
  if (got < 0 && error == net::WSAEWOULDBLOCK) return;
  if (got < 0) {
    session.closed = true;
    return;
  }
  if (got == 0) {
    // The peer has said all it will; what it is owed still goes out.
    session.closeWhenWritten = true;
    return;
  }
  TakeStream(session, std::span(chunk).first(static_cast<std::size_t>(got)));
}

void NetworkPrinter::TakeStream(Session& session, std::span<const std::uint8_t> bytes) {
  session.framer.Append(bytes);
  while (!session.closed) {
    // The framer reports whether a whole message is buffered, whether more bytes are needed, or
    // whether the declared length exceeds kMaxRequestSize.
    const auto next = session.framer.Peek(kMaxRequestSize);
    if (next.status == net::StreamFramer::Status::kNeedMore) return;
    if (next.status == net::StreamFramer::Status::kTooLong) {
      const auto head = session.framer.Front(net::kShortHeaderSize);
      log_.Add({LogEntry::Direction::kIn, LogEntry::Transport::kTcp, head[0], Load<std::uint16_t>(head, 1),
                session.framer.Buffered(), next.length, 0, "too long, skipped"});
      // The too-long message is logged from its short header and skipped, and the loop goes on
      // with what follows it.
      session.framer.Skip(next.length);
      continue;
    }
    const auto length = static_cast<std::size_t>(next.length);
    // Handled where the framer holds it (nothing touches the framer
    // meanwhile): a plane is copied once, into the buffer the printer keeps.
    Exchange exchange;
    exchange.session = &session;
    exchange.peer = session.peer;
    // A view into the framer's buffer that stays valid until Consume, so handlers copy whatever
    // they keep.
    exchange.message = session.framer.Front(length);
    exchange.header = net::ReadHeader(exchange.message);
    Dispatch(exchange);
    // The loop stops when a handler or a fault closes the session; bytes still buffered are never
    // read.
    session.framer.Consume(length);
  }
}

void NetworkPrinter::ReadDatagram(net::Socket& socket, bool broadcast) {
  std::vector<std::uint8_t> buffer(kChunk);
  net::Ipv4Endpoint from;
  bool truncated = false;
  net::SocketErrorCode error = 0;
  const long got = socket.ReceiveDatagram(buffer, from, truncated, error);
  // A failed receive is dropped without a log entry.
  if (got < 0) return;
  buffer.resize(static_cast<std::size_t>(got));
  TakeDatagram(buffer, from, broadcast);
}

void NetworkPrinter::TakeDatagram(std::span<const std::uint8_t> datagram, const net::Ipv4Endpoint& from,
                                  bool broadcast) {
  // Shorter than a short header: logged and not answered.
  if (datagram.size() < net::kShortHeaderSize) {
    log_.Add({LogEntry::Direction::kIn, LogEntry::Transport::kUdp, 0, 0, datagram.size(), 0, 0, "too short"});
    return;
  }
  Exchange exchange;
  exchange.transport = LogEntry::Transport::kUdp;
  exchange.peer = from;
  exchange.message = datagram;
  exchange.header = net::ReadHeader(datagram);
  exchange.broadcast = broadcast;
  // A broadcast is answered only when it is the search.
  if (broadcast && !(exchange.header.messageClass == net::kSessionRequest && exchange.header.code == net::kWhoAreYou)) {
    return;
  }
  Dispatch(exchange);
}

void NetworkPrinter::LogIn(const Exchange& e) {
  log_.Add({LogEntry::Direction::kIn, e.transport, e.header.messageClass, e.header.code, e.message.size(),
            net::DeclaredLength(e.message), e.message.size() >= net::kHeaderSize ? e.header.requestId : 0, e.note});
}

std::vector<std::vector<std::uint8_t>> NetworkPrinter::Received() const {
  const std::lock_guard lock(announcementMutex_);
  return received_;
}

void NetworkPrinter::Dispatch(Exchange& exchange) {
  // The copies share announcementMutex_ with the last announcement, as Received reads them from
  // other threads.
  if (options_.keepReceived) {
    const std::lock_guard lock(announcementMutex_);
    received_.emplace_back(exchange.message.begin(), exchange.message.end());
  }
  const auto key = std::make_pair(exchange.header.messageClass, exchange.header.code);
  // Both counts advance before the fault lookup, for every message including replies and unknown
  // codes, and over every session and UDP peer: "announce:2:silence" silences the printer's second
  // announcement whoever sends it.
  const std::uint32_t occurrence = ++seen_[key];
  const std::uint32_t any = ++seenAny_;
  const Fault* fault = FindFault({FaultTrigger::On::kMessage, key.first, key.second}, occurrence);
  // A fault for the message's own class and code wins; an "any" fault is looked at only when none
  // matches.
  if (fault == nullptr) fault = FindFault({FaultTrigger::On::kAnyMessage, 0, 0}, any);

  Replies replies;
  // A closed or silent message never reaches its handler, so it changes nothing in the printer's
  // state.
  if (fault != nullptr && (fault->action == FaultAction::kClose || fault->action == FaultAction::kSilence)) {
    exchange.note = fault->action == FaultAction::kClose ? "closed by script" : "silent by script";
  } else {
    const auto& handlers = Handlers();
    const auto found = handlers.find(key);
    if (found != handlers.end()) {
      replies = (this->*(found->second))(exchange);
    } else if (key.first == net::kPrinterReply || key.first == net::kSessionReply) {
      // A reply is no request: answering it could start two peers answering
      // each other for ever.
      exchange.note = "a reply, not answered";
    } else {
      exchange.note = "unknown request";
      // An unknown request gets an error reply with the invalid-command sense.
      replies = {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, kSenseInvalidCommand,
                                 exchange.header.requestId)};
    }
  }
  // Logged after the handler, so the entry carries its note; cleared so the outgoing entries do
  // not repeat it.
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
  // The note starts from the exchange's own: empty from Dispatch, set by OpenSession and
  // AnswerOwedKeepAlives.
  std::string note = exchange.note;
  const auto addNote = [&](const std::string& more) { note = note.empty() ? more : note + ", " + more; };
  if (fault != nullptr) {
    switch (fault->action) {
      case FaultAction::kClose:
        // On UDP there is nothing to close, so close acts like silence.
        if (exchange.session != nullptr) exchange.session->closed = true;
        return;
      case FaultAction::kSilence: return;
      // Refuse has no effect here; it takes effect only when a session opens.
      case FaultAction::kRefuse: break;
      case FaultAction::kReplaceReply: replies = {fault->bytes}; addNote("scripted reply"); break;
      case FaultAction::kReplyLength:
        // Length, class and twice change only the first reply; the extra search records in a
        // broadcast answer stay as they are.
        if (!replies.empty()) ResizeReply(replies.front(), fault->value);
        addNote("length " + std::to_string(fault->value));
        break;
      case FaultAction::kReplyClass:
        if (!replies.empty()) replies.front()[net::kClassOffset] = static_cast<std::uint8_t>(fault->value);
        addNote("class changed");
        break;
      case FaultAction::kTwice:
        if (!replies.empty()) replies.push_back(replies.front());
        addNote("twice");
        break;
      // The split applies to the first reply only; pieces goes back to 1 after it.
      case FaultAction::kSplit: pieces = fault->value; addNote("split " + std::to_string(pieces)); break;
      case FaultAction::kJoinWithNext: {
        // The held bytes belong to the session, or on UDP to one store shared by all peers, and go
        // out in front of whatever is written there next.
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
  // The length is the reply's own until held bytes are joined in front of it.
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
  // Example: 10 bytes in 3 pieces gives a step of 4 and writes of 4, 4 and 2; asking for more
  // pieces than bytes gives one byte per write, so fewer pieces than asked.
  const std::size_t step = std::max<std::size_t>(1, (bytes.size() + pieces - 1) / std::max<std::uint32_t>(1, pieces));
  bool failed = false;
  for (std::size_t at = 0; at < bytes.size() && !failed; at += step) {
    const auto piece = std::span<const std::uint8_t>(bytes).subspan(at, std::min(step, bytes.size() - at));
    // Captured pieces never reach a socket.
    if (captured_ != nullptr) {
      captured_->emplace_back(piece.begin(), piece.end());
    } else if (session != nullptr) {
      // Queued, then written as far as the peer takes it now; the rest goes
      // out as the peer reads, without holding up anyone else.
      session->unsent.emplace_back(piece.begin(), piece.end());
      session->unsentBytes += piece.size();
      // A failed flush stops the remaining pieces and closes the session below.
      failed = !Flush(*session);
    } else {
      // On UDP each piece is its own datagram.
      failed = datagram_.SendTo(piece, peer) != 0;
    }
  }
  if (failed) {
    if (session != nullptr) session->closed = true;
    entry.note += entry.note.empty() ? "write failed" : ", write failed";
  }
  // Logged once written, so a test that waits for the entry finds the bytes
  // already on their way.
  log_.Add(std::move(entry));
}

bool NetworkPrinter::Flush(Session& session) {
  while (!session.unsent.empty()) {
    const Message& front = session.unsent.front();
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal, and MSG_DONTWAIT
    // keeps the polling thread from blocking.
    const ssize_t sent = ::send(session.socket.Fd(), front.data() + session.frontSent,
                                front.size() - session.frontSent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      // A full socket is not a failure: the rest goes out when poll reports POLLOUT.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      // On any other error the queue is dropped and false tells the caller to close the session.
      session.unsent.clear();
      session.unsentBytes = 0;
      session.frontSent = 0;
      return false;
    }
    // A partial send advances frontSent, so the next send resumes mid-reply.
    session.frontSent += static_cast<std::size_t>(sent);
    if (session.frontSent == front.size()) {
      session.unsentBytes -= front.size();
      session.frontSent = 0;
      session.unsent.pop_front();
    }
  }
  return true;
}

NetworkPrinter::Message NetworkPrinter::JobAnswer(Session& session) {
  // Scripted waits come first: with goAheadWaits of 2, the first two answers are waits whoever
  // holds the printer.
  const bool scripted = session.waitsLeft > 0;
  if (scripted) --session.waitsLeft;
  const bool go = !scripted && state_->HoldsPrinter(session.owner);
  // While set, OnKeepAlive answers keep-alives with a fresh wait or go-ahead.
  session.awaitingGoAhead = !go;
  if (go) ++jobsAccepted_;
  // The answer always carries the fixed announcement request id, not the request id of the message
  // being answered.
  return HeaderOnlyReply(net::kSessionReply, go ? net::kJobGoAhead : net::kJobWait, 0, net::kAnnouncementRequestId);
}

int NetworkPrinter::AnswerOwedKeepAlives() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  std::optional<Clock::duration> next;
  for (const auto& owed : sessions_) {
    Session& session = *owed;
    if (!session.answerOwed || session.closed) continue;
    const bool holds = state_->HoldsPrinter(session.owner);
    // An owed answer goes out as soon as the session holds the printer or its due time has passed;
    // otherwise the soonest due time sets poll's timeout.
    if (!holds && now < session.answerDue) {
      const Clock::duration left = session.answerDue - now;
      if (!next || left < *next) next = left;
      continue;
    }
    session.answerOwed = false;
    Exchange exchange;
    exchange.session = &session;
    exchange.peer = session.peer;
    exchange.note = holds ? "its turn came" : "still waiting its turn";
    // Sent without a fault: scripted faults apply only to answers to messages.
    Answer(exchange, {JobAnswer(session)}, nullptr);
  }
  if (!next) return -1;
  // Rounded up so poll does not wake early: 1.2 ms left gives 2.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next).count());
}

void NetworkPrinter::EndJobOf(Session& session) {
  // Does nothing for a session that never announced a job or has already ended it.
  if (!session.inJob) return;
  session.inJob = false;
  session.answerOwed = false;
  state_->EndJob(session.owner);
}

NetworkPrinter::Replies NetworkPrinter::OnAnnouncement(Exchange& exchange) {
  // An announcement by UDP gets no reply.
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
    // Kept for LastAnnouncement, which other threads call.
    lastAnnouncement_ = announcement;
  }
  session.waitsLeft = options_.goAheadWaits;
  session.answerOwed = false;
  session.inJob = true;
  // The job joins the shared line before JobAnswer asks whether it holds the printer.
  state_->StartJob(session.owner, {announcement->userName, announcement->documentName});
  return {JobAnswer(session)};
}

NetworkPrinter::Replies NetworkPrinter::OnKeepAlive(Exchange& exchange) {
  ++keepAlives_;
  Session* session = exchange.session;
  // A keep-alive with no pending answer gets no reply.
  if (session == nullptr || !session->awaitingGoAhead) return {};
  // Only a serving printer defers its answer; under Feed, and while scripted waits remain, the
  // answer goes out at once.
  if (session->waitsLeft == 0 && !state_->HoldsPrinter(session->owner) && thread_.joinable()) {
    // Another job holds the printer: the answer goes once it is free, or
    // as a wait in a while (AnswerOwedKeepAlives).
    session->answerOwed = true;
    // By the due time AnswerOwedKeepAlives sends a wait, or a go-ahead earlier when the turns_
    // eventfd reports that the printer has passed.
    session->answerDue = std::chrono::steady_clock::now() + options_.waitAnswerInterval;
    exchange.note = "waits its turn";
    return {};
  }
  return {JobAnswer(*session)};
}

NetworkPrinter::Replies NetworkPrinter::OnWhoAreYou(Exchange& exchange) {
  Message reply = HeaderOnlyReply(net::kSessionReply, net::kIdentityReply, 0, exchange.header.requestId,
                                  net::kIdentityReplySize);
  RecordOf(options_.identity, options_.address).WriteTo(std::span(reply).subspan(net::kHeaderSize));
  Replies replies{reply};
  // A direct question gets one record; only the broadcast search gets the extra ones.
  if (!exchange.broadcast) return replies;
  for (std::uint32_t n = 1; n <= options_.extraSearchRecords; ++n) {
    PrinterIdentity identity = options_.identity;
    identity.serial = "EXTRA" + std::to_string(n);
    identity.name = "P" + std::to_string(n);
    // Extra record n is at 127.1.(n >> 8).(n & 0xFF): n of 300 gives 127.1.1.44. Each record
    // overwrites the same buffer, and push_back stores a copy of it.
    const net::Ipv4Octets address{127, 1, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    RecordOf(identity, address).WriteTo(std::span(reply).subspan(net::kHeaderSize));
    replies.push_back(reply);
  }
  return replies;
}

NetworkPrinter::Replies NetworkPrinter::OnQueueStatus(Exchange& exchange) {
  // The entry count, three unused bytes, then at most four entries.
  const std::vector<QueuedJob> queue = state_->Queue();
  // The count byte tells the full queue length, capped at 255, though at most
  // kMaxQueueEntriesPerReply entries follow.
  const std::size_t entries = std::min(queue.size(), net::kMaxQueueEntriesPerReply);
  Message body(net::kQueueEntriesOffset + entries * net::kQueueEntrySize, 0);
  body[0] = static_cast<std::uint8_t>(std::min<std::size_t>(queue.size(), 255));
  const auto putText = [&](std::size_t at, const std::u16string& text, std::size_t units) {
    // Little-endian UTF-16, cut to the field's unit count; a shorter name leaves the rest of the
    // field zero.
    for (std::size_t i = 0; i < units && i < text.size(); ++i) le::Store<std::uint16_t>(body, at + 2 * i, text[i]);
  };
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = net::kQueueEntriesOffset + i * net::kQueueEntrySize;
    putText(at, queue[i].user, net::kQueueUserUnits);
    putText(at + net::kQueueDocumentOffset, queue[i].document, net::kQueueDocumentUnits);
  }
  exchange.note = std::to_string(queue.size()) + " jobs queued";
  return {ReplyWithBody(net::kSessionReply, net::kQueueStatusReply, exchange.header.requestId, body)};
}

NetworkPrinter::Replies NetworkPrinter::OnItemRequest(Exchange& exchange) {
  const auto& h = exchange.header;
  // The smaller of the declared count and the entries actually present wins, so a message claiming
  // more ids than it carries reads only those that arrived; the id is each entry's first byte.
  const std::size_t declared = h.wordCount >= net::kEmptyRequestWordCount ? h.wordCount - net::kEmptyRequestWordCount : 0;
  const std::size_t fits = (exchange.message.size() - std::min(exchange.message.size(), net::kHeaderSize)) /
                           net::kItemIdEntrySize;
  std::vector<std::uint8_t> ids;
  for (std::size_t i = 0; i < std::min(declared, fits); ++i) {
    ids.push_back(exchange.message[net::kHeaderSize + i * net::kItemIdEntrySize]);
  }
  ItemClass itemClass = ItemClass::kSetting;
  std::uint16_t replyCode = net::kReplySetting;
  if (h.code == net::kRequestProperty) {
    itemClass = ItemClass::kProperty;
    replyCode = net::kReplyProperty;
  } else if (h.code == net::kRequestStatus) {
    itemClass = ItemClass::kStatus;
    replyCode = net::kReplyStatus;
  }
  // The status monitor's form reads what is kept, the job's form what is in use.
  const SettingSet set = h.code == net::kRequestSetting ? SettingSet::kSaved : SettingSet::kCurrent;
  exchange.note = std::to_string(ids.size()) + " items" +
                  (itemClass == ItemClass::kSetting ? (set == SettingSet::kSaved ? ", saved" : ", current") : "");
  return {ReplyWithBody(net::kPrinterReply, replyCode, h.requestId, state_->ReadItems(itemClass, ids, set))};
}

NetworkPrinter::Replies NetworkPrinter::OnSettingValues(Exchange& exchange) {
  const auto& h = exchange.header;
  if (exchange.message.size() < net::kHeaderSize) {
    exchange.note = "short setting values";
    return {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, kSenseInvalidField, h.requestId)};
  }
  // The items end at the declared length, or at the end of the bytes received when fewer arrived.
  const std::size_t end = std::min<std::size_t>(exchange.message.size(), net::DeclaredLength(exchange.message));
  const auto items = exchange.message.subspan(std::min(end, net::kHeaderSize), end - std::min(end, net::kHeaderSize));
  // A job's settings (flag 4) are for the job: they are not kept.
  const bool save = (exchange.message[net::kFlagsOffset] & net::kFlag4) == 0;
  const std::uint32_t sense = state_->WriteSettings(items, save);
  exchange.note = sense != 0 ? "settings refused" : (save ? "settings saved" : "settings in use");
  if (sense != 0) return {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, sense, h.requestId)};
  return {HeaderOnlyReply(net::kPrinterReply, net::kReplySetting, 0, h.requestId)};
}

NetworkPrinter::Replies NetworkPrinter::OnDeviceCommand(Exchange& exchange) {
  const auto& m = exchange.message;
  const auto& h = exchange.header;
  if (m.size() < net::kShortCommandSize) {
    exchange.note = "short device command";
    return {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, kSenseInvalidField, h.requestId)};
  }
  DeviceRequest request;
  request.command = m[net::kCommandIdByte];
  request.option = m[net::kCommandOptionByte];
  request.parameter = m[net::kCommandParameterByte];
  // The four extra bytes are copied only from a long command; a short one leaves them as
  // DeviceRequest's default.
  if (m.size() >= net::kLongCommandSize) std::copy_n(m.begin() + net::kCommandExtraOffset, 4, request.extra.begin());
  if (request.command == static_cast<std::uint8_t>(net::DeviceCommand::kWriteMagnetic)) {
    std::size_t at = net::kCommandExtraOffset;
    // Each track is a code byte, a length byte and its characters; the length is cut to the bytes
    // left, and the list stops when fewer than two bytes remain or after parameter tracks.
    for (unsigned t = 0; t < request.parameter && at + 2 <= m.size(); ++t) {
      const std::uint8_t code = m[at];
      const std::size_t length = std::min<std::size_t>(m[at + 1], m.size() - at - 2);
      MagneticTrack track{code, {}};
      for (std::size_t i = 0; i < length; ++i) {
        track.characters.push_back(static_cast<char>(net::DecodeTrackCharacter(net::EncodingOf(code), m[at + 2 + i])));
      }
      request.tracks.push_back(std::move(track));
      at += 2 + length;
    }
  }
  DeviceOutcome outcome = state_->Execute(request);
  exchange.note = "command " + std::to_string(request.command) + ": " + outcome.note;
  // A sense comes first, then a position body, then the magnetic read's tracks; any other command
  // gets an empty success.
  if (outcome.sense != 0) return {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, outcome.sense, h.requestId)};
  if (outcome.positionBody) {
    return {ReplyWithBody(net::kPrinterReply, net::kReplyDeviceCommand, h.requestId, *outcome.positionBody)};
  }
  if (request.command == static_cast<std::uint8_t>(net::DeviceCommand::kReadMagnetic)) {
    // The body is the tracks marker, a track count, and for each track its code, its length and
    // its encoded characters.
    Message body{net::kDeviceReplyTracks, 0, static_cast<std::uint8_t>(outcome.tracks.size())};
    for (const MagneticTrack& track : outcome.tracks) {
      body.push_back(track.code);
      body.push_back(static_cast<std::uint8_t>(track.characters.size()));
      for (const char c : track.characters) {
        body.push_back(net::EncodeTrackCharacter(net::EncodingOf(track.code), static_cast<std::uint8_t>(c)));
      }
    }
    return {ReplyWithBody(net::kPrinterReply, net::kReplyDeviceCommand, h.requestId, body)};
  }
  return {HeaderOnlyReply(net::kPrinterReply, net::kReplyDeviceCommand, 0, h.requestId)};
}

namespace {

// The data of an image or table message, bounded by what arrived.
std::optional<std::span<const std::uint8_t>> DataOf(std::span<const std::uint8_t> m) {
  if (m.size() < net::kDataHeadSize) return std::nullopt;
  const std::uint32_t length = Load<std::uint32_t>(m, net::kDataLengthOffset);
  // The declared length must fit in the bytes after the head; bytes beyond it are ignored.
  if (length > m.size() - net::kDataHeadSize) return std::nullopt;
  return m.subspan(net::kDataHeadSize, length);
}

}  // namespace

NetworkPrinter::Replies NetworkPrinter::OnImage(Exchange& exchange) {
  const auto& h = exchange.header;
  auto data = DataOf(exchange.message);
  // A message too short to hold the plane byte uses 0, which IsImagePlane then judges.
  const std::uint8_t plane = exchange.message.size() > net::kDataPlaneByte ? exchange.message[net::kDataPlaneByte] : 0;
  if (!data || !net::IsImagePlane(plane)) {
    exchange.note = "bad image";
    return {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, kSenseInvalidParameter, h.requestId)};
  }
  const bool second = (exchange.message[net::kDataSideByte] & net::kOptionSecondSide) != 0;
  exchange.note = "plane " + std::to_string(plane) + (second ? " second side, " : " first side, ") +
                  std::to_string(data->size()) + " bytes";
  // Copied once, from the message into a buffer the printer keeps.
  Bytes held = state_->PlaneBuffer(data->size());
  std::copy(data->begin(), data->end(), held.begin());
  state_->ReceivePlane(plane, second, std::move(held));
  return {HeaderOnlyReply(net::kPrinterReply, net::kReplyDeviceCommand, 0, h.requestId)};
}

NetworkPrinter::Replies NetworkPrinter::OnTable(Exchange& exchange) {
  const auto& h = exchange.header;
  auto data = DataOf(exchange.message);
  const std::uint8_t plane = exchange.message.size() > net::kDataPlaneByte ? exchange.message[net::kDataPlaneByte] : 0;
  if (!data || !net::IsTablePlane(plane)) {
    exchange.note = "bad table";
    return {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, kSenseInvalidParameter, h.requestId)};
  }
  exchange.note = "table " + std::to_string(plane) + ", " + std::to_string(data->size()) + " bytes";
  // The table is copied into a new buffer for the state.
  state_->ReceiveTable(plane, Message(data->begin(), data->end()));
  return {HeaderOnlyReply(net::kPrinterReply, net::kReplyDeviceCommand, 0, h.requestId)};
}

NetworkPrinter::Replies NetworkPrinter::OnPassword(Exchange& exchange) {
  const auto& h = exchange.header;
  // The values are secrets: neither the log nor the model keeps them.
  const std::uint8_t operation =
      exchange.message.size() == net::kPasswordMessageSize ? exchange.message[net::kPasswordOperationByte] : 0xFF;
  const std::uint32_t sense = state_->Password(operation);
  exchange.note = "password operation " + std::to_string(operation) + (sense != 0 ? " refused" : "");
  if (sense != 0) return {HeaderOnlyReply(net::kPrinterReply, net::kReplyError, sense, h.requestId)};
  // Success is answered with the device-command reply code.
  return {HeaderOnlyReply(net::kPrinterReply, net::kReplyDeviceCommand, 0, h.requestId)};
}

}  // namespace zk::emu
