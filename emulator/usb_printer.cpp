/*
 * Serves the emulated printer over a local sequenced-packet socket. Start binds the socket and
 * runs Run on a thread that polls the wake eventfd, the listener and each client. Accept turns
 * each connection into a Client with its own job owner. Serve reads packets, with ReceiveDataOut
 * assembling data out that comes in pieces, and Execute counts the command, applies any scripted
 * fault or asks Answer, then sends accepted and done messages. mutex_ guards clients, adapters and
 * connections, seenMutex_ the counts, received log and faults, and presenceMutex_ the device node.
 */
#include "emulator/usb_printer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "emulator/usb_command_names.h"
#include "emulator/usb_device_node.h"
#include "platform/codec/little_endian.h"

namespace zk::emu {

namespace wire = usb::wire;

namespace {

// Fixed-format sense here is 20 bytes: 8 header bytes plus the 12 additional bytes that byte 7
// states.
constexpr std::size_t kSenseSize = 20;
// Caps how many packets one client is served per poll round; see ServeWaiting.
constexpr int kPacketsPerTurn = 16;

// Packs a 24-bit sense KKAAQQ into fixed-format sense data, with the key in byte 2 and the other
// two bytes in bytes 12 and 13. For 0x012345, byte 2 is 0x01, byte 12 is 0x23 and byte 13 is 0x45.
std::vector<std::uint8_t> FixedSense(std::uint32_t sense) {
  std::vector<std::uint8_t> bytes(kSenseSize, 0);
  bytes[0] = 0x70;  // current error, fixed format
  bytes[2] = static_cast<std::uint8_t>(sense >> 16);
  bytes[7] = static_cast<std::uint8_t>(kSenseSize - 8);
  bytes[12] = static_cast<std::uint8_t>(sense >> 8);
  bytes[13] = static_cast<std::uint8_t>(sense);
  return bytes;
}

// What the log says of a completion: its statuses and sense, never its data.
std::string CompletionNote(const wire::Done& done, bool scripted) {
  char note[96];
  std::snprintf(note, sizeof note, "status %u, host %u, target %u", unsigned{done.status}, unsigned{done.hostStatus},
                unsigned{done.targetStatus});
  std::string text = note;
  // Sense shorter than 14 bytes, such as sense cut to a short host sense length, is left out of
  // the note, and only the low four bits of byte 2 are shown.
  if (done.sense.size() > 13) {
    std::snprintf(note, sizeof note, ", sense=%02X%02X%02X", unsigned{done.sense[2] & 0x0Fu}, unsigned{done.sense[12]},
                  unsigned{done.sense[13]});
    text += note;
  }
  if (scripted) text += ", scripted";
  return text;
}

}  // namespace

// Any failure returns nullptr with problem set. The partly built printer is then destroyed, and
// its Stop has no thread to join.
std::unique_ptr<UsbPrinter> UsbPrinter::Start(UsbOptions options, std::string& problem) {
  if (options.adapters > kMaxUsbAdapters) {
    problem = "the USB front serves at most " + std::to_string(kMaxUsbAdapters) + " host adapters";
    return nullptr;
  }
  // Without a shared state, the printer gets a state of its own made from setup and name.
  if (!options.state) options.state = std::make_shared<PrinterState>(options.setup, options.name);
  std::unique_ptr<UsbPrinter> printer(new UsbPrinter(std::move(options)));
  printer->adapters_ = printer->options_.adapters;
  printer->socketPath_ = printer->options_.socket.empty() ? wire::SocketPath() : printer->options_.socket;
  const std::string path = printer->socketPath_.string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero, hence the >= test.
  if (path.size() >= sizeof address.sun_path) {
    problem = "device socket path too long";
    return nullptr;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  std::error_code ignored;
  std::filesystem::create_directories(printer->socketPath_.parent_path(), ignored);
  // A socket file already at the path would make bind fail, so it is removed first.
  std::filesystem::remove(printer->socketPath_, ignored);
  printer->listener_.Reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  // Every local user may use the machine's printer, as with the named
  // pipes: the socket is open to all, and who connected is known by the
  // connection's credentials.
  if (!printer->listener_ ||
      ::bind(printer->listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0666) != 0 || ::listen(printer->listener_.Get(), 16) != 0) {
    problem = "device socket: " + std::string(std::strerror(errno));
    return nullptr;
  }
  // The eventfd serves only as a stop signal: Stop writes to it, and Run returns once it is
  // readable.
  printer->wake_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!printer->wake_) {
    problem = "eventfd failed";
    return nullptr;
  }
  // The thread starts only after the listener and the eventfd exist, since Run polls both from its
  // first round.
  printer->thread_ = std::thread([p = printer.get()] { p->Run(); });
  printer->UpdatePresence(printer->options_.adapters);
  return printer;
}

UsbPrinter::~UsbPrinter() { Stop(); }

void UsbPrinter::Stop() {
  // The node is withdrawn first, so nothing finds the printer while it shuts down.
  UpdatePresence(0);
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    // Wakes Run's poll so the thread returns and can be joined.
    [[maybe_unused]] const ssize_t written = ::write(wake_.Get(), &one, sizeof one);
    thread_.join();
    std::error_code ignored;
    // The socket file is removed only after the thread, the listener's only user, has ended.
    std::filesystem::remove(socketPath_, ignored);
  }
  const std::lock_guard lock(mutex_);
  // Every remaining client is dropped, which ends its job in the model.
  DropClientsLocked([](const Client&) { return true; });
  listener_.Reset();
}

