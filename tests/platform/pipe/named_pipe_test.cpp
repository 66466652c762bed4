/*
 * Checks named pipes built on sockets: message boundaries, client identity, the open errors,
 * overlapped connect, read and write, cancellation, and the single waiting thread per instance.
 * Serve creates a duplex message-mode instance with unlimited instances, and Open connects a
 * synchronous client. A blocking ConnectNamedPipe waits for its client, so tests run it on a
 * helper thread, open from the main thread, then join before using either end. Overlapped
 * operations each carry an event and report through GetOverlappedResult or CompletionOf.
 */
#include "platform/pipe/named_pipe.h"

#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/system/identity.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/support/pipe_fill.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using zk::pipe::CreateFileW;
using zk::pipe::ReadFile;
using zk::pipe::WriteFile;

constexpr const WCHAR* kPipe = u"\\\\.\\pipe\\TestPipe";

// Every instance reads in message mode, so a read returns one message at most and reports
// ERROR_MORE_DATA when the buffer is smaller. mode adds FILE_FLAG_OVERLAPPED where a test needs
// it.
HANDLE Serve(const WCHAR* name = kPipe, DWORD mode = PIPE_ACCESS_DUPLEX) {
  return CreateNamedPipeW(name, mode, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                          4788, 4788, 10000, nullptr);
}

// Opens with no sharing and no flags, so the client end is always synchronous.
HANDLE Open(const WCHAR* name = kPipe) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

class NamedPipeTest : public zk::test::TempSysrootTest {
 protected:
  // An overlapped instance and a client connected to it.
  static void ConnectOverlapped(HANDLE& server, HANDLE& client) {
    server = Serve(kPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED);
    // The connect runs on its own thread so it can wait while this thread opens the client. join
    // makes sure both ends are connected before returning.
    std::thread accept([&] { ConnectNamedPipe(server, nullptr); });
    client = Open();
    accept.join();
  }
};

