// The manager service under load, with servers that stop or vanish, and
// with clients that misbehave; the service runs in this process on a thread
// of its own, the servers in this process or as real child processes.
#include "platform/clock/fake_clock.h"
#include "platform/pipe/named_pipe.h"
#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/manager/manager_service.h"
#include "portmon/runtime/message_header.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"
#include "platform/text/utf.h"
#include "product/product_build.h"
#include "tests/portmon/runtime/peer_processes.h"
#include "tests/portmon/optionui/asker_process.h"
#include "tests/portmon/runtime/raw_request.h"
#include "tests/support/other_users.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <future>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zk::rt;
using namespace std::chrono_literals;

std::string Code(DWORD code) {
  char text[16];
  std::snprintf(text, sizeof text, "error 0x%04X", code);
  return text;
}

// One exchange on an open session: the reply, or the error code.
std::string Exchange(HANDLE session, const std::string& text) {
  std::array<char, 128> reply{};
  DWORD length = 0;
  if (!RtouSendMessage(session, text.data(), static_cast<DWORD>(text.size()), reply.data(), 128, &length)) {
    return Code(RtouGetLastError());
  }
  return std::string(reply.data(), length);
}

std::string Ask(const std::u16string& server, const std::string& text, const WCHAR* user = nullptr) {
  HANDLE session = RtouOpenSessionByAddrW(server.c_str(), 1, nullptr, user);
  if (session == nullptr) return Code(RtouGetLastError());
  const std::string reply = Exchange(session, text);
  RtouCloseSession(session);
  return reply;
}

// A server in this process that answers every message at once.
class EchoServer {
 public:
  explicit EchoServer(const std::u16string& name) : handle_(RtouInitServerW(name.c_str())) {
    if (handle_ != nullptr) RtouSetMessageCallback(handle_, &Answer, nullptr);
  }
  ~EchoServer() {
    if (handle_ != nullptr) RtouCloseServer(handle_);
  }
  bool Ok() const { return handle_ != nullptr; }

 private:
  static void Answer(HANDLE server, HANDLE message, void*, const BYTE* payload, DWORD length) {
    const std::string reply = "echo:" + std::string(reinterpret_cast<const char*>(payload), length);
    RtouResponseMessage(server, message, reply.data(), static_cast<DWORD>(reply.size()));
    RtouCloseMessage(server, message);
  }
  HANDLE handle_;
};

