// The emulated printer's network side: a TCP listener for sessions and a UDP
// socket for datagram exchanges on a 127.0.0.0/8 address, served by one
// thread. Every message goes through one dispatch table keyed by class and
// code, so new request types are new table entries; the fault script can
// replace any answer. Usable inside a test process and by zkemu.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "emulator/command_log.h"
#include "emulator/printer_model.h"
#include "platform/net/socket.h"
#include "platform/posix/unique_fd.h"
#include "printeraccess/netlib/announcement.h"
#include "printeraccess/netlib/job_authorisation.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/stream_framer.h"

namespace zk::emu {

// The longest request the emulator takes; a card plane with its header fits.
inline constexpr std::size_t kMaxRequestSize = 4 * 1024 * 1024;
// A session whose replies not yet taken by its peer reach this many bytes is
// not read until the peer takes them: a peer that never reads costs bounded
// memory and holds up no other session, datagram or search.
inline constexpr std::size_t kMaxUnsentReplyBytes = 1024 * 1024;
// The sense an announcement with a wrong job authorisation is refused with:
// illegal request, invalid field in the parameter list.
inline constexpr std::uint32_t kBadAuthorisationSense = 0x052600;

class NetworkPrinter {
 public:
  // Opens the sockets and starts serving; nullptr with `problem` set when an
  // option is refused or a socket cannot be opened.
  static std::unique_ptr<NetworkPrinter> Start(PrinterOptions options, std::string& problem);
  ~NetworkPrinter();
  NetworkPrinter(const NetworkPrinter&) = delete;
  NetworkPrinter& operator=(const NetworkPrinter&) = delete;

  // Stops serving and closes every socket; idempotent.
  void Stop();

  const net::Ipv4Octets& Address() const { return options_.address; }
  std::uint16_t TcpPort() const { return tcpPort_; }
  std::uint16_t UdpPort() const { return udpPort_; }
  const CommandLog& Log() const { return log_; }
  std::uint32_t KeepAlives() const { return keepAlives_.load(); }
  std::uint32_t SessionsOpened() const { return sessionsOpened_.load(); }
  std::uint32_t JobsAccepted() const { return jobsAccepted_.load(); }
  // Waits until no session is open, for at most `realLimit` (a bound for a
  // broken test, not a delay). A reply is logged only once written, so a
  // test that saw its client close reads the whole exchange after this.
  bool WaitUntilNoSession(std::chrono::milliseconds realLimit = std::chrono::seconds(30)) const;
  PrinterState& State() const { return *state_; }
  // The messages taken so far, when the options keep them.
  std::vector<std::vector<std::uint8_t>> Received() const;
  std::shared_ptr<PrinterState> SharedState() const { return state_; }
  // The last announcement taken (its names are no secret).
  std::optional<net::Announcement> LastAnnouncement() const;

  using Message = std::vector<std::uint8_t>;
  using Replies = std::vector<Message>;

  // A printer that opens no socket and runs no thread: it answers only what
  // Feed gives it (the fuzz targets drive the handlers this way).
  static std::unique_ptr<NetworkPrinter> Unserved(PrinterOptions options);
  // On an unserved printer: takes `bytes` as the next bytes of its one
  // session's stream (framed as a peer's would be), or as one datagram, and
  // returns the bytes it would have written, one entry per write.
  Replies Feed(std::span<const std::uint8_t> bytes, bool asSession);

  struct Session {
    net::Socket socket;
    net::Ipv4Endpoint peer;
    net::StreamFramer framer;
    net::SessionValue sessionValue{};
    JobOwner owner = kPanelJobOwner;
    bool inJob = false;  // announced, and not yet ended
    bool awaitingGoAhead = false;
    std::uint32_t waitsLeft = 0;
    // A keep-alive whose answer waits for the printer to be free, at the
    // latest until `answerDue`.
    bool answerOwed = false;
    std::chrono::steady_clock::time_point answerDue;
    Message held;  // replies held back to go out with the next one
    // Writes not yet taken by the peer, in order; the front one partly sent.
    std::deque<Message> unsent;
    std::size_t unsentBytes = 0;
    std::size_t frontSent = 0;
    bool closeWhenWritten = false;  // nothing more is read; closed once every write went out
    bool closed = false;
  };

