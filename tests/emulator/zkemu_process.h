// zkemu started by a test as a real process: its first output line gives its
// ports; the destructor stops it with SIGTERM and reaps it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk::test {

class ZkemuProcess {
 public:
  // nullopt when it cannot be started or does not report its ports.
  static std::optional<ZkemuProcess> Start(const std::vector<std::string>& arguments);

  ZkemuProcess(ZkemuProcess&& other) noexcept;
  ZkemuProcess& operator=(ZkemuProcess&&) = delete;
  ZkemuProcess(const ZkemuProcess&) = delete;
  ZkemuProcess& operator=(const ZkemuProcess&) = delete;
  ~ZkemuProcess();

  std::uint16_t TcpPort() const { return tcpPort_; }
  std::uint16_t UdpPort() const { return udpPort_; }

  // Sends SIGTERM and returns the exit code (128 + signal when killed), or
  // nullopt when it does not end within the child time limit.
  std::optional<int> Terminate();

 private:
  ZkemuProcess(pid_t pid, int output) : pid_(pid), output_(output) {}

  pid_t pid_ = -1;
  int output_ = -1;
  std::uint16_t tcpPort_ = 0;
  std::uint16_t udpPort_ = 0;
};

}  // namespace zk::test