// A registered server of the test's own making on a pipe of its own: it
// serves one instance at a time and answers each message with its number on
// the instance's connection. With `reopen` it ends each connection after its
// answer and listens on a new instance (`listening` is set once it does);
// without it, it never listens again after its first client.
class OneInstanceServer {
 public:
  OneInstanceServer(const std::u16string& name, bool reopen) : reopen_(reopen) {
    Request request;
    request.command = static_cast<DWORD>(Command::kRegister);
    request.processId = static_cast<DWORD>(::getpid());
    request.serverName = name;
    const auto answer = zk::test::AskRegistrationPipe(request);
    if (!answer || answer->result != kOk) return;
    path_ = u"\\\\.\\pipe\\" + answer->pipeName;
    if (!Listen()) return;
    serving_ = std::thread([this] { Serve(); });
  }
  ~OneInstanceServer() {
    stop_.Set();
    if (serving_.joinable()) serving_.join();
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  bool Ok() const { return serving_.joinable(); }
  zk::Event& Listening() { return listening_; }

 private:
  bool Listen() {
    pipe_ = CreateNamedPipeW(path_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4788, 4788, 0, nullptr);
    if (pipe_ == INVALID_HANDLE_VALUE) return false;
    listening_.Set();
    return true;
  }
  // One overlapped call, waited for unless the test ends first.
  bool Await(BOOL started, DWORD* count) {
    if (!started && GetLastError() == ERROR_PIPE_CONNECTED) return true;
    if (!started && GetLastError() != ERROR_IO_PENDING) return false;
    const HANDLE waits[2] = {stop_.Handle(), io_.Handle()};
    if (!started && WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
      zk::pipe::CancelIo(pipe_);
      return false;
    }
    return zk::pipe::GetOverlappedResult(pipe_, &overlapped_, count, TRUE) != FALSE;
  }
  OVERLAPPED* Arm() {
    overlapped_ = {};
    overlapped_.hEvent = io_.Handle();
    return &overlapped_;
  }
  void Serve() {
    for (;;) {
      DWORD count = 0;
      if (!Await(ConnectNamedPipe(pipe_, Arm()), &count)) return;
      std::array<BYTE, kMaxRequest> request{};
      for (int number = 1;; ++number) {
        if (!Await(zk::pipe::ReadFile(pipe_, request.data(), kMaxRequest, nullptr, Arm()), &count)) break;
        std::array<BYTE, kAnswerHeaderSize + 8> answer{};
        EncodeAnswer(Answer{}, std::span<std::uint8_t, kAnswerHeaderSize>(answer.data(), kAnswerHeaderSize));
        const std::string text = std::to_string(number);
        std::memcpy(answer.data() + kAnswerHeaderSize, text.data(), text.size());
        const DWORD length = static_cast<DWORD>(kAnswerHeaderSize + text.size());
        if (reopen_) listening_.Reset();  // before the sender can ask again
        if (!Await(zk::pipe::WriteFile(pipe_, answer.data(), length, nullptr, Arm()), &count)) break;
        if (reopen_) break;
      }
      if (!reopen_ || stop_.Wait(0) == WAIT_OBJECT_0) return;
      DisconnectNamedPipe(pipe_);
      CloseHandle(pipe_);
      if (!Listen()) return;
    }
  }

  bool reopen_;
  std::u16string path_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped_{};
  zk::Event io_{zk::ResetMode::Manual};
  zk::Event stop_{zk::ResetMode::Manual};
  zk::Event listening_{zk::ResetMode::Manual};
  std::thread serving_;
};

class ManagerServiceTest : public zk::test::TempSysrootTest {
 protected:
  void StartService(DWORD forwardBoundMs = zk::manager::kForwardBoundMs) {
    service_ = std::make_unique<zk::manager::ManagerService>(forwardBoundMs);
    zk::Event ready(zk::ResetMode::Manual);
    run_ = std::async(std::launch::async, [this, &ready] { return service_->Run(stop_.Handle(), [&] { ready.Set(); }); });
    ASSERT_EQ(ready.Wait(), WAIT_OBJECT_0);
  }
  // True when the service's loop ended within a real-time bound meant only
  // for a broken build, never as a delay.
  bool StopService() {
    stop_.Set();
    return run_.wait_for(20s) == std::future_status::ready && run_.get();
  }
  void TearDown() override {
    if (run_.valid()) {
      stop_.Set();
      run_.wait();
    }
  }

