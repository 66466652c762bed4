// The device layer's side of the emulator's USB socket, for tests: connect,
// and run one command to its completion.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/unique_fd.h"
#include "platform/usbdev/usb_wire.h"

namespace zk::test {

inline posix::UniqueFd ConnectUsbLayer(const std::filesystem::path& socket) {
  posix::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket.string();
  if (!fd || path.size() >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  return fd;
}

// Sends one execute (data out when `dataOut` is not empty, in as many
// packets as it takes, else up to `dataIn` bytes in) and returns its
// completion, past its acceptance.
inline std::optional<usb::wire::Done> RunUsbCommand(int fd, const std::vector<std::uint8_t>& cdb,
                                                    std::vector<std::uint8_t> dataOut, std::uint32_t id,
                                                    std::uint32_t dataIn = 0) {
  namespace wire = usb::wire;
  wire::Message m{.type = wire::Type::kExecute, .id = id};
  m.execute.cdbLength = static_cast<std::uint8_t>(cdb.size());
  std::copy(cdb.begin(), cdb.end(), m.execute.cdb.begin());
  m.execute.senseLength = 18;
  m.execute.flags = dataOut.empty() ? 0 : usb::kFlagDataOut;
  m.execute.dataLength = dataOut.empty() ? dataIn : static_cast<std::uint32_t>(dataOut.size());
  if (!wire::SendExecute(fd, m, dataOut)) return std::nullopt;
  std::vector<std::uint8_t> buffer(wire::kMaxMessage);
  for (;;) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 10'000) != 1) return std::nullopt;  // a bound for a broken test
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (got <= 0) return std::nullopt;
    const auto reply = wire::Decode(std::span(buffer).first(static_cast<std::size_t>(got)));
    if (reply && reply->type == wire::Type::kDone && reply->id == id) return reply->done;
  }
}

}  // namespace zk::test