// The caller must hold mutex_. Each client for which which returns true has its job ended in the
// shared state before it is erased.
void UsbPrinter::DropClientsLocked(const std::function<bool(const Client&)>& which) {
  // A job whose connection is gone has ended: the printer goes to the next.
  std::erase_if(clients_, [&](const std::unique_ptr<Client>& client) {
    if (!which(*client)) return false;
    options_.state->EndJob(client->owner);
    return true;
  });
}

void UsbPrinter::UpdatePresence(std::uint8_t adapters) {
  const std::lock_guard lock(presenceMutex_);
  // The node exists only while the adapter count reaches past this printer's host adapter: with 2
  // adapters and host adapter 1 it is present, and with 1 adapter it is not.
  if (adapters <= options_.hostAdapter) {
    presence_.reset();
  } else if (!presence_) {
    // A second printer answering at the same place keeps the first one's node.
    if (auto arrived = devices::DevicePresence::Arrive(UsbDeviceNode(options_.hostAdapter, options_.target))) {
      presence_.emplace(std::move(*arrived));
    }
  }
}

void UsbPrinter::Plug(std::uint8_t adapters) {
  {
    const std::lock_guard lock(mutex_);
    // The count is clamped to kMaxUsbAdapters before it is stored and used for presence.
    adapters_ = std::min(adapters, kMaxUsbAdapters);
  }
  UpdatePresence(std::min(adapters, kMaxUsbAdapters));
  // Every connected client is told of the change.
  Broadcast({.type = wire::Type::kDeviceChange, .adapters = adapters, .flag = true});
}

void UsbPrinter::Unplug() {
  {
    const std::lock_guard lock(mutex_);
    adapters_ = 0;
  }
  UpdatePresence(0);
  Broadcast({.type = wire::Type::kDeviceChange, .adapters = 0, .flag = false});
}

// Returns a copy, so the caller can read it while commands keep arriving.
std::vector<ReceivedUsbCommand> UsbPrinter::Received() const {
  const std::lock_guard lock(seenMutex_);
  return received_;
}

// Counts commands by opcode as Execute saw them, before any presence or fault check; an opcode
// never seen gives 0.
std::uint32_t UsbPrinter::Commands(std::uint8_t opcode) const {
  const std::lock_guard lock(seenMutex_);
  const auto found = seen_.find(opcode);
  return found == seen_.end() ? 0 : found->second;
}

