/*
 * Turns wire messages into packet bytes and back, and moves them over a SOCK_SEQPACKET socket.
 * Encode builds a fixed layout per type from Header and PutExecuteHead, and DecodeHead checks that
 * same layout field by field, so a change on one side must be matched on the other. SendExecute
 * splits a large data out into one execute packet and then data packets, each gathered from a
 * small head and a slice of the caller's buffer. PeekPacket gives a packet's full length and first
 * bytes before ReceivePacket takes it. Decode copies the carried data, while DecodeHead only
 * points at it.
 */
#include "platform/usbdev/usb_wire.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

#include "platform/codec/little_endian.h"
#include "platform/sysroot/sysroot.h"

namespace zk::usb::wire {

namespace {

// The sense area is always the full kSenseRequested bytes, whatever sense length is stated, so a
// completion's data in always starts at this fixed offset.
constexpr std::size_t kDoneSize = kHeaderSize + 4 + kSenseRequested + 4;  // then the data in

// Appends little-endian, low byte first: 0x01020304 gives 04 03 02 01.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The kHeaderSize bytes every packet starts with.
std::vector<std::uint8_t> Header(Type type, std::uint32_t id) {
  // DecodeHead reads the type at offset 0 and the id at offset 4; the zero bytes keep the id
  // 4-aligned.
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(type), 0, 0, 0};
  Put(out, id);
  return out;
}

// The execute's fields, without its data out.
void PutExecuteHead(std::vector<std::uint8_t>& out, const Execute& e) {
  // Writes the whole cdb array whatever cdbLength says, so the head is always kExecuteHeadSize
  // bytes: four single bytes, the cdb, the 4-byte length, then the sense length padded to 4.
  out.insert(out.end(), {e.hostAdapter, e.target, e.flags, e.cdbLength});
  out.insert(out.end(), e.cdb.begin(), e.cdb.end());
  Put(out, e.dataLength);
  out.insert(out.end(), {e.senseLength, 0, 0, 0});
}

// One sendmsg makes head and data a single packet without joining them in a buffer. With empty
// data, only the head's iovec is given. MSG_NOSIGNAL turns a closed peer into a failed send
// instead of SIGPIPE. Only EINTR is retried, and a short send answers false.
bool SendPiece(int fd, std::span<const std::uint8_t> head, std::span<const std::uint8_t> data) {
  iovec pieces[2] = {{const_cast<std::uint8_t*>(head.data()), head.size()},
                     {const_cast<std::uint8_t*>(data.data()), data.size()}};
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = data.empty() ? 1 : 2;
  for (;;) {
    const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    return sent == static_cast<ssize_t>(head.size() + data.size());
  }
}

}  // namespace

std::filesystem::path SocketPath() { return sysroot::RunDirectory() / "usbdevice.sock"; }

// The small bodies are padded to 4 bytes because DecodeHead wants exactly kHeaderSize + 4 for
// them. An execute encoded here carries all its dataOut in one packet, and DecodeHead refuses more
// than kMaxChunk of it.
std::vector<std::uint8_t> Encode(const Message& m) {
  std::vector<std::uint8_t> out = Header(m.type, m.id);
  switch (m.type) {
    case Type::kSupportQuery:
    case Type::kAccepted:
    case Type::kAbort: break;
    case Type::kData: out.insert(out.end(), m.execute.dataOut.begin(), m.execute.dataOut.end()); break;
    case Type::kSupportReply: out.insert(out.end(), {m.adapters, 0, 0, 0}); break;
    case Type::kAbortDone: out.insert(out.end(), {static_cast<std::uint8_t>(m.flag), 0, 0, 0}); break;
    case Type::kDeviceChange: out.insert(out.end(), {m.adapters, static_cast<std::uint8_t>(m.flag), 0, 0}); break;
    case Type::kExecute:
      PutExecuteHead(out, m.execute);
      out.insert(out.end(), m.execute.dataOut.begin(), m.execute.dataOut.end());
      break;
    case Type::kDone: {
      const Done& d = m.done;
      // Sense longer than kSenseRequested is cut; the rest of the zeroed area pads the packet to
      // its fixed size.
      const auto senseLength = static_cast<std::uint8_t>(std::min(d.sense.size(), kSenseRequested));
      out.insert(out.end(), {d.status, d.hostStatus, d.targetStatus, senseLength});
      std::array<std::uint8_t, kSenseRequested> sense{};
      std::copy_n(d.sense.begin(), senseLength, sense.begin());
      out.insert(out.end(), sense.begin(), sense.end());
      // DecodeHead requires this stated length to equal the bytes that follow.
      Put(out, static_cast<std::uint32_t>(d.dataIn.size()));
      out.insert(out.end(), d.dataIn.begin(), d.dataIn.end());
      break;
    }
  }
  return out;
}