  // One received message and where it came from (session is null for UDP).
  struct Exchange {
    LogEntry::Transport transport = LogEntry::Transport::kTcp;
    Session* session = nullptr;
    net::Ipv4Endpoint peer;
    std::span<const std::uint8_t> message;
    net::MessageHeader header;
    std::string note;  // what the handler made of it, for the log
    bool broadcast = false;  // came to the broadcast address
  };

 private:
  using Handler = Replies (NetworkPrinter::*)(Exchange&);

  explicit NetworkPrinter(PrinterOptions options);
  void Run();
  void AcceptSession();
  void ReadSession(Session& session);
  void TakeStream(Session& session, std::span<const std::uint8_t> bytes);
  // Writes what the peer will take now; false when the session failed.
  bool Flush(Session& session);
  void ReadDatagram(net::Socket& socket, bool broadcast);
  void TakeDatagram(std::span<const std::uint8_t> datagram, const net::Ipv4Endpoint& from, bool broadcast);
  void OpenSession(Session& session);
  void Dispatch(Exchange& exchange);
  const Fault* FindFault(const FaultTrigger& trigger, std::uint32_t occurrence) const;
  void Answer(Exchange& exchange, Replies replies, const Fault* fault);
  void Write(LogEntry::Transport transport, Session* session, const net::Ipv4Endpoint& peer, Message bytes,
             std::uint32_t pieces, const std::string& note);
  void LogIn(const Exchange& exchange);

  // The dispatch table and its handlers.
  static const std::map<std::pair<std::uint8_t, std::uint16_t>, Handler>& Handlers();
  Replies OnAnnouncement(Exchange& exchange);
  Replies OnKeepAlive(Exchange& exchange);
  Replies OnWhoAreYou(Exchange& exchange);
  Replies OnQueueStatus(Exchange& exchange);
  Replies OnItemRequest(Exchange& exchange);
  Replies OnSettingValues(Exchange& exchange);
  Replies OnDeviceCommand(Exchange& exchange);
  Replies OnImage(Exchange& exchange);
  Replies OnTable(Exchange& exchange);
  Replies OnPassword(Exchange& exchange);
  Message JobAnswer(Session& session);
  // Answers the keep-alives owed whose session now holds the printer or
  // whose time is up; how long poll may sleep until the next is due (-1:
  // none is owed).
  int AnswerOwedKeepAlives();
  // A session that has closed, or said all it will, ends its job.
  void EndJobOf(Session& session);

  PrinterOptions options_;
  CommandLog log_;
  net::Socket listener_;
  net::Socket datagram_;
  net::Socket search_;  // bound to the broadcast address, when answering searches
  std::shared_ptr<PrinterState> state_;
  posix::UniqueFd wake_;
  posix::UniqueFd turns_;  // readable when the printer passed to the next job
  std::uint64_t turnListener_ = 0;
  std::uint16_t tcpPort_ = 0;
  std::uint16_t udpPort_ = 0;
  std::vector<std::unique_ptr<Session>> sessions_;
  mutable std::mutex openMutex_;
  mutable std::condition_variable openChanged_;
  std::size_t open_ = 0;  // sessions_.size() on accepting and after each round of serving
  Message udpHeld_;
  std::map<std::pair<std::uint8_t, std::uint16_t>, std::uint32_t> seen_;
  std::uint32_t seenAny_ = 0;
  std::atomic<std::uint32_t> keepAlives_{0};
  std::atomic<std::uint32_t> sessionsOpened_{0};
  std::atomic<std::uint32_t> jobsAccepted_{0};
  mutable std::mutex announcementMutex_;
  std::optional<net::Announcement> lastAnnouncement_;
  std::vector<std::vector<std::uint8_t>> received_;  // guarded by announcementMutex_
  std::thread thread_;
  // Unserved printers: the one session Feed fills, and where writes go.
  std::unique_ptr<Session> fed_;
  Replies* captured_ = nullptr;
};

}  // namespace zk::emu
