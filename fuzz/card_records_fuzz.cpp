// A card's records as the card run takes them from its temporary files,
// their payloads fuzzer-chosen (a 2-byte big-endian length before each):
// the printer-settings record sent as the card's setting values, the JIS
// and track records written to the stripe, and the file-error record made
// into the question the user sees. The commands go to an emulated printer
// in this process over a real session, with a card in it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/network_printer.h"
#include "fuzz/fuzz_sysroot.h"
#include "platform/net/net_settings.h"
#include "portmon/monitor/card_encoding.h"
#include "portmon/monitor/net_commands.h"
#include "printeraccess/netlib/request_messages.h"

namespace {

using namespace zk::portmon;

constexpr std::uint32_t kLoopback = 0x7F000001;
// The printer's log grows with every message: a fresh one now and then
// keeps memory flat.
constexpr int kInputsPerPrinter = 2000;

std::unique_ptr<zk::emu::NetworkPrinter> printer;
// One session for many inputs: a session a card would spare the machine's
// ports.
NetConnectionHandle connection = nullptr;
int inputs = 0;

bool StartPrinter() {
  CloseConnection(connection);
  printer.reset();
  std::string problem;
  printer = zk::emu::NetworkPrinter::Start({}, problem);
  if (!printer) return false;
  zk::net::NetSettings settings;
  settings.printerTcpPort = printer->TcpPort();
  settings.printerUdpPort = printer->UdpPort();
  if (!zk::net::SetNetSettings(settings)) return false;
  // A card in the machine, for the stripe to be written.
  zk::emu::DeviceRequest load;
  load.command = static_cast<std::uint8_t>(zk::net::DeviceCommand::kLoadCard);
  return printer->State().Execute(load).sense == 0;
}

// The next payload of the input, as the run's record holds it behind its
// header.
std::vector<std::uint8_t> NextRecord(std::span<const std::uint8_t>& rest) {
  if (rest.size() < 2) return {};
  const std::size_t length = std::min<std::size_t>(rest.size() - 2, rest[0] * 256u + rest[1]);
  std::vector<std::uint8_t> record(zk::spool::kSpoolRecordHeaderSize, 0);
  record.insert(record.end(), rest.begin() + 2, rest.begin() + 2 + static_cast<std::ptrdiff_t>(length));
  rest = rest.subspan(2 + length);
  return record;
}

// A record's payload; none for an absent record.
std::span<const std::uint8_t> PayloadOf(const std::vector<std::uint8_t>& record) {
  if (record.empty()) return {};
  return std::span(record).subspan(zk::spool::kSpoolRecordHeaderSize);
}

std::string_view TextOf(const std::vector<std::uint8_t>& record) {
  const auto payload = PayloadOf(record);
  return {reinterpret_cast<const char*>(payload.data()), payload.size()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zk::fuzz::UseFuzzSysroot("card-records-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (inputs++ % kInputsPerPrinter == 0 && !StartPrinter()) __builtin_trap();
  const std::uint8_t pick = data[0];
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  const auto settings = NextRecord(rest);
  const auto jis = NextRecord(rest);
  const std::array<std::vector<std::uint8_t>, 3> tracks{NextRecord(rest), NextRecord(rest), NextRecord(rest)};
  CardRecordSet set;
  set[CardSlot::kFileError] = NextRecord(rest);

  // The question is made whatever the printer does.
  const FileErrorQuestion question = DescribeFileError(set);
  if (question.message.size() >= kFileErrorMessageChars) __builtin_trap();

  if (connection == nullptr && ConnectPrinter(&connection, kLoopback, nullptr, u"fuzz", u"records") != 0) {
    __builtin_trap();  // the printer in this process must take a session
  }
  {
    (void)CmdSendSettingItems(connection, PayloadOf(settings), (pick & 0x01) != 0 && !settings.empty());
    if ((pick & 0x02) != 0 && !jis.empty()) (void)CmdWriteJisMagnetic(connection, TextOf(jis));
    // Each track's record of one of its kinds, or none.
    static constexpr std::array<std::array<std::uint8_t, 3>, 3> kCodes{{{166, 167, 168}, {180, 180, 180},
                                                                        {196, 198, 199}}};
    std::array<TrackData, 3> written{};
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      const unsigned choice = (pick >> (2 + 2 * t)) & 0x03;
      if (choice < 3 && !tracks[t].empty()) written[t] = TrackData{kCodes[t][choice], TextOf(tracks[t])};
    }
    (void)CmdWriteTracks(connection, written[0], written[1], written[2]);
  }
  // A session the printer gave up on is opened afresh for the next input.
  if (CmdTestUnitReady(connection) != 0) CloseConnection(connection);
  return 0;
}
