// The raw baseline of a bulk transfer: the bytes written to a Unix stream
// socket pair, whose reader thread answers one byte once it has had a whole
// transfer of `transferBytes`.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace zk::bench {

class StreamTransfer {
 public:
  explicit StreamTransfer(std::size_t transferBytes) : transferBytes_(transferBytes) {
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_.data());
    reader_ = std::thread([this] {
      std::vector<char> buffer(64 * 1024);
      std::size_t got = 0;
      for (;;) {
        const ssize_t n = ::recv(fds_[1], buffer.data(), buffer.size(), 0);
        if (n <= 0) return;
        got += static_cast<std::size_t>(n);
        if (got >= transferBytes_) {
          got -= transferBytes_;
          const char ack = 1;
          if (::send(fds_[1], &ack, 1, 0) != 1) return;
        }
      }
    });
  }
  ~StreamTransfer() {
    ::shutdown(fds_[0], SHUT_RDWR);
    reader_.join();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  StreamTransfer(const StreamTransfer&) = delete;
  StreamTransfer& operator=(const StreamTransfer&) = delete;

  // Sends `bytes` (transferBytes of them) and waits for the answer.
  void Send(const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fds_[0], bytes.data() + sent, bytes.size() - sent, 0);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
    char ack = 0;
    ::recv(fds_[0], &ack, 1, 0);
  }

 private:
  std::size_t transferBytes_;
  std::array<int, 2> fds_{};
  std::thread reader_;
};

}  // namespace zk::bench