// Waits up to realLimit. It returns true once at least count connections have been accepted in the
// printer's life; dropped clients are not subtracted.
bool UsbPrinter::WaitForConnections(std::uint32_t count, std::chrono::milliseconds realLimit) {
  std::unique_lock lock(mutex_);
  return connected_.wait_for(lock, realLimit, [&] { return connections_.load() >= count; });
}

bool UsbPrinter::SendTo(int fd, const wire::Message& message) {
  const auto packet = wire::Encode(message);
  // A short send counts as a failure, and MSG_NOSIGNAL stops a closed peer from raising SIGPIPE.
  return ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
}

void UsbPrinter::Broadcast(const wire::Message& message) {
  const std::lock_guard lock(mutex_);
  for (const auto& client : clients_) SendTo(client->fd.Get(), message);
}

// Each round rebuilds the poll set under mutex_ from the current clients, so a client added by
// Accept is polled from the next round on.
void UsbPrinter::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    std::vector<Client*> polled;
    {
      const std::lock_guard lock(mutex_);
      fds.assign({{wake_.Get(), POLLIN, 0}, {listener_.Get(), POLLIN, 0}});
      for (const auto& client : clients_) {
        fds.push_back({client->fd.Get(), POLLIN, 0});
        polled.push_back(client.get());
      }
    }
    // An interrupted poll is retried, and any other poll error ends the thread.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the wake descriptor ends the loop; Stop then drops the clients.
    if (fds[0].revents != 0) return;
    if (fds[1].revents != 0) Accept();
    std::vector<Client*> gone;
    for (std::size_t i = 0; i < polled.size(); ++i) {
      // Clients whose serving fails are collected and dropped after the loop, so the polled
      // pointers stay valid while it runs.
      if (fds[2 + i].revents != 0 && !ServeWaiting(*polled[i])) gone.push_back(polled[i]);
    }
    if (!gone.empty()) {
      const std::lock_guard lock(mutex_);
      DropClientsLocked([&](const Client& c) { return std::find(gone.begin(), gone.end(), &c) != gone.end(); });
    }
  }
}

void UsbPrinter::Accept() {
  // A failed accept changes nothing, and the next poll round tries again.
  posix::UniqueFd fd(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!fd) return;
  // A local process of any user, its credentials vouched for by the system.
  ucred peer{};
  socklen_t length = sizeof peer;
  // A connection whose credentials cannot be read is closed at once, because fd goes out of scope.
  if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return;
  {
    const std::lock_guard lock(mutex_);
    auto client = std::make_unique<Client>();
    client->fd = std::move(fd);
    // Each connection gets its own job owner, so its commands belong to its own job.
    client->owner = options_.state->NewJobOwner();
    clients_.push_back(std::move(client));
    ++connections_;
  }
  // Wakes WaitForConnections once the lock has been released.
  connected_.notify_all();
}

bool UsbPrinter::ServeWaiting(Client& client) {
  // A plane's packets follow each other: they are taken without a poll
  // between them, a bounded number at a time so that no layer waits long.
  bool more = true;
  // Stops after kPacketsPerTurn packets, or sooner when Serve finds nothing more to read, so one
  // busy client cannot hold the loop. Packets left over raise the next poll.
  for (int served = 0; more && served < kPacketsPerTurn; ++served) {
    if (!Serve(client, more)) return false;
  }
  return true;
}