TEST_F(NamedPipeTest, MessagesKeepTheirBoundariesAndALongOneIsReadInParts) {
  HANDLE server = Serve();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::thread accept([&] { EXPECT_TRUE(ConnectNamedPipe(server, nullptr)); });
  HANDLE client = Open(u"\\\\.\\PIPE\\testpipe");  // names ignore case
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  accept.join();

  DWORD n = 0;
  // Two writes make two messages. An 8-byte read returns only "abc", never the start of the next
  // message.
  ASSERT_TRUE(WriteFile(client, "abc", 3, &n, nullptr));
  ASSERT_TRUE(WriteFile(client, "0123456789", 10, &n, nullptr));
  std::array<char, 8> buffer{};
  ASSERT_TRUE(ReadFile(server, buffer.data(), 8, &n, nullptr));
  EXPECT_EQ(std::string(buffer.data(), n), "abc");
  // A 4-byte read of the 10-byte message fails with ERROR_MORE_DATA, yet still fills the buffer
  // and n. The next read returns the remaining 6 bytes.
  EXPECT_FALSE(ReadFile(server, buffer.data(), 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(std::string(buffer.data(), n), "0123");
  ASSERT_TRUE(ReadFile(server, buffer.data(), 8, &n, nullptr));
  EXPECT_EQ(std::string(buffer.data(), n), "456789");

  ULONG pid = 0;
  // Client and server share this process, so the reported process id is this one and the reported
  // user is the current user.
  ASSERT_TRUE(GetNamedPipeClientProcessId(server, &pid));
  EXPECT_EQ(pid, static_cast<ULONG>(::getpid()));
  std::array<WCHAR, 260> user{};
  ASSERT_TRUE(GetNamedPipeHandleStateW(server, nullptr, nullptr, nullptr, nullptr, user.data(), 260));
  EXPECT_EQ(std::u16string(user.data()), zk::system::UserName());

  CloseHandle(client);
  // Once the client closes, a read on the server fails with ERROR_BROKEN_PIPE.
  EXPECT_FALSE(ReadFile(server, buffer.data(), 8, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  CloseHandle(server);
}

TEST_F(NamedPipeTest, OpenTellsMissingFromBusyAndRefusesOtherHosts) {
  struct Case {
    const WCHAR* path;
    DWORD error;
  };
  HANDLE server = Serve();
  std::thread accept([&] { ConnectNamedPipe(server, nullptr); });
  HANDLE first = Open();
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  accept.join();
  // With the only instance taken, the same name is busy. An unknown name is not found, and an
  // unknown host is refused as a bad network path.
  for (const Case& c : {Case{kPipe, ERROR_PIPE_BUSY}, Case{u"\\\\.\\pipe\\Nobody", ERROR_FILE_NOT_FOUND},
                        Case{u"\\\\FARAWAY\\pipe\\TestPipe", ERROR_BAD_NETPATH}}) {
    EXPECT_EQ(Open(c.path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A zero timeout returns at once; with no free instance it times out.
  EXPECT_FALSE(WaitNamedPipeW(kPipe, 0));
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);

  // A second instance frees the way, and the computer's own name is local.
  ASSERT_TRUE(zk::system::SetComputerName(u"CARDHOST"));
  HANDLE second = Serve();
  // The new, unconnected instance lets the wait succeed right away.
  EXPECT_TRUE(WaitNamedPipeW(kPipe, 0));
  std::thread accept2([&] { ConnectNamedPipe(second, nullptr); });
  // The host part matches the computer name set above regardless of case.
  HANDLE other = Open(u"\\\\cardhost\\pipe\\TestPipe");
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  accept2.join();
  for (HANDLE h : {first, other, server, second}) CloseHandle(h);
  // Once every instance is closed, the name no longer exists.
  EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedPipeTest, OverlappedReadCompletesLaterAndCancelEndsIt) {
  HANDLE server = Serve(kPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED);
  HANDLE connected = CreateEventW(TRUE, FALSE);
  OVERLAPPED o{};
  o.hEvent = connected;
  // An overlapped connect with no client returns FALSE with ERROR_IO_PENDING. It sets o.hEvent
  // once Open connects.
  EXPECT_FALSE(ConnectNamedPipe(server, &o));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  HANDLE client = Open();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  ASSERT_EQ(WaitForSingleObject(connected, INFINITE), WAIT_OBJECT_0);
  DWORD n = 0;
  // After the event, the result must be available with the wait flag FALSE.
  EXPECT_TRUE(zk::pipe::GetOverlappedResult(server, &o, &n, FALSE));

  std::array<char, 16> buffer{};
  OVERLAPPED r{};
  r.hEvent = CreateEventW(TRUE, FALSE);
  // A read issued before any data stays pending. Polling it without waiting reports
  // ERROR_IO_INCOMPLETE, and the write below completes it.
  EXPECT_FALSE(ReadFile(server, buffer.data(), 16, nullptr, &r));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_FALSE(zk::pipe::GetOverlappedResult(server, &r, &n, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
  ASSERT_TRUE(WriteFile(client, "ping", 4, &n, nullptr));
  ASSERT_TRUE(zk::pipe::GetOverlappedResult(server, &r, &n, TRUE));
  EXPECT_EQ(std::string(buffer.data(), n), "ping");

  // r is reused for a second pending read, which CancelIo ends with ERROR_OPERATION_ABORTED.
  EXPECT_FALSE(ReadFile(server, buffer.data(), 16, nullptr, &r));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_TRUE(zk::pipe::CancelIo(server));
  EXPECT_FALSE(zk::pipe::GetOverlappedResult(server, &r, &n, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  for (HANDLE h : {client, server, connected, r.hEvent}) CloseHandle(h);
}

// Lists this process's thread ids from /proc/self/task, so a test can see which threads an
// operation started.
std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(entry.path().filename().string());
  }
  return ids;
}

// A server that reads message after message overlapped, each read issued
// before its message comes, waits for them all on one thread rather than
// starting a thread per read.
TEST_F(NamedPipeTest, PendingReadsOfAnInstanceShareOneThread) {
  HANDLE server = Serve(kPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED);
  std::thread accept([&] { EXPECT_TRUE(ConnectNamedPipe(server, nullptr)); });
  HANDLE client = Open();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  accept.join();
  const std::set<std::string> before = ThreadIds();
  std::set<std::string> started;
  OVERLAPPED r{};
  r.hEvent = CreateEventW(TRUE, FALSE);
  // Each pass issues its read before writing the message, so every read has to wait. Threads that
  // did not exist before are collected after each issue.
  for (int i = 0; i < 20; ++i) {
    std::array<char, 16> buffer{};
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(server, buffer.data(), 16, nullptr, &r));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    for (const std::string& id : ThreadIds()) {
      if (!before.contains(id)) started.insert(id);
    }
    const std::string message = "m" + std::to_string(i);
    ASSERT_TRUE(WriteFile(client, message.data(), static_cast<DWORD>(message.size()), &n, nullptr));
    ASSERT_TRUE(zk::pipe::GetOverlappedResult(server, &r, &n, TRUE));
    EXPECT_EQ(std::string(buffer.data(), n), message);
  }
  // All 20 waiting reads must have used one new thread; a thread per read would show more than one
  // id.
  EXPECT_EQ(started.size(), 1u);
  for (HANDLE h : {client, server, r.hEvent}) CloseHandle(h);
}

TEST_F(NamedPipeTest, AnOverlappedWriteWaitsForAReaderAndCancelFromAnotherThreadEndsIt) {
  HANDLE server = nullptr;
  HANDLE client = nullptr;
  ConnectOverlapped(server, client);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);

  // The client reads nothing: once its queue is full a write stays pending.
  const std::vector<BYTE> message(4096, 'x');
  HANDLE event = CreateEventW(TRUE, FALSE);
  OVERLAPPED w{};
  // The returned count of writes is used below to bound how many messages the client reads.
  const int sent = zk::test::WriteUntilPending(server, message, event, w);
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING) << sent << " writes";
  DWORD n = 0;
  EXPECT_FALSE(zk::pipe::GetOverlappedResult(server, &w, &n, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
  // Reading makes room (the socket wakes its writer once most of its queue
  // is taken): the pending write goes out whole.
  std::vector<char> buffer(4096);
  // Reads one message at a time until the pending write completes, taking at most as many messages
  // as were written.
  for (int taken = 0; taken < sent && !zk::pipe::GetOverlappedResult(server, &w, &n, FALSE); ++taken) {
    ASSERT_TRUE(ReadFile(client, buffer.data(), 4096, &n, nullptr));
  }
  ASSERT_TRUE(zk::pipe::GetOverlappedResult(server, &w, &n, TRUE));
  EXPECT_EQ(n, 4096u);

  // Full again; a cancel from another thread than the writer's ends it.
  zk::test::WriteUntilPending(server, message, event, w);
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  // CancelIo is called from a thread other than the writer's and must still end the write.
  std::thread([&] { EXPECT_TRUE(zk::pipe::CancelIo(server)); }).join();
  EXPECT_FALSE(zk::pipe::GetOverlappedResult(server, &w, &n, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  for (HANDLE h : {client, server, event}) CloseHandle(h);
}

// Closing the last handle of an instance whose write is pending ends the
// write as cancelled and frees what it held (the sanitizer build checks for
// leaks at exit); the caller's OVERLAPPED is not touched again.
TEST_F(NamedPipeTest, ClosingAnInstanceWithAWritePendingCancelsAndFreesTheWrite) {
  HANDLE server = nullptr;
  HANDLE client = nullptr;
  ConnectOverlapped(server, client);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);

  const std::vector<BYTE> message(4096, 'x');
  HANDLE event = CreateEventW(TRUE, FALSE);
  OVERLAPPED w{};
  zk::test::WriteUntilPending(server, message, event, w);
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_TRUE(CloseHandle(server));
  // A zero-timeout wait shows the close itself set the event, with no later completion needed.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // The server handle is closed, so the outcome is read from w alone through CompletionOf.
  const zk::pipe::Completion done = zk::pipe::CompletionOf(w);
  EXPECT_FALSE(done.pending);
  EXPECT_EQ(done.error, ERROR_OPERATION_ABORTED);
  for (HANDLE h : {client, event}) CloseHandle(h);
}

}  // namespace
