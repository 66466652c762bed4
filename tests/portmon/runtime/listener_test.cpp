// The pipe listener and the client helpers, in one process over real pipes.
#include "platform/pipe/named_pipe.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/runtime/pipe_listener.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"
#include "tests/support/pipe_fill.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zk::rt;

constexpr const WCHAR* kPipeName = u"ListenerTest";
constexpr const WCHAR* kPipePath = u"\\\\.\\pipe\\ListenerTest";

// Answers each request with its own bytes.
int Echo(OU_PIPE_CLINENT_INFO_tag*, BYTE* request, DWORD length, BYTE* reply, DWORD capacity, DWORD* replyLength,
         void*, HANDLE) {
  if (length > capacity) return 0;
  std::memcpy(reply, request, length);
  *replyLength = length;
  return 1;
}

// Answers each request with how many requests the serving thread took
// before it: a worker that stays with its connection counts up.
int CountOnThisThread(OU_PIPE_CLINENT_INFO_tag*, BYTE*, DWORD, BYTE* reply, DWORD capacity, DWORD* replyLength,
                      void*, HANDLE) {
  thread_local int served = 0;
  const std::string text = std::to_string(served++);
  if (text.size() > capacity) return 0;
  std::memcpy(reply, text.data(), text.size());
  *replyLength = static_cast<DWORD>(text.size());
  return 1;
}

class ListenerTest : public zk::test::TempSysrootTest {
 protected:
  void Start(DWORD instances, DWORD workers, bool parkIdle = false, CouPipeRequestCallback callback = &Echo) {
    listener_ = CouPipeListenerInit(kPipePath, 4788, instances, workers, 10000, stop_.Handle(), callback, nullptr);
    ASSERT_NE(listener_, nullptr);
    listener_->parkIdle = parkIdle;
    loop_ = CreateThread([this] { return static_cast<DWORD>(CouPipeListenerWaitProc(listener_)); });
  }
  void TearDown() override {
    if (listener_ == nullptr) return;
    stop_.Set();
    WaitForSingleObject(loop_, INFINITE);
    DWORD stopped = 0;
    GetExitCodeThread(loop_, &stopped);
    EXPECT_EQ(stopped, static_cast<DWORD>(TRUE));
    CloseHandle(loop_);
    EXPECT_TRUE(CouPipeListenerDestroy(listener_, 5000));
  }
  static std::string RoundTrip(HANDLE pipe, const std::string& text) {
    std::vector<BYTE> bytes(text.begin(), text.end());
    if (!CouSendData(pipe, bytes.data(), static_cast<DWORD>(bytes.size()))) return "send failed";
    std::array<BYTE, 64> answer{};
    DWORD received = 0;
    if (!CouRecvData(pipe, answer.data(), 64, &received)) return "receive failed";
    return std::string(answer.begin(), answer.begin() + received);
  }

  zk::Event stop_{zk::ResetMode::Manual};
  OU_PIPE_LISTENER_INFO_tag* listener_ = nullptr;
  HANDLE loop_ = nullptr;
};