bool UsbPrinter::Serve(Client& client, bool& more) {
  std::array<std::uint8_t, wire::kExecuteHeadSize> head{};
  // The packet is peeked first, so data out can be received straight into its plane buffer instead
  // of through packet_.
  const long peeked = wire::PeekPacket(client.fd.Get(), head);
  if (peeked < 0) {
    more = false;
    // Having no packet waiting is not a failure: more becomes false and the client stays.
    return errno == EAGAIN || errno == EINTR;
  }
  // A zero-length result means the peer closed, so the client is dropped.
  if (peeked == 0) return false;
  const auto length = static_cast<std::size_t>(peeked);
  // ReceiveDataOut gives nullopt for a packet that is not data out it handles, and such a packet
  // is then read whole below.
  if (const auto served = ReceiveDataOut(client, std::span(head).first(std::min(length, head.size())), length)) {
    return *served;
  }
  // One buffer for every other packet: the serving thread is the only reader.
  std::vector<std::uint8_t>& packet = packet_;
  // It is resized to the largest message each time, so recv never truncates a packet.
  packet.resize(wire::kMaxMessage);
  const ssize_t got = ::recv(client.fd.Get(), packet.data(), packet.size(), MSG_DONTWAIT);
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  if (got == 0) return false;
  auto message = wire::Decode(std::span(packet).first(static_cast<std::size_t>(got)));
  if (!message) return true;  // not ours: ignored
  switch (message->type) {
    case wire::Type::kSupportQuery: {
      std::uint8_t adapters = 0;
      {
        const std::lock_guard lock(mutex_);
        adapters = adapters_;
      }
      return SendTo(client.fd.Get(), {.type = wire::Type::kSupportReply, .id = message->id, .adapters = adapters});
    }
    case wire::Type::kExecute: Execute(client, std::move(*message)); return true;
    case wire::Type::kAbort: {
      ++aborts_;
      // Only a request held by a never-complete fault can be aborted, and the reply's flag says
      // whether one was.
      const bool wasPending = client.neverCompleting.erase(message->id) > 0;
      if (wasPending) ++abortsOfPending_;
      return SendTo(client.fd.Get(), {.type = wire::Type::kAbortDone, .id = message->id, .flag = wasPending});
    }
    default: return true;  // data of no request coming: dropped
  }
}

// Handles packets that carry data out: an execute head with its first chunk, or a data message
// continuing one. It returns nullopt to let Serve read the packet the normal way, false to drop
// the client, and true when the packet was taken.
std::optional<bool> UsbPrinter::ReceiveDataOut(Client& client, std::span<const std::uint8_t> head,
                                               std::size_t length) {
  const int fd = client.fd.Get();
  // Reads and discards the whole packet. The client is kept unless the read fails for a reason
  // other than a pending or interrupted read.
  const auto drop = [&] {
    std::array<std::uint8_t, wire::kHeaderSize> ignored{};
    return wire::ReceivePacket(fd, ignored, {}) >= 0 || errno == EAGAIN || errno == EINTR;
  };
  // Receives the head into a scratch array and the payload straight into into, and is true only if
  // the packet had exactly that length.
  const auto take = [&](std::span<std::uint8_t> into, std::size_t headSize) {
    std::array<std::uint8_t, wire::kExecuteHeadSize> skipped{};
    return wire::ReceivePacket(fd, std::span(skipped).first(headSize), into) ==
           static_cast<long>(headSize + into.size());
  };
  if (head.size() > wire::kHeaderSize && head[0] == static_cast<std::uint8_t>(wire::Type::kData)) {
    const std::size_t size = length - wire::kHeaderSize;
    // The request id sits little-endian at byte 4 of the data header.
    const auto found = client.receiving.find(le::Load<std::uint32_t>(head, 4));
    if (found == client.receiving.end() || size > wire::kMaxChunk) return std::nullopt;
    Incoming& incoming = found->second;
    Bytes& data = incoming.request.execute.dataOut;
    // filled never passes the announced length: a chunk that would go past it drops the whole
    // request.
    if (size > data.size() - incoming.filled) {
      client.receiving.erase(found);  // longer than announced: dropped
      return drop();
    }
    if (!take(std::span(data).subspan(incoming.filled, size), wire::kHeaderSize)) return false;
    incoming.filled += size;
    // The request runs only when its last byte arrives: with 100000 bytes announced, filled grows
    // chunk by chunk until it reaches 100000.
    if (incoming.filled < data.size()) return true;
    wire::Message complete = std::move(incoming.request);
    client.receiving.erase(found);
    Execute(client, std::move(complete));
    return true;
  }
  if (head.size() < wire::kExecuteHeadSize || head[0] != static_cast<std::uint8_t>(wire::Type::kExecute)) {
    return std::nullopt;
  }
  std::span<const std::uint8_t> none;
  auto request = wire::DecodeHead(head, none);
  if (!request) return std::nullopt;
  const wire::Execute& e = request->execute;
  const std::size_t size = length - wire::kExecuteHeadSize;
  // Only requests with data out are taken here, and the first chunk may exceed neither the
  // announced length nor kMaxChunk.
  if ((e.flags & usb::kFlagDataOut) == 0 || e.dataLength == 0 || size > e.dataLength || size > wire::kMaxChunk) {
    return std::nullopt;
  }
  // A buffer for the whole announced length comes from the model's plane buffers and is filled
  // chunk by chunk.
  Bytes data = options_.state->PlaneBuffer(e.dataLength);
  if (!take(std::span(data).first(size), wire::kExecuteHeadSize)) return false;
  request->execute.dataOut = std::move(data);
  if (size == e.dataLength) {
    Execute(client, std::move(*request));
    return true;
  }
  // The rest follows in data messages.
  client.receiving[request->id] = Incoming{std::move(*request), size};
  return true;
}

