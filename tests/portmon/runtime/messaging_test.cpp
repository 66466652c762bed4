// Servers and sessions through a real manager service process.
#include "platform/clock/fake_clock.h"
#include "platform/pipe/named_pipe.h"
#include "platform/system/identity.h"
#include "portmon/runtime/message_header.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"
#include "platform/windows/messages.h"
#include "platform/loader/loader.h"
#include "product/product_build.h"
#include "tests/portmon/runtime/peer_processes.h"
#include "tests/portmon/runtime/raw_request.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace zk::rt;

class MessagingTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    auto manager = zk::test::StartManager();
    ASSERT_TRUE(manager) << "manager service did not start";
    manager_.emplace(std::move(*manager));
  }

  // Sends `text` on a new session and returns the reply, or the error code.
  static std::string Ask(const std::u16string& server, const std::string& text, DWORD flags = 1,
                         std::optional<DWORD> timeout = {}) {
    HANDLE session = RtouOpenSessionByAddrW(server.c_str(), flags, nullptr, nullptr);
    if (session == nullptr) return Code(RtouGetLastError());
    if (timeout) RtouSetTimeout(session, *timeout);
    std::array<char, 64> reply{};
    DWORD length = 0;
    const BOOL ok = RtouSendMessage(session, text.data(), static_cast<DWORD>(text.size()), reply.data(), 64, &length);
    const DWORD code = RtouGetLastError();
    RtouCloseSession(session);
    return ok ? std::string(reply.data(), length) : Code(code);
  }

  static std::string Code(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "error 0x%04X", code);
    return text;
  }

  std::optional<zk::test::ChildProcess> manager_;
};

// A handler in this process whose behaviour each test sets.
struct Handler {
  std::function<void(HANDLE, HANDLE, std::string)> onMessage;
  static void Call(HANDLE server, HANDLE message, void* self, const BYTE* payload, DWORD length) {
    static_cast<Handler*>(self)->onMessage(server, message, std::string(reinterpret_cast<const char*>(payload), length));
  }
};

TEST_F(MessagingTest, ArgumentChecksComeBeforeAnyIo) {
  const std::u16string longName(65, u'n');
  EXPECT_EQ(RtouInitServerW(longName.c_str()), nullptr);
  EXPECT_EQ(RtouGetLastError(), kBadServerName);
  EXPECT_EQ(RtouInitServerW(u""), nullptr);
  EXPECT_EQ(RtouGetLastError(), kBadServerName);
  EXPECT_EQ(RtouOpenSessionByAddrW(longName.c_str(), 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), kBadServerName);

  HANDLE session = RtouOpenSessionByAddrW(u"Anyone", 1, nullptr, nullptr);
  ASSERT_NE(session, nullptr);
  manager_.reset();  // no peer any more: only the checks can answer
  std::vector<BYTE> data(4097, 1), reply(4097);
  DWORD length = 0;
  struct Case {
    const void* data;
    DWORD length;
    void* reply;
    DWORD capacity;
    DWORD* replyLength;
    DWORD code;
  };
  for (const Case& c : {Case{nullptr, 1, reply.data(), 8, &length, kNullArgument},
                        Case{data.data(), 0, reply.data(), 8, &length, kBadLength},
                        Case{data.data(), 4097, reply.data(), 8, &length, kBadLength},
                        Case{data.data(), 8, nullptr, 8, &length, kBadReply},
                        Case{data.data(), 8, reply.data(), 0, &length, kBadReplyCapacity},
                        Case{data.data(), 8, reply.data(), 4097, &length, kBadReplyCapacity},
                        Case{data.data(), 8, reply.data(), 8, nullptr, kNullReplyLength}}) {
    EXPECT_FALSE(RtouSendMessage(session, c.data, c.length, c.reply, c.capacity, c.replyLength));
    EXPECT_EQ(RtouGetLastError(), c.code);
  }
  // A well-formed message does reach the pipe, and finds the service gone.
  EXPECT_FALSE(RtouSendMessage(session, data.data(), 8, reply.data(), 8, &length));
  EXPECT_NE(RtouGetLastError(), kOk);
  EXPECT_TRUE(RtouCloseSession(session));
  EXPECT_FALSE(RtouCloseSession(session));
  EXPECT_EQ(RtouGetLastError(), kInvalidHandle);
}