// The execute carries the first kMaxChunk of dataOut; the rest follows in kData packets with the
// same id. With 300 KiB and a 128 KiB chunk, that is an execute with 128 KiB, then data packets of
// 128 KiB and 44 KiB. Empty dataOut sends the execute head alone.
bool SendExecute(int fd, const Message& m, std::span<const std::uint8_t> dataOut) {
  std::vector<std::uint8_t> head = Header(Type::kExecute, m.id);
  PutExecuteHead(head, m.execute);
  const std::size_t first = std::min(kMaxChunk, dataOut.size());
  if (!SendPiece(fd, head, dataOut.first(first))) return false;
  // A data packet's head is just the header.
  head = Header(Type::kData, m.id);
  for (std::size_t at = first; at < dataOut.size(); at += kMaxChunk) {
    if (!SendPiece(fd, head, dataOut.subspan(at, std::min(kMaxChunk, dataOut.size() - at)))) return false;
  }
  return true;
}

// MSG_PEEK leaves the packet queued, and MSG_TRUNC makes recv answer the whole length even when
// head is smaller. With MSG_DONTWAIT, an empty socket gives -1 with EAGAIN instead of blocking.
long PeekPacket(int fd, std::span<std::uint8_t> head) {
  for (;;) {
    const ssize_t got = ::recv(fd, head.data(), head.size(), MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

// One recvmsg scatters the packet: head fills first, then data. EINTR is retried and any other
// result returned as is.
long ReceivePacket(int fd, std::span<std::uint8_t> head, std::span<std::uint8_t> data) {
  iovec pieces[2] = {{head.data(), head.size()}, {data.data(), data.size()}};
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = 2;
  for (;;) {
    const ssize_t got = ::recvmsg(fd, &message, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

std::optional<Message> Decode(std::span<const std::uint8_t> p) {
  std::span<const std::uint8_t> data;
  auto m = DecodeHead(p, data);
  if (!m) return m;
  switch (m->type) {
    case Type::kData:
    case Type::kExecute: m->execute.dataOut.assign(data.begin(), data.end()); break;
    case Type::kDone: m->done.dataIn.assign(data.begin(), data.end()); break;
    default: break;
  }
  return m;
}

// data is cleared first, so it is empty on every nullopt and for types carrying no data. Each type
// has its own size rule, and an unknown type byte falls through to the final nullopt.
std::optional<Message> DecodeHead(std::span<const std::uint8_t> p, std::span<const std::uint8_t>& data) {
  data = {};
  if (p.size() < kHeaderSize) return std::nullopt;
  Message m;
  m.type = static_cast<Type>(p[0]);
  m.id = le::Load<std::uint32_t>(p, 4);
  const auto fixed = [&](std::size_t size) { return p.size() == size; };
  switch (m.type) {
    case Type::kSupportQuery:
    case Type::kAccepted:
    case Type::kAbort:
      if (!fixed(kHeaderSize)) return std::nullopt;
      return m;
    case Type::kData:
      // A data packet must carry at least one byte and at most one chunk.
      if (p.size() <= kHeaderSize || p.size() > kHeaderSize + kMaxChunk) return std::nullopt;
      data = p.subspan(kHeaderSize);
      return m;
    case Type::kSupportReply:
    case Type::kAbortDone:
    case Type::kDeviceChange:
      if (!fixed(kHeaderSize + 4)) return std::nullopt;
      m.adapters = p[8];
      // adapters is read from byte 8 for all three types. The flag is byte 9 for a device change
      // and byte 8 for an abort done.
      m.flag = (m.type == Type::kDeviceChange ? p[9] : p[8]) != 0;
      return m;
    case Type::kExecute: {
      if (p.size() < kExecuteHeadSize) return std::nullopt;
      Execute& e = m.execute;
      e.hostAdapter = p[8];
      e.target = p[9];
      e.flags = p[10];
      e.cdbLength = p[11];
      // The whole cdb is copied before cdbLength is checked below.
      std::copy_n(p.begin() + 12, kCdbCapacity, e.cdb.begin());
      e.dataLength = le::Load<std::uint32_t>(p, 28);
      e.senseLength = p[32];
      if (e.cdbLength > kCdbCapacity || e.dataLength > kMaxData) return std::nullopt;
      data = p.subspan(kExecuteHeadSize);
      // The first piece may be shorter than dataLength, since the rest comes in data messages. For
      // example, dataLength 300000 with 131072 bytes here is accepted.
      if (data.size() > e.dataLength || data.size() > kMaxChunk) {
        data = {};
        return std::nullopt;
      }
      return m;
    }
    case Type::kDone: {
      if (p.size() < kDoneSize) return std::nullopt;
      Done& d = m.done;
      d.status = p[8];
      d.hostStatus = p[9];
      d.targetStatus = p[10];
      const std::size_t senseLength = p[11];
      if (senseLength > kSenseRequested) return std::nullopt;
      d.sense.assign(p.begin() + 12, p.begin() + 12 + static_cast<std::ptrdiff_t>(senseLength));
      const std::uint32_t dataLength = le::Load<std::uint32_t>(p, 12 + kSenseRequested);
      // The stated data-in length must match the remaining bytes exactly and fit one chunk.
      if (dataLength != p.size() - kDoneSize || dataLength > kMaxChunk) return std::nullopt;
      data = p.subspan(kDoneSize);
      return m;
    }
  }
  return std::nullopt;
}

}  // namespace zk::usb::wire