void UsbPrinter::AddFault(UsbFault fault) {
  // Guarded by seenMutex_, the lock Execute holds while it looks faults up.
  const std::lock_guard lock(seenMutex_);
  options_.faults.push_back(fault);
}

// The caller holds seenMutex_, and the first fault listed for this opcode and occurrence wins.
std::optional<UsbFault> UsbPrinter::FindFault(std::uint8_t opcode, std::uint32_t occurrence) const {
  for (const UsbFault& fault : options_.faults) {
    if (fault.opcode == opcode && fault.occurrence == occurrence) return fault;
  }
  return std::nullopt;
}

void UsbPrinter::Execute(Client& client, wire::Message request) {
  wire::Execute& e = request.execute;
  // A request without a cdb is counted and logged under 0xFF.
  const std::uint8_t opcode = e.cdbLength > 0 ? e.cdb[0] : 0xFF;
  std::optional<UsbFault> scripted;
  {
    const std::lock_guard lock(seenMutex_);
    // The occurrence counter goes up for every command, even where no printer answers, and the
    // fault is looked up with the new count, so an opcode's first command is occurrence 1.
    scripted = FindFault(opcode, ++seen_[opcode]);
    ReceivedUsbCommand received;
    received.cdb.assign(e.cdb.begin(), e.cdb.begin() + std::min<std::size_t>(e.cdbLength, e.cdb.size()));
    if (options_.keepReceived) received.dataOut = e.dataOut;
    // Older entries are trimmed before the new one is added, which keeps the received log bounded
    // by kKeptLogEntries.
    TrimToLast(received_, kKeptLogEntries);
    received_.push_back(std::move(received));
  }
  bool present = false;
  {
    const std::lock_guard lock(mutex_);
    const auto here = [&](std::uint8_t hostAdapter, std::uint8_t target) {
      return e.hostAdapter == hostAdapter && e.target == target;
    };
    // The printer answers only at its own place or at one in alsoAt, and only while the adapter
    // count reaches past the request's host adapter.
    present = adapters_ > e.hostAdapter &&
              (here(options_.hostAdapter, options_.target) ||
               std::any_of(options_.alsoAt.begin(), options_.alsoAt.end(),
                           [&](const UsbPlace& place) { return here(place.hostAdapter, place.target); }));
  }
  // A scripted fault applies only where the printer is present; elsewhere the command has still
  // used up its occurrence.
  const std::optional<UsbFault> fault = present ? scripted : std::nullopt;
  log_.Add({LogEntry::Direction::kIn, LogEntry::Transport::kUsb, 0, opcode, e.dataOut.size(), 0, request.id,
            std::string(UsbCommandLogName(opcode)) + (present ? "" : ", no printer there")});
  wire::Message done{.type = wire::Type::kDone, .id = request.id};
  if (!present) {
    // With no printer at that place, the command completes with error and a selection-timeout host
    // status.
    done.done = {.status = usb::kStatusCompletedWithError, .hostStatus = usb::kHostSelectionTimeout};
  } else if (!fault || fault->action == UsbFaultAction::kCompleteAtOnce) {
    done.done = Answer(client, e);
  } else {
    switch (fault->action) {
      case UsbFaultAction::kStatus4: done.done = {.status = usb::kStatusCompletedWithError}; break;
      case UsbFaultAction::kHostStatus:
        done.done = {.status = usb::kStatusCompletedWithError, .hostStatus = static_cast<std::uint8_t>(fault->value)};
        break;
      case UsbFaultAction::kTargetStatus:
        done.done = {.status = usb::kStatusCompleted, .targetStatus = static_cast<std::uint8_t>(fault->value)};
        break;
      case UsbFaultAction::kSense:
        // pendingSense_ keeps the scripted sense so that a following REQUEST SENSE returns it.
        pendingSense_ = fault->value;
        done.done = {.status = usb::kStatusCompleted, .targetStatus = usb::kTargetCheckCondition,
                     .sense = FixedSense(fault->value)};
        break;
      case UsbFaultAction::kNeverComplete:
        // Only accepted is sent, and the id stays in neverCompleting until an abort removes it.
        client.neverCompleting.insert(request.id);
        SendTo(client.fd.Get(), {.type = wire::Type::kAccepted, .id = request.id});
        log_.Add({LogEntry::Direction::kOut, LogEntry::Transport::kUsb, 0, opcode, 0, 0, request.id,
                  "accepted, never completed by script"});
        return;
      case UsbFaultAction::kCompleteAtOnce: break;
    }
  }
  // Sense and data in are cut to the lengths the host asked for, and data in also to kMaxChunk.
  if (done.done.sense.size() > e.senseLength) done.done.sense.resize(e.senseLength);
  if (done.done.dataIn.size() > e.dataLength) done.done.dataIn.resize(e.dataLength);
  if (done.done.dataIn.size() > wire::kMaxChunk) done.done.dataIn.resize(wire::kMaxChunk);
  const bool atOnce = fault && fault->action == UsbFaultAction::kCompleteAtOnce;
  // An atonce fault skips the accepted message, so the host receives the done message alone.
  if (!atOnce) SendTo(client.fd.Get(), {.type = wire::Type::kAccepted, .id = request.id});
  SendTo(client.fd.Get(), done);
  log_.Add({LogEntry::Direction::kOut, LogEntry::Transport::kUsb, 0, opcode, done.done.dataIn.size(), 0, request.id,
            CompletionNote(done.done, fault.has_value())});
}