TEST_F(MessagingTest, AServerAnswersThroughTheServiceAndEachAnswerOnlyOnce) {
  HANDLE server = RtouInitServerW(u"Listener");
  ASSERT_NE(server, nullptr) << std::hex << RtouGetLastError();
  EXPECT_EQ(RtouGetLastError(), kOk);
  // Registered but no callback yet.
  EXPECT_EQ(Ask(u"Listener", "hello"), "error 0x4004");

  std::promise<std::vector<DWORD>> codes;
  Handler handler{[&](HANDLE s, HANDLE m, std::string text) {
    std::vector<DWORD> seen;
    RtouResponseMessage(s, m, "too long for eight", 18);
    seen.push_back(RtouGetLastError());
    const std::string reply = "re:" + text;
    RtouResponseMessage(s, m, reply.data(), static_cast<DWORD>(reply.size()));
    seen.push_back(RtouGetLastError());
    RtouResponseMessage(s, m, "again", 5);
    seen.push_back(RtouGetLastError());
    RtouCloseMessage(s, m);
    seen.push_back(RtouGetLastError());
    RtouCloseMessage(s, m);
    seen.push_back(RtouGetLastError());
    codes.set_value(seen);
  }};
  ASSERT_TRUE(RtouSetMessageCallback(server, &Handler::Call, &handler));

  HANDLE session = RtouOpenSessionByAddrW(u"LISTENER", 1, zk::system::ComputerName().c_str(), nullptr);
  ASSERT_NE(session, nullptr);
  std::array<char, 8> reply{};
  DWORD length = 0;
  ASSERT_TRUE(RtouSendMessage(session, "hi", 2, reply.data(), 8, &length)) << std::hex << RtouGetLastError();
  EXPECT_EQ(std::string(reply.data(), length), "re:hi");
  EXPECT_EQ(codes.get_future().get(), (std::vector<DWORD>{kBadReply, kOk, kNoReplyExpected, kOk, kInvalidMessage}));
  RtouCloseSession(session);
  EXPECT_TRUE(RtouCloseServer(server)) << std::hex << RtouGetLastError();
  EXPECT_EQ(Ask(u"Listener", "anyone?"), "error 0x4010");
}

// A handler asks who sent its message: the process and user the service saw
// on its pipe, which the sender could not write.
TEST_F(MessagingTest, AHandlerLearnsTheSenderAsTheServiceSawIt) {
  HANDLE server = RtouInitServerW(u"Sender");
  ASSERT_NE(server, nullptr) << std::hex << RtouGetLastError();
  std::promise<std::vector<DWORD>> seen;
  Handler handler{[&](HANDLE s, HANDLE m, std::string) {
    DWORD process = 0, user = 0;
    std::vector<DWORD> results;
    results.push_back(RtouGetMessageSender(s, m, &process, &user));
    results.push_back(process);
    results.push_back(user);
    for (const auto& [serverHandle, messageHandle, processOut, userOut] :
         {std::tuple{HANDLE{nullptr}, m, &process, &user}, std::tuple{s, HANDLE{nullptr}, &process, &user},
          std::tuple{s, m, static_cast<DWORD*>(nullptr), &user}, std::tuple{s, m, &process, static_cast<DWORD*>(nullptr)}}) {
      results.push_back(RtouGetMessageSender(serverHandle, messageHandle, processOut, userOut));
      results.push_back(RtouGetLastError());
    }
    RtouResponseMessage(s, m, "ok", 2);
    RtouCloseMessage(s, m);
    seen.set_value(results);
  }};
  ASSERT_TRUE(RtouSetMessageCallback(server, &Handler::Call, &handler));
  EXPECT_EQ(Ask(u"Sender", "who?"), "ok");
  EXPECT_EQ(seen.get_future().get(),
            (std::vector<DWORD>{TRUE, static_cast<DWORD>(::getpid()), static_cast<DWORD>(::geteuid()), FALSE,
                                kInvalidHandle, FALSE, kInvalidMessage, FALSE, kNullArgument, FALSE, kNullArgument}));
  EXPECT_TRUE(RtouCloseServer(server));
}

