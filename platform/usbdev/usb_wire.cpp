#include "platform/usbdev/usb_wire.h"

#include <algorithm>

#include "platform/codec/little_endian.h"
#include "platform/sysroot/sysroot.h"

namespace zk::usb::wire {

namespace {

constexpr std::size_t kExecuteSize = kHeaderSize + 4 + kCdbCapacity + 4 + 4;  // then the data out
constexpr std::size_t kDoneSize = kHeaderSize + 4 + kSenseRequested + 4;     // then the data in

void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::filesystem::path SocketPath() { return sysroot::RunDirectory() / "usbdevice.sock"; }

std::vector<std::uint8_t> Encode(const Message& m) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(m.type), 0, 0, 0};
  Put(out, m.id);
  switch (m.type) {
    case Type::kSupportQuery:
    case Type::kAccepted:
    case Type::kAbort: break;
    case Type::kData: out.insert(out.end(), m.execute.dataOut.begin(), m.execute.dataOut.end()); break;
    case Type::kSupportReply: out.insert(out.end(), {m.adapters, 0, 0, 0}); break;
    case Type::kAbortDone: out.insert(out.end(), {static_cast<std::uint8_t>(m.flag), 0, 0, 0}); break;
    case Type::kDeviceChange: out.insert(out.end(), {m.adapters, static_cast<std::uint8_t>(m.flag), 0, 0}); break;
    case Type::kExecute: {
      const Execute& e = m.execute;
      out.insert(out.end(), {e.hostAdapter, e.target, e.flags, e.cdbLength});
      out.insert(out.end(), e.cdb.begin(), e.cdb.end());
      Put(out, e.dataLength);
      out.insert(out.end(), {e.senseLength, 0, 0, 0});
      out.insert(out.end(), e.dataOut.begin(), e.dataOut.end());
      break;
    }
    case Type::kDone: {
      const Done& d = m.done;
      const auto senseLength = static_cast<std::uint8_t>(std::min(d.sense.size(), kSenseRequested));
      out.insert(out.end(), {d.status, d.hostStatus, d.targetStatus, senseLength});
      std::array<std::uint8_t, kSenseRequested> sense{};
      std::copy_n(d.sense.begin(), senseLength, sense.begin());
      out.insert(out.end(), sense.begin(), sense.end());
      Put(out, static_cast<std::uint32_t>(d.dataIn.size()));
      out.insert(out.end(), d.dataIn.begin(), d.dataIn.end());
      break;
    }
  }
  return out;
}

std::vector<std::vector<std::uint8_t>> EncodePackets(const Message& m) {
  if (m.type != Type::kExecute || m.execute.dataOut.size() <= kMaxChunk) return {Encode(m)};
  // The data goes straight from the message into its packets.
  const std::vector<std::uint8_t>& data = m.execute.dataOut;
  Message head{.type = m.type, .id = m.id};
  head.execute.hostAdapter = m.execute.hostAdapter;
  head.execute.target = m.execute.target;
  head.execute.flags = m.execute.flags;
  head.execute.cdbLength = m.execute.cdbLength;
  head.execute.cdb = m.execute.cdb;
  head.execute.dataLength = m.execute.dataLength;
  head.execute.senseLength = m.execute.senseLength;
  std::vector<std::vector<std::uint8_t>> packets{Encode(head)};
  packets.front().insert(packets.front().end(), data.begin(), data.begin() + kMaxChunk);
  for (std::size_t at = kMaxChunk; at < data.size(); at += kMaxChunk) {
    const std::size_t n = std::min(kMaxChunk, data.size() - at);
    std::vector<std::uint8_t> piece = Encode({.type = Type::kData, .id = m.id});
    piece.insert(piece.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
    packets.push_back(std::move(piece));
  }
  return packets;
}

std::optional<Message> Decode(std::span<const std::uint8_t> p) {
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
      if (p.size() <= kHeaderSize || p.size() > kHeaderSize + kMaxChunk) return std::nullopt;
      m.execute.dataOut.assign(p.begin() + kHeaderSize, p.end());
      return m;
    case Type::kSupportReply:
    case Type::kAbortDone:
    case Type::kDeviceChange:
      if (!fixed(kHeaderSize + 4)) return std::nullopt;
      m.adapters = p[8];
      m.flag = (m.type == Type::kDeviceChange ? p[9] : p[8]) != 0;
      return m;
    case Type::kExecute: {
      if (p.size() < kExecuteSize) return std::nullopt;
      Execute& e = m.execute;
      e.hostAdapter = p[8];
      e.target = p[9];
      e.flags = p[10];
      e.cdbLength = p[11];
      std::copy_n(p.begin() + 12, kCdbCapacity, e.cdb.begin());
      e.dataLength = le::Load<std::uint32_t>(p, 28);
      e.senseLength = p[32];
      if (e.cdbLength > kCdbCapacity || e.dataLength > kMaxData) return std::nullopt;
      e.dataOut.assign(p.begin() + kExecuteSize, p.end());
      if (e.dataOut.size() > e.dataLength || e.dataOut.size() > kMaxChunk) return std::nullopt;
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
      if (dataLength != p.size() - kDoneSize || dataLength > kMaxChunk) return std::nullopt;
      d.dataIn.assign(p.begin() + kDoneSize, p.end());
      return m;
    }
  }
  return std::nullopt;
}

}  // namespace zk::usb::wire