wire::Done UsbPrinter::Answer(const Client& client, wire::Execute& e) {
  // REQUEST SENSE is answered here from pendingSense_, which it clears, without reaching the
  // model.
  if (e.cdb[0] == usbcmd::kRequestSense) {
    const std::uint32_t sense = std::exchange(pendingSense_, 0);
    return {.status = usb::kStatusCompleted, .dataIn = FixedSense(sense)};
  }
  const std::size_t cdbLength = std::min<std::size_t>(e.cdbLength, e.cdb.size());
  UsbAnswer answer = AnswerUsbCommand(*options_.state, std::span(e.cdb).first(cdbLength), std::move(e.dataOut),
                                      options_.name, client.owner);
  // BUSY takes precedence over any sense the model gave with it.
  if (answer.busy) return {.status = usb::kStatusCompleted, .targetStatus = usb::kTargetBusy};
  if (answer.sense == 0) return {.status = usb::kStatusCompleted, .dataIn = std::move(answer.dataIn)};
  // The sense is kept for a later REQUEST SENSE as well as sent with this completion.
  pendingSense_ = answer.sense;
  return {.status = usb::kStatusCompleted, .targetStatus = usb::kTargetCheckCondition,
          .sense = FixedSense(answer.sense)};
}

}  // namespace zk::emu