// The listener's way: a window on its own thread answers in its procedure.
constexpr UINT kDeliver = 0x464;
HANDLE windowServer = nullptr;
std::thread::id answeredOn;
BOOL endedMessage = FALSE;

// The server side's calls, from the x64 build or loaded from an x86 build.
struct ServerCalls {
  HANDLE (*init)(const WCHAR*) = &RtouInitServerW;
  BOOL (*setWindow)(HANDLE, HWND, UINT) = &RtouSetWindowCallback;
  BOOL (*respond)(HANDLE, HANDLE, const void*, DWORD) = &RtouResponseMessage;
  BOOL (*close)(HANDLE, HANDLE) = &RtouCloseMessage;
  BOOL (*closeServer)(HANDLE) = &RtouCloseServer;
};
ServerCalls windowBuild;

template <class F>
void Resolve(HMODULE module, const char* name, F*& call) {
  call = reinterpret_cast<F*>(GetProcAddress(module, name));
  ASSERT_NE(call, nullptr) << name;
}

LRESULT ListenerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  if (message != kDeliver) return DefWindowProcW(window, message, wParam, lParam);
  const auto block = ReadWindowBlock(wParam, lParam);
  if (!block) return 0;
  const std::string reply = "window" + std::to_string(wParam) + ":" +
                            std::string(reinterpret_cast<const char*>(block->payload), block->payloadLength);
  answeredOn = std::this_thread::get_id();
  windowBuild.respond(windowServer, block->message, reply.data(), static_cast<DWORD>(reply.size()));
  endedMessage = windowBuild.close(windowServer, block->message);
  return 0;
}