  zk::Event stop_{zk::ResetMode::Manual};
  std::unique_ptr<zk::manager::ManagerService> service_;
  std::future<bool> run_;
};

// Runs `senders` threads that each send `messages` messages on the session
// `open` gives them; answers every outcome other than the expected echo.
std::map<std::string, int> Flood(int senders, int messages, const std::function<HANDLE(int)>& open) {
  std::mutex lock;
  std::map<std::string, int> wrong;
  std::latch start(senders);
  std::vector<std::thread> threads;
  for (int s = 0; s < senders; ++s) {
    threads.emplace_back([&, s] {
      HANDLE session = open(s);
      start.arrive_and_wait();
      for (int m = 0; m < messages; ++m) {
        const std::string text = "s" + std::to_string(s) + "m" + std::to_string(m);
        const std::string reply = session != nullptr ? Exchange(session, text) : "no session";
        if (reply != "echo:" + text) {
          std::lock_guard guard(lock);
          ++wrong[reply];
        }
      }
      if (session != nullptr) RtouCloseSession(session);
    });
  }
  for (auto& t : threads) t.join();
  return wrong;
}

TEST_F(ManagerServiceTest, NoMessageToAnAnsweringServerIsLostWhateverTheNumberOfSenders) {
  StartService();
  EchoServer server(u"Busy");
  ASSERT_TRUE(server.Ok()) << std::hex << RtouGetLastError();
  const auto open = [](int) { return RtouOpenSessionByAddrW(u"Busy", 1, nullptr, nullptr); };
  for (const int senders : {4, 16}) {
    EXPECT_EQ(Flood(senders, 12, open), (std::map<std::string, int>{})) << senders << " senders";
  }
}

TEST_F(ManagerServiceTest, PersistentSessionsBeyondTheWorkerLimitAreAllAnswered) {
  StartService();
  EchoServer server(u"Held");
  ASSERT_TRUE(server.Ok());
  // More sessions than the service has workers, all open before any sends:
  // idle sessions give their workers back once the service runs short, and
  // the service keeps at most one of the server's between messages.
  constexpr int kSessions = 80;
  std::vector<HANDLE> sessions;
  for (int i = 0; i < kSessions; ++i) {
    sessions.push_back(RtouOpenSessionByAddrW(u"Held", 1, nullptr, nullptr));
    ASSERT_NE(sessions.back(), nullptr) << i << ": " << std::hex << RtouGetLastError();
  }
  std::vector<HANDLE> handedOut = sessions;
  const auto open = [&](int s) { return std::exchange(handedOut[static_cast<std::size_t>(s)], nullptr); };
  EXPECT_EQ(Flood(kSessions, 2, open), (std::map<std::string, int>{}));
}

TEST_F(ManagerServiceTest, AGoneRegistrationFallsThroughToTheNextLiveOne) {
  StartService();
  auto first = zk::test::StartEchoServer("Relay", "first");
  ASSERT_TRUE(first);
  EchoServer second(u"Relay");
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(Ask(u"Relay", "one"), "first:one");
  // Killed without unregistering: its registration stays in the table until
  // a message finds it dead.
  first.reset();
  EXPECT_EQ(Ask(u"Relay", "two"), "echo:two");
  EXPECT_EQ(service_->Table().Count(), 1u);
}

TEST_F(ManagerServiceTest, MessagesToAServerTravelOnTheConnectionOfTheFirst) {
  StartService(2000);  // a sender that needs a new connection finds none within this
  OneInstanceServer server(u"Single", false);
  ASSERT_TRUE(server.Ok());
  HANDLE session = RtouOpenSessionByAddrW(u"Single", 1, nullptr, nullptr);
  ASSERT_NE(session, nullptr);
  for (const std::string number : {"1", "2", "3"}) EXPECT_EQ(Exchange(session, "q"), number);
  RtouCloseSession(session);
}

TEST_F(ManagerServiceTest, AConnectionTheServerEndedIsReplacedAndTheMessageDeliveredOnce) {
  StartService();
  OneInstanceServer server(u"Fresh", true);
  ASSERT_TRUE(server.Ok());
  HANDLE session = RtouOpenSessionByAddrW(u"Fresh", 1, nullptr, nullptr);
  ASSERT_NE(session, nullptr);
  for (int message = 0; message < 3; ++message) {
    // Each answer is the first on its connection: the kept connection was
    // found closed before the message went out, and it went out once.
    EXPECT_EQ(Exchange(session, "q"), "1") << message;
    ASSERT_EQ(server.Listening().Wait(), WAIT_OBJECT_0);
  }
  RtouCloseSession(session);
}

TEST_F(ManagerServiceTest, AStoppedServerCostsNoMoreThanTheForwardBoundPerMessage) {
  zk::FakeClock clock;
  zk::ScopedClock useClock(clock);
  StartService();
  auto frozen = zk::test::StartEchoServer("Frozen", "frozen");
  ASSERT_TRUE(frozen);
  ASSERT_TRUE(frozen->Signal(SIGSTOP));
  HANDLE session = RtouOpenSessionByAddrW(u"Frozen", 1, nullptr, nullptr);
  ASSERT_NE(session, nullptr);
  constexpr std::uint64_t kStep = 1000;
  // Several in a row: each try leaves a connection queued at the stopped
  // server, and no try may wait for room in that queue.
  for (int message = 0; message < 4; ++message) {
    auto reply = std::async(std::launch::async, [&] { return Exchange(session, "hello"); });
    // Time moves only while the service's worker waits on the clock (the
    // listener's own wait is the other one), so all of it is the worker's.
    std::uint64_t advanced = 0;
    while (reply.wait_for(0s) != std::future_status::ready && advanced < 4 * zk::manager::kForwardBoundMs) {
      if (clock.AwaitBlockedWaits(2, 20ms)) {
        clock.Advance(kStep);
        advanced += kStep;
      }
    }
    ASSERT_EQ(reply.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(reply.get(), Code(kNotDelivered)) << message;
    EXPECT_GE(advanced, zk::manager::kForwardBoundMs) << message;
    EXPECT_LE(advanced, zk::manager::kForwardBoundMs + kStep) << message;
  }
  RtouCloseSession(session);
  frozen->Signal(SIGCONT);
  EXPECT_TRUE(StopService());  // while the clock it waits on still exists
}

// The writes a flooding client tries before it gives up on the service.
constexpr int kFloodWrites = 100000;

// Starts one request on `pipe` of a client that never reads its answers.
BOOL WriteRequest(HANDLE pipe, OVERLAPPED& overlapped, zk::Event& written) {
  // Static: a pending write reads it after this returns.
  static const auto bytes = [] {
    Request request;
    request.command = static_cast<DWORD>(Command::kProcedure);
    std::array<BYTE, kRequestHeaderSize> encoded{};
    EncodeRequest(request, std::span<std::uint8_t, kRequestHeaderSize>(encoded));
    return encoded;
  }();
  overlapped = {};
  overlapped.hEvent = written.Handle();
  return zk::pipe::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped);
}

// A raw client of the registration pipe that writes requests and never
// reads the answers, until the service's worker waits (on the clock, beside
// the listener's own wait) for it to take one. From then on the service
// reads nothing more, but the write in flight may still go through on the
// room the worker's last read made: only the end of the connection is sure
// to fail a write (see WritesFailOnceEnded).
HANDLE FloodWithoutReading(zk::FakeClock& clock, OVERLAPPED& overlapped, zk::Event& written) {
  const std::u16string path =
      u"\\\\.\\pipe\\" + std::u16string(zk::product::CurrentBuild().runtime.registrationPipe);
  HANDLE pipe = zk::pipe::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return pipe;
  for (int i = 0; i < kFloodWrites; ++i) {
    if (!WriteRequest(pipe, overlapped, written)) {
      if (GetLastError() != ERROR_IO_PENDING) break;
      // Pending until the service reads again; it stops reading once its
      // own answer cannot go out.
      while (written.Wait(0) != WAIT_OBJECT_0) {
        if (clock.AwaitBlockedWaits(2, 10ms) && written.Wait(0) != WAIT_OBJECT_0) return pipe;
      }
    }
  }
  CloseHandle(pipe);
  return INVALID_HANDLE_VALUE;
}

// Waits for the flooding client's write in flight and writes on until one
// fails, as every write does once the service has ended the connection.
// False when the writes keep going through.
bool WritesFailOnceEnded(HANDLE pipe, OVERLAPPED& overlapped, zk::Event& written) {
  for (int i = 0; i < kFloodWrites; ++i) {
    DWORD count = 0;
    if (!zk::pipe::GetOverlappedResult(pipe, &overlapped, &count, TRUE)) return true;
    if (!WriteRequest(pipe, overlapped, written) && GetLastError() != ERROR_IO_PENDING) return true;
  }
  return false;
}

TEST_F(ManagerServiceTest, AClientThatNeverReadsHoldsNoWorkerPastTheBoundAndDoesNotDelayTheStop) {
  zk::FakeClock clock;
  zk::ScopedClock useClock(clock);
  StartService();
  zk::Event written(zk::ResetMode::Manual);
  OVERLAPPED overlapped{};
  HANDLE greedy = FloodWithoutReading(clock, overlapped, written);
  ASSERT_NE(greedy, INVALID_HANDLE_VALUE) << "the service took every request";
  // Short of the bound the worker still waits for the client...
  clock.Advance(29999);
  EXPECT_TRUE(clock.AwaitBlockedWaits(2, 0ms));
  // ...and once it has passed the connection is ended, which fails the
  // client's writes.
  clock.Advance(1);
  EXPECT_TRUE(WritesFailOnceEnded(greedy, overlapped, written));
  CloseHandle(greedy);
  EXPECT_EQ(CouCallServerProcEx(1), kServerProcResult);

  // Again, and now the service stops with the answer still untaken: the
  // stop must not wait for that worker (the clock is not moved).
  greedy = FloodWithoutReading(clock, overlapped, written);
  ASSERT_NE(greedy, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(StopService());
  CloseHandle(greedy);
}

std::vector<std::string> AsUser(uid_t user, const std::string& program, std::vector<std::string> arguments) {
  const std::string id = std::to_string(user);
  arguments.insert(arguments.begin(), {"--reuid=" + id, "--regid=" + id, "--clear-groups", program});
  return arguments;
}

std::optional<zk::test::ChildProcess> StartListenerAs(uid_t user, const std::string& tag) {
  return zk::test::StartServing("/usr/bin/setpriv", AsUser(user, ZK_RTSERVE_PATH, {"Desk", "--tag", tag}), "ready");
}

// zkrtsend's line, run as `user`: "reply: TEXT" or "error: ...".
std::string SendAs(uid_t user, const std::string& text, std::vector<std::string> more = {}) {
  std::vector<std::string> arguments{"Desk", text};
  arguments.insert(arguments.end(), more.begin(), more.end());
  const auto run = zk::test::RunChild("/usr/bin/setpriv", AsUser(user, ZK_RTSEND_PATH, arguments));
  if (!run) return "did not run";
  std::string line = run->output.substr(0, run->output.find('\n'));
  return line;
}

// Two host users without accounts (their names are what the system
// reports), in this test's own range.
constexpr uid_t kAlice = 64013, kBob = 64014;

TEST_F(ManagerServiceTest, EachUsersListenerRegistersAsThatUserAndGetsOnlyThatUsersQuestions) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run listeners as two other users";
  if (!zk::test::RunnableByOthers(ZK_RTSERVE_PATH)) GTEST_SKIP() << "the build folder is closed to other users";
  const std::u16string alice = *zk::pipe::UserNameOf(kAlice), bob = *zk::pipe::UserNameOf(kBob);
  StartService();  // as the system's account
  zk::test::OpenToEveryUser(sysroot_.Path());

  // A registration whose request claims to be Alice's is recorded as the
  // sender's own.
  Request forged;
  forged.command = static_cast<DWORD>(Command::kRegister);
  forged.serverName = u"Desk";
  forged.userName = alice;
  ASSERT_TRUE(zk::test::AskRegistrationPipe(forged));
  const auto self = service_->Table().Candidates(u"Desk");
  ASSERT_EQ(self.size(), 1u);
  EXPECT_EQ(self[0].userId, 0u);
  EXPECT_NE(self[0].userName, alice);
  service_->Table().Drop(self[0].sequence);

  auto aliceListener = StartListenerAs(kAlice, "alice");
  ASSERT_TRUE(aliceListener) << "a user cannot reach the service or serve a pipe";
  auto bobListener = StartListenerAs(kBob, "bob");
  ASSERT_TRUE(bobListener);
  const auto aliceOnly = service_->Table().Candidates(u"Desk", alice);
  ASSERT_EQ(aliceOnly.size(), 1u);
  EXPECT_EQ(aliceOnly[0].userId, kAlice);

  // Root may name either user's listener; without a name it has none.
  struct Case {
    const WCHAR* user;
    std::string reply;
  };
  for (const Case& c : {Case{bob.c_str(), "bob:q"}, Case{alice.c_str(), "alice:q"}, Case{bob.c_str(), "bob:q"},
                        Case{u"carol", Code(kNotDelivered)}, Case{nullptr, Code(kNotDelivered)}}) {
    EXPECT_EQ(Ask(u"Desk", "q", c.user), c.reply) << (c.user != nullptr ? zk::text::Narrow(c.user) : "nobody");
  }
  // A user reaches the listener of their own, by name or without one, and
  // never the other user's, whatever the message names.
  EXPECT_EQ(SendAs(kAlice, "q"), "reply: alice:q");
  EXPECT_EQ(SendAs(kBob, "q"), "reply: bob:q");
  EXPECT_EQ(SendAs(kAlice, "q", {"--user", zk::text::Narrow(alice)}), "reply: alice:q");
  EXPECT_EQ(SendAs(kAlice, "q", {"--user", zk::text::Narrow(bob)}).find("error:"), 0u);
  EXPECT_NE(SendAs(kAlice, "q", {"--user", zk::text::Narrow(bob)}).find("(0x0005)"), std::string::npos);
  EXPECT_NE(SendAs(kBob, "q", {"--user", "root"}).find("(0x0005)"), std::string::npos);
}

// A request written straight to a server's pipe, past the service, with a
// sender of the writer's choosing: the server ends the connection unread.
TEST_F(ManagerServiceTest, AServerTakesRequestsOnlyFromTheServiceItRegisteredWith) {
  StartService();
  auto server = zk::test::StartEchoServer("Desk", "desk");
  ASSERT_TRUE(server);
  EXPECT_EQ(Ask(u"Desk", "q"), "desk:q");
  const auto registered = service_->Table().Candidates(u"Desk");
  ASSERT_EQ(registered.size(), 1u);
  // Another process than the service (this one is the service).
  auto forger = zk::test::AskerProcess::Start(u"Desk");
  ASSERT_TRUE(forger);
  EXPECT_EQ(forger->Forge(zk::text::Narrow(registered[0].pipeName), ::getpid(), 0, zk::optui::RequestCommand::kShow,
                          1, "P"),
            "ended");
  EXPECT_EQ(Ask(u"Desk", "q"), "desk:q");
}

// While no service runs anyone may serve a pipe of the registration pipe's
// name: one another user serves is never spoken to, by servers, sessions or
// the procedure call; the user's own is.
TEST_F(ManagerServiceTest, ARegistrationPipeAnotherUserServesIsNotSpokenTo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a service as another user";
  if (!zk::test::RunnableByOthers(ZK_MANAGER_PATH)) GTEST_SKIP() << "the build folder is closed to other users";
  constexpr uid_t kSquatter = 64015;
  zk::test::OpenToEveryUser(sysroot_.Path());
  auto squatter = zk::test::StartServing("/usr/bin/setpriv", AsUser(kSquatter, ZK_MANAGER_PATH, {"-service"}), "serving");
  ASSERT_TRUE(squatter);
  EXPECT_EQ(RtouOpenSessionByAddrW(u"Desk", 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), kConnectFailed);
  EXPECT_EQ(RtouInitServerW(u"Desk"), nullptr);
  EXPECT_EQ(RtouGetLastError(), kConnectFailed);
  EXPECT_EQ(CouCallServerProcEx(1), 0xFFFFFFFFu);
  // The squatter's own user speaks to it (and finds no server there).
  EXPECT_NE(SendAs(kSquatter, "q").find("(0x4010)"), std::string::npos);
}

}  // namespace
