// One pipe handle: a server instance (listening or connected) or a client
// end. Both ends read and write the same way once connected.
#pragma once

#include "platform/pipe/named_pipe.h"
#include "platform/pipe/pipe_location.h"
#include "platform/posix/unique_fd.h"
#include "platform/win32/errors.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zk::pipe::detail {

class PipeObject : public sync::KernelObject {
 public:
  PipeObject(bool overlapped, bool server);
  ~PipeObject() override;

  // Server side.
  bool Listen(const PipeLocation& location);  // last error set on failure
  BOOL Connect(OVERLAPPED* overlapped);
  BOOL Disconnect();
  // Client side: adopts a socket the server has accepted.
  void Adopt(posix::UniqueFd socket);

  BOOL Read(void* buffer, DWORD length, DWORD* read, OVERLAPPED* overlapped);
  BOOL Write(const void* buffer, DWORD length, DWORD* written, OVERLAPPED* overlapped);
  BOOL Cancel();
  std::optional<Peer> PeerInfo() const;
  // The peer's user name, looked up once per connection.
  std::optional<std::u16string> PeerUserName();
  void SetPresenceLock(posix::UniqueFd lock) { presence_ = std::move(lock); }

 private:
  // Outcome of one operation: a Win32 error (0 for success) and a count.
  struct Outcome {
    DWORD error = 0;
    DWORD bytes = 0;
  };
  // `op` answers kWouldBlock when it cannot finish yet.
  static constexpr DWORD kWouldBlock = ERROR_IO_PENDING;
  // Completes `op` at once when it can, else on the instance's I/O thread,
  // which retries it each time `fd` reports `events`, until done or
  // cancelled.
  BOOL Run(OVERLAPPED* overlapped, short events, std::function<Outcome()> op);
  // Hands a pending operation to the I/O thread, started at the first one.
  void Submit(OVERLAPPED* overlapped, int fd, short events, std::function<Outcome()> op);
  void IoThread();
  // With mayWait, nothing to read yet is kWouldBlock rather than a broken pipe.
  Outcome ReadNow(void* buffer, DWORD length, bool mayWait = false);
  Outcome SendNow(const void* buffer, DWORD length);
  Outcome AcceptNow();
  // Blocks until `fd` reports `events` or the operation is cancelled.
  bool AwaitReady(int fd, short events);
  void WaitIdleLocked();  // helperLock_ held
  void CloseListener();

  const bool overlapped_;
  const bool server_;
  mutable std::mutex lock_;
  posix::UniqueFd presence_;
  posix::UniqueFd listen_;
  std::filesystem::path socketPath_;
  posix::UniqueFd socket_;
  posix::UniqueFd cancel_;  // eventfd, raised by CancelIo
  bool cancelRaised_ = false;  // under helperLock_: cancel_ may be readable
  std::vector<std::uint8_t> rest_;  // unread tail of a message
  std::size_t restOffset_ = 0;
  std::optional<Peer> peer_;
  std::optional<std::u16string> peerName_;
  // Serialises issuing, cancelling and waiting for the pending operation:
  // CancelIo may come from another thread than the one that issued it.
  std::mutex helperLock_;
  // The one operation the I/O thread works on, and its state.
  struct Pending {
    OVERLAPPED* overlapped = nullptr;
    HANDLE event = nullptr;
    int fd = -1;
    short events = 0;
    std::function<Outcome()> op;
  };
  std::mutex ioLock_;
  std::condition_variable ioChanged_;
  std::optional<Pending> pending_;
  bool stopping_ = false;
  std::thread io_;
};

}  // namespace zk::pipe::detail