class WindowCallbackTest : public MessagingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowCallbackTest, AWindowCallbackAnswersOnTheWindowsThread) {
  const bool x86 = GetParam();
  windowBuild = {};
  endedMessage = FALSE;
  HMODULE module = nullptr;
  if (x86) {
    // The listener's runtime build: the same calls with the 12-byte block.
    const std::u16string name(zk::product::CurrentBuild().files.optionUiRuntime);
    module = LoadLibraryW(name.c_str());
    ASSERT_NE(module, nullptr);
    Resolve(module, "RtouInitServerW", windowBuild.init);
    Resolve(module, "RtouSetWindowCallback", windowBuild.setWindow);
    Resolve(module, "RtouResponseMessage", windowBuild.respond);
    Resolve(module, "RtouCloseMessage", windowBuild.close);
    Resolve(module, "RtouCloseServer", windowBuild.closeServer);
  }
  windowServer = windowBuild.init(u"Windowed");
  ASSERT_NE(windowServer, nullptr);
  WNDCLASSW c{};
  c.lpfnWndProc = &ListenerProcedure;
  c.lpszClassName = u"ZkListenerTestWindow";
  RegisterClassW(&c);
  std::promise<HWND> created;
  std::thread owner([&] {
    created.set_value(CreateWindowExW(0, c.lpszClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
  });
  HWND window = created.get_future().get();
  const std::thread::id ownerId = owner.get_id();
  ASSERT_TRUE(windowBuild.setWindow(windowServer, window, kDeliver));
  EXPECT_EQ(Ask(u"Windowed", "question"), x86 ? "window12:question" : "window24:question");
  EXPECT_EQ(answeredOn, ownerId);
  // The window's thread ends the message before the server is closed (the
  // answer may reach the sender first); its delivery thread then leaves the
  // library while the server closes.
  PostMessageW(window, WM_CLOSE, 0, 0);
  owner.join();
  EXPECT_TRUE(endedMessage);
  EXPECT_TRUE(windowBuild.closeServer(windowServer));
  if (module != nullptr) FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowCallbackTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& build) { return build.param ? "X86" : "X64"; });

TEST_F(MessagingTest, APostReturnsBeforeItsHandlerRunsAndCannotBeAnswered) {
  HANDLE server = RtouInitServerW(u"Poster");
  ASSERT_NE(server, nullptr);
  std::latch release(1);
  std::promise<DWORD> answered;
  Handler handler{[&](HANDLE s, HANDLE m, std::string) {
    release.wait();
    RtouResponseMessage(s, m, "x", 1);
    answered.set_value(RtouGetLastError());
    RtouCloseMessage(s, m);
  }};
  RtouSetMessageCallback(server, &Handler::Call, &handler);
  HANDLE session = RtouOpenSessionByAddrW(u"Poster", 1, nullptr, nullptr);
  EXPECT_TRUE(RtouPostMessage(session, "note", 4)) << std::hex << RtouGetLastError();
  release.count_down();
  EXPECT_EQ(answered.get_future().get(), kNoReplyExpected);
  RtouCloseSession(session);
  RtouCloseServer(server);
}

TEST_F(MessagingTest, ATimedOutAnswerNeverReachesTheNextExchange) {
  zk::FakeClock clock;
  zk::ScopedClock useClock(clock);
  HANDLE server = RtouInitServerW(u"Slow");
  ASSERT_NE(server, nullptr);
  std::latch entered(1), late(1);
  std::promise<DWORD> lateCode;
  int calls = 0;
  Handler handler{[&](HANDLE s, HANDLE m, std::string text) {
    if (++calls == 1) {
      entered.count_down();
      late.wait();
      RtouResponseMessage(s, m, "late", 4);
      lateCode.set_value(RtouGetLastError());
    } else {
      const std::string reply = "on time:" + text;
      RtouResponseMessage(s, m, reply.data(), static_cast<DWORD>(reply.size()));
    }
    RtouCloseMessage(s, m);
  }};
  RtouSetMessageCallback(server, &Handler::Call, &handler);

  auto first = std::async(std::launch::async, [] { return Ask(u"Slow", "one", 1 | kSessionTimeoutValid, 500); });
  entered.wait();
  // The listener's loop and the dispatcher's bounded wait for the answer.
  ASSERT_TRUE(clock.AwaitBlockedWaits(2));
  clock.Advance(500);
  EXPECT_EQ(first.get(), "error 0x4002");
  clock.Advance(500);  // the handler answers "after a second"
  late.count_down();
  EXPECT_EQ(lateCode.get_future().get(), kOk);  // kept in the message's own area
  EXPECT_EQ(Ask(u"Slow", "two"), "on time:two");
  RtouCloseServer(server);
}

TEST_F(MessagingTest, AServerClosesOnlyOnceTheThreadsOfEndedMessagesHaveLeft) {
  // A caller may unload the library as soon as the close returns, so no
  // delivery thread may still be on its way out of it.
  HANDLE server = RtouInitServerW(u"Leaving");
  ASSERT_NE(server, nullptr);
  std::latch ended(1), leave(1);
  std::atomic<bool> handlerReturned{false};
  Handler handler{[&](HANDLE s, HANDLE m, std::string) {
    RtouResponseMessage(s, m, "ok", 2);
    RtouCloseMessage(s, m);
    ended.count_down();
    leave.wait();
    handlerReturned = true;
  }};
  RtouSetMessageCallback(server, &Handler::Call, &handler);
  EXPECT_EQ(Ask(u"Leaving", "question"), "ok");
  ended.wait();
  auto closing = std::async(std::launch::async, [&] {
    const BOOL closed = RtouCloseServer(server);
    return std::pair{closed, handlerReturned.load()};
  });
  // Room for a close that does not wait to return first; one that waits
  // cannot, so this only bounds how long the fault takes to show.
  closing.wait_for(std::chrono::milliseconds(100));
  leave.count_down();
  const auto [closed, returnedFirst] = closing.get();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(returnedFirst);
}

TEST_F(MessagingTest, AHandlerMayCloseItsOwnServerAfterEndingItsMessage) {
  HANDLE server = RtouInitServerW(u"SelfClosing");
  ASSERT_NE(server, nullptr);
  std::promise<BOOL> closed;
  Handler handler{[&](HANDLE s, HANDLE m, std::string) {
    RtouCloseMessage(s, m);
    closed.set_value(RtouCloseServer(s));
  }};
  RtouSetMessageCallback(server, &Handler::Call, &handler);
  HANDLE session = RtouOpenSessionByAddrW(u"SelfClosing", 1, nullptr, nullptr);
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(RtouPostMessage(session, "quit", 4));
  RtouCloseSession(session);
  // Its own thread is not among those the close waits for.
  auto result = closed.get_future();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(result.get());
}

// The event descriptors this process holds: each message's answered event
// and each delivery thread hold one.
std::size_t EventDescriptors() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error).string() == "anon_inode:[eventfd]") ++count;
  }
  return count;
}