TEST_F(ListenerTest, EightWorkersServeAndANinthClientWaitsForAFreeInstance) {
  Start(2, 8);
  std::vector<HANDLE> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(CouConnectToServer(nullptr, kPipeName));
    ASSERT_NE(clients.back(), INVALID_HANDLE_VALUE) << i;
    EXPECT_EQ(RoundTrip(clients.back(), "client " + std::to_string(i)), "client " + std::to_string(i));
  }
  HANDLE ninth = zk::pipe::CreateFileW(kPipePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(ninth, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
  EXPECT_FALSE(WaitNamedPipeW(kPipePath, 0));

  CloseHandle(clients.front());  // its worker ends and an instance listens again
  clients.erase(clients.begin());
  ASSERT_TRUE(WaitNamedPipeW(kPipePath, INFINITE));
  ninth = CouConnectToServer(u".", kPipeName);
  ASSERT_NE(ninth, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RoundTrip(ninth, "ninth"), "ninth");
  clients.push_back(ninth);
  for (HANDLE c : clients) CloseHandle(c);
}

TEST_F(ListenerTest, ReceiveStopsAtTheAskedLengthOrTheMessageEnd) {
  Start(1, 2);
  HANDLE client = CouConnectToServer(nullptr, kPipeName);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  for (const auto& [sent, asked, expected] :
       {std::tuple{540u, 536u, 536u}, std::tuple{500u, 536u, 500u}, std::tuple{536u, 536u, 536u}}) {
    std::vector<BYTE> message(sent, 7);
    message[0] = static_cast<BYTE>(sent);
    ASSERT_TRUE(CouSendData(client, message.data(), sent));
    std::vector<BYTE> answer(asked);
    DWORD received = 0;
    ASSERT_TRUE(CouRecvData(client, answer.data(), asked, &received));
    EXPECT_EQ(received, expected);
    EXPECT_EQ(answer[0], static_cast<BYTE>(sent));  // nothing of an earlier message left over
  }
  CloseHandle(client);
}

TEST_F(ListenerTest, AClientThatLeavesAtOnceFreesItsInstance) {
  Start(1, 1);
  HANDLE quitter = CouConnectToServer(nullptr, kPipeName);
  ASSERT_NE(quitter, INVALID_HANDLE_VALUE);
  CloseHandle(quitter);
  ASSERT_TRUE(WaitNamedPipeW(kPipePath, INFINITE));
  HANDLE next = CouConnectToServer(nullptr, kPipeName);
  ASSERT_NE(next, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RoundTrip(next, "next"), "next");
  CloseHandle(next);
}

TEST_F(ListenerTest, APipeWhoseOnlyInstanceChangesHandsIsNeverGone) {
  // Each client takes the one instance; the next one must find the pipe
  // busy and wait, never missing, while the listener replaces the instance.
  Start(1, 1);
  for (int i = 0; i < 100; ++i) {
    HANDLE client = CouConnectToServer(nullptr, kPipeName);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << i;
    CloseHandle(client);
    ASSERT_TRUE(WaitNamedPipeW(kPipePath, INFINITE)) << i << ": error " << GetLastError();
  }
}

TEST_F(ListenerTest, AnIdleConnectionKeepsItsWorkerWhileWorkersAreToSpare) {
  Start(1, 4, true, &CountOnThisThread);
  HANDLE client = CouConnectToServer(nullptr, kPipeName);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  // Each request comes after the worker found no next one waiting.
  for (const std::string count : {"0", "1", "2"}) EXPECT_EQ(RoundTrip(client, "next"), count);
  CloseHandle(client);
}

TEST_F(ListenerTest, IdleConnectionsBeyondTheWorkerLimitAreHandedBackAndAllServed) {
  Start(1, 2, true);
  std::vector<HANDLE> clients;
  for (int i = 0; i < 5; ++i) {
    // Connects only once the idle workers have let their connections go.
    clients.push_back(CouConnectToServer(nullptr, kPipeName));
    ASSERT_NE(clients.back(), INVALID_HANDLE_VALUE) << i;
    EXPECT_EQ(RoundTrip(clients.back(), "first " + std::to_string(i)), "first " + std::to_string(i));
  }
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < clients.size(); ++i) {
      const std::string text = std::to_string(round) + "/" + std::to_string(i);
      EXPECT_EQ(RoundTrip(clients[i], text), text);
    }
  }
  for (HANDLE c : clients) CloseHandle(c);
}

// A client that sends and never reads: its worker's reply write stays
// pending (the client's own writes then find the worker reading no more)
// until the listener stops, which ends the worker with the write pending;
// the sanitizer build checks at exit that the write left nothing behind.
TEST_F(ListenerTest, AWorkerEndingWithItsReplyWritePendingLeavesNothingBehind) {
  Start(1, 1);
  HANDLE client = zk::pipe::CreateFileW(kPipePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  const std::vector<BYTE> request(4788, 'r');
  HANDLE event = CreateEventW(TRUE, FALSE);
  OVERLAPPED w{};
  const int sent = zk::test::WriteUntilPending(client, request, event, w);
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING) << sent << " requests";
  TearDown();
  listener_ = nullptr;
  zk::pipe::CancelIo(client);
  for (HANDLE h : {client, event}) CloseHandle(h);
}

TEST_F(ListenerTest, NoSuchPipeFailsAtOnce) {
  EXPECT_EQ(CouConnectToServer(nullptr, u"Nobody"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(RtouGetLastError(), kConnectFailed);
  EXPECT_EQ(CouCallServerProcEx(1), 0xFFFFFFFFu);
  EXPECT_EQ(RtouGetLastError(), kConnectFailed);
  EXPECT_EQ(CouServerProcEx(12345), 5678u);
}

}  // namespace
