// The messages between the USB device layer stand-in and the device it
// talks to (the printer emulator's USB front), one message per
// SOCK_SEQPACKET packet on a Unix socket in the sysroot's run folder.
// Little-endian; every message starts with {type, 3 zero bytes, id}.
//
//   layer -> device                      device -> layer
//   kSupportQuery                        kSupportReply   {adapters}
//   kExecute {request, data out}         kAccepted (pending) then kDone,
//   [kData {more data out} ...]          or kDone at once
//   (the device answers once the request's data out is all there)
//   kAbort {id of the request}           kAbortDone {1 when it was pending}
//                                        kDeviceChange {adapters, arrived}
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/usbdev/request_block.h"

namespace zk::usb::wire {

enum class Type : std::uint8_t {
  kSupportQuery = 1,
  kSupportReply = 2,
  kExecute = 3,
  kAccepted = 4,
  kDone = 5,
  kAbort = 6,
  kAbortDone = 7,
  kDeviceChange = 8,
  kData = 9,
};

inline constexpr std::size_t kHeaderSize = 8;
// The fixed part of an execute, before the data out it carries.
inline constexpr std::size_t kExecuteHeadSize = kHeaderSize + 4 + kCdbCapacity + 4 + 4;
// The most data one request carries either way: what a 24-bit length of a
// command block can ask for.
inline constexpr std::size_t kMaxData = 0xFFFFFF;
// The most data one packet carries: a packet must fit the socket's default
// send buffer, so a request's data out goes in pieces of this size (the
// execute message, then data messages); data in is never longer.
inline constexpr std::size_t kMaxChunk = 128 * 1024;
inline constexpr std::size_t kMaxMessage = kMaxChunk + 64;

// The device's socket in the current sysroot's run folder.
std::filesystem::path SocketPath();

struct Execute {
  std::uint8_t hostAdapter = 0;
  std::uint8_t target = 0;
  std::uint8_t flags = 0;
  std::uint8_t cdbLength = 0;
  std::array<std::uint8_t, kCdbCapacity> cdb{};
  std::uint32_t dataLength = 0;   // bytes asked for or sent
  std::uint8_t senseLength = 0;   // sense bytes asked for
  std::vector<std::uint8_t> dataOut;  // kData: the piece it carries
};

struct Done {
  std::uint8_t status = kStatusCompleted;
  std::uint8_t hostStatus = 0;
  std::uint8_t targetStatus = 0;
  std::vector<std::uint8_t> sense;   // at most kSenseRequested
  std::vector<std::uint8_t> dataIn;  // at most what was asked for
};

struct Message {
  Type type = Type::kSupportQuery;
  std::uint32_t id = 0;
  std::uint8_t adapters = 0;  // kSupportReply, kDeviceChange
  bool flag = false;          // kDeviceChange: arrived; kAbortDone: was pending
  Execute execute;
  Done done;
};

// One packet; an execute's data out beyond kMaxChunk goes with SendExecute.
std::vector<std::uint8_t> Encode(const Message& message);
// nullopt for a packet that is not a well-formed message.
std::optional<Message> Decode(std::span<const std::uint8_t> packet);
// Decode without the data a packet carries (an execute's data out, a data
// message's piece, a completion's data in): the message's vectors stay empty
// and `data` is set to the bytes in the packet, so that they can be copied
// once, straight to where they belong.
std::optional<Message> DecodeHead(std::span<const std::uint8_t> packet, std::span<const std::uint8_t>& data);

// Sends an execute (its own dataOut is not read) and `dataOut` as the
// execute and data messages. Each packet is gathered by the kernel from its
// head and a slice of `dataOut`, which is never copied here. False when a
// packet did not go whole.
bool SendExecute(int fd, const Message& execute, std::span<const std::uint8_t> dataOut);

// The next packet on a socket without taking it: its first bytes into
// `head`; answers the whole packet's length, 0 at the peer's end, or -1
// (errno set; EAGAIN when none is waiting).
long PeekPacket(int fd, std::span<std::uint8_t> head);
// Takes the next packet: its first head.size() bytes into `head`, the rest
// into `data`; answers the bytes taken as recv does.
long ReceivePacket(int fd, std::span<std::uint8_t> head, std::span<std::uint8_t> data);

}  // namespace zk::usb::wire
