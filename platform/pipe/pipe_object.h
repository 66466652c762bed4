// One pipe handle: a server instance (listening or connected) or a client
// end. Both ends read and write the same way once connected.
#pragma once

#include "platform/pipe/named_pipe.h"
#include "platform/pipe/pipe_location.h"
#include "platform/posix/unique_fd.h"

#include <filesystem>
#include <functional>
#include <mutex>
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
  void SetPresenceLock(posix::UniqueFd lock) { presence_ = std::move(lock); }

 private:
  // Outcome of one operation: a Win32 error (0 for success) and a count.
  struct Outcome {
    DWORD error = 0;
    DWORD bytes = 0;
  };
  // Completes `op` at once when it can (`ready`), else on a helper thread.
  BOOL Run(OVERLAPPED* overlapped, const std::function<bool()>& ready, std::function<Outcome()> op);
  Outcome ReadNow(void* buffer, DWORD length);
  Outcome AcceptNow();
  // Blocks until `fd` is readable or the operation is cancelled.
  bool AwaitReadable(int fd);
  void JoinHelper();
  void CloseListener();

  const bool overlapped_;
  const bool server_;
  mutable std::mutex lock_;
  posix::UniqueFd presence_;
  posix::UniqueFd listen_;
  std::filesystem::path socketPath_;
  posix::UniqueFd socket_;
  posix::UniqueFd cancel_;  // eventfd, raised by CancelIo
  std::vector<std::uint8_t> rest_;  // unread tail of a message
  std::size_t restOffset_ = 0;
  std::optional<Peer> peer_;
  std::thread helper_;
};

}  // namespace zk::pipe::detail
