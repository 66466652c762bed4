// PrinterRecord: the 56-byte description of one network printer, carried in
// the connect reply, the identity reply and the printer list. Only the name
// and the IPv4 address are read by anyone; every other byte is carried as
// received.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zk::net {

inline constexpr std::size_t kPrinterRecordSize = 56;
inline constexpr std::size_t kPrinterRecordNameOffset = 14;
inline constexpr std::size_t kPrinterRecordNameSize = 10;   // ANSI, zero-padded, unterminated when full
inline constexpr std::size_t kPrinterRecordAddressOffset = 24;
inline constexpr std::size_t kPrinterRecordAddressSize = 4;  // network order, first octet first

using Ipv4Octets = std::array<std::uint8_t, 4>;

class PrinterRecord {
 public:
  using Bytes = std::array<std::uint8_t, kPrinterRecordSize>;

  PrinterRecord() = default;
  explicit PrinterRecord(const Bytes& bytes) : bytes_(bytes) {}

  // The record at the start of `wire` (at least 56 bytes; the caller checks).
  static PrinterRecord FromBytes(std::span<const std::uint8_t> wire) {
    PrinterRecord record;
    std::copy_n(wire.begin(), kPrinterRecordSize, record.bytes_.begin());
    return record;
  }

  const Bytes& bytes() const { return bytes_; }
  void WriteTo(std::span<std::uint8_t> out) const {
    std::copy(bytes_.begin(), bytes_.end(), out.begin());
  }

  // The name's ANSI bytes up to the first zero, or all ten.
  std::string_view Name() const {
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + kPrinterRecordNameOffset);
    const std::string_view field(start, kPrinterRecordNameSize);
    return field.substr(0, std::min(field.find('\0'), field.size()));
  }

  // Stores at most ten bytes of `ansiName`, zero-filling the rest of the field.
  void SetName(std::string_view ansiName) {
    auto field = std::span(bytes_).subspan(kPrinterRecordNameOffset, kPrinterRecordNameSize);
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    const auto n = std::min(ansiName.size(), kPrinterRecordNameSize);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(ansiName.data()), n, field.begin());
  }

  Ipv4Octets Address() const {
    Ipv4Octets address{};
    std::copy_n(bytes_.begin() + kPrinterRecordAddressOffset, address.size(), address.begin());
    return address;
  }
  void SetAddress(const Ipv4Octets& address) {
    std::copy(address.begin(), address.end(), bytes_.begin() + kPrinterRecordAddressOffset);
  }

  friend bool operator==(const PrinterRecord&, const PrinterRecord&) = default;

 private:
  Bytes bytes_{};
};

static_assert(sizeof(PrinterRecord::Bytes) == kPrinterRecordSize);
static_assert(kPrinterRecordAddressOffset + kPrinterRecordAddressSize <= kPrinterRecordSize);

}  // namespace zk::net