// Whether `done` came true within a real-time bound meant only for a broken
// build: delivery threads end on their own once their handlers return.
bool Eventually(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(MessagingTest, AMessageStillOpenWhenItsServerClosesGoesWithTheServer) {
  // Handlers that answer at once and end their message only once the
  // server has been closed, as a listener closing with a question open.
  const auto round = [](bool late) {
    HANDLE server = RtouInitServerW(u"Late");
    ASSERT_NE(server, nullptr);
    std::latch serverClosed(1);
    std::promise<DWORD> closeCode;
    Handler handler{[&](HANDLE s, HANDLE m, std::string) {
      RtouResponseMessage(s, m, "ok", 2);
      if (late) serverClosed.wait();
      RtouCloseMessage(s, m);
      closeCode.set_value(RtouGetLastError());
    }};
    RtouSetMessageCallback(server, &Handler::Call, &handler);
    EXPECT_EQ(Ask(u"Late", "question"), "ok");
    auto closed = closeCode.get_future();
    if (!late) closed.wait();
    EXPECT_TRUE(RtouCloseServer(server));
    serverClosed.count_down();
    EXPECT_EQ(closed.get(), late ? kInvalidHandle : kOk);
  };
  round(false);  // what the first server of a process sets up stays
  const std::size_t before = EventDescriptors();
  for (int i = 0; i < 8; ++i) round(true);
  EXPECT_TRUE(Eventually([&] { return EventDescriptors() <= before; }))
      << EventDescriptors() << " event descriptors, " << before << " before";
}

TEST_F(MessagingTest, ThreeProcessesAndTheOldestRegistrationKeepsTheName) {
  auto first = zk::test::StartEchoServer("Shared", "first");
  ASSERT_TRUE(first);
  auto second = zk::test::StartEchoServer("Shared", "second");
  ASSERT_TRUE(second);
  for (int i = 0; i < 2; ++i) {
    auto sent = zk::test::RunChild(ZK_RTSEND_PATH, {"Shared", "ping"});
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->output, "reply: first:ping\n");
  }
  // The first one gone, the name passes on to the next live registration.
  first.reset();
  auto sent = zk::test::RunChild(ZK_RTSEND_PATH, {"Shared", "pong"});
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->output, "reply: second:pong\n");
}

TEST_F(MessagingTest, OnlyTheRegistrantMayUnregister) {
  auto echo = zk::test::StartEchoServer("Guarded", "real");
  ASSERT_TRUE(echo);
  // A forged request that names the server and claims its process.
  Request forged;
  forged.command = static_cast<DWORD>(Command::kUnregister);
  forged.serverName = u"Guarded";
  forged.processId = 1;
  forged.userName = zk::system::UserName();
  const auto answer = zk::test::AskRegistrationPipe(forged);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->result, kNotRegistrant);
  EXPECT_EQ(Ask(u"Guarded", "still there?"), "real:still there?");
}

TEST_F(MessagingTest, TheServiceProcedureAndOtherHosts) {
  EXPECT_EQ(CouCallServerProcEx(7), kServerProcResult);
  EXPECT_EQ(RtouOpenSessionByAddrW(u"Any", 1, u"FARAWAY", nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), kConnectFailed);
  manager_.reset();
  EXPECT_EQ(CouCallServerProcEx(7), 0xFFFFFFFFu);
  EXPECT_EQ(RtouGetLastError(), kConnectFailed);
  EXPECT_EQ(RtouOpenSessionByAddrW(u"Any", 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), kConnectFailed);
}

}  // namespace

namespace {

class ManagerProgramTest : public zk::test::TempSysrootTest {};

TEST_F(ManagerProgramTest, SwitchesWhosePartsAreMissingSaySoAndFail) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // "-install" and "-remove" work now (runtime_setup_test); "-uimanage" runs
  // the listener's host (tests/portmon/optionui/host_test.cpp); without a
  // switch and outside the service control manager the program shows its use.
  for (const Case& c : {Case{{}, 2}, Case{{"-bogus"}, 2}, Case{{"-service", "extra"}, 2}}) {
    const auto result = zk::test::RunChild(ZK_MANAGER_PATH, c.arguments);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, c.exitCode) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

}  // namespace
