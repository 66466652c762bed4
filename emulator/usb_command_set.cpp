/*
 * Translates one USB command block, with its data out, into calls on PrinterState and packs the
 * result as a UsbAnswer: a zero sense with data in, or a non-zero sense. AnswerUsbCommand
 * dispatches on the operation code. Commands that need only six bytes are tried first, and the
 * rest need a block of at least ten. Helpers turn the medium, magnetic-track and table commands
 * into the network model's DeviceRequest form or its keyed table storage, so both transports drive
 * the same model. Most device commands give back only the sense from PrinterState::Execute.
 */
#include "emulator/usb_command_set.h"

#include <algorithm>
#include <array>
#include <utility>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/magnetic_tracks.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::emu {
namespace {

namespace cmd = usbcmd;

// The model keeps planes by the network's plane bits; the USB numbers them.
constexpr std::array<std::uint8_t, 6> kPlaneBitOfNumber{net::kPlaneBlack, net::kPlaneCyan,    net::kPlaneMagenta,
                                                         net::kPlaneYellow, net::kPlaneOverlay, net::kPlaneMask};

// Model tables of the USB definition are kept apart from the network's
// plane-keyed ones.
constexpr std::uint8_t kUsbTableKey = 0x80;

// Reads a big-endian 24-bit value starting at cdb[at]: bytes 0x01 0x00 0x00 give 65536. The caller
// must ensure that at + 2 lies inside the block.
std::uint32_t Length24(std::span<const std::uint8_t> cdb, std::size_t at) {
  return (std::uint32_t{cdb[at]} << 16) | (std::uint32_t{cdb[at + 1]} << 8) | cdb[at + 2];
}

UsbAnswer Failed(std::uint32_t sense) { return {sense, {}}; }
UsbAnswer Ok(Bytes data = {}) { return {0, std::move(data)}; }

// Failed with a zero sense is a plain success, so a device command whose execution succeeds
// answers with no data in.
UsbAnswer Device(PrinterState& state, DeviceRequest request) { return Failed(state.Execute(request).sense); }

// Designated initialisers leave the other DeviceRequest fields, such as tracks and extra, at their
// defaults.
DeviceRequest Request(net::DeviceCommand command, std::uint8_t option = 0, std::uint8_t parameter = 0) {
  return {.command = static_cast<std::uint8_t>(command), .option = option, .parameter = parameter};
}

// Maps a MEDIUM CONTROL block onto the model's device commands. The function byte picks the
// command, and an unknown function is refused with an invalid-field sense.
UsbAnswer MediumControl(PrinterState& state, std::span<const std::uint8_t> cdb) {
  using net::DeviceCommand;
  const std::uint8_t option = cdb[cmd::kMediumOptionByte];
  const std::uint8_t option2 = cdb[cmd::kMediumOption2Byte];
  const std::uint8_t value = cdb[cmd::kMediumValueByte];
  // The side bit of option2 picks the second side; only print and security print use it.
  const std::uint8_t side = (option2 & cmd::kSideBit) != 0 ? net::kOptionSecondSide : 0;
  switch (cdb[cmd::kMediumFunctionByte]) {
    case cmd::medium::kLoadCard:
    case cmd::medium::kMoveCard: {
      // Load and move share one check: a position above kMaxCardPosition is refused before the
      // model sees it.
      if (value > cmd::kMaxCardPosition) return Failed(kSenseInvalidField);
      // The USB turn and option bits are rewritten as the network option bits, so the model sees
      // the same request from either transport.
      const auto moveOption = static_cast<std::uint8_t>(((option2 & cmd::kTurnBit) ? net::kOptionTurn : 0) |
                                                        ((option2 & cmd::kOptionBit) ? net::kOptionCardOption : 0));
      const auto command =
          cdb[cmd::kMediumFunctionByte] == cmd::medium::kLoadCard ? DeviceCommand::kLoadCard : DeviceCommand::kMoveCard;
      return Device(state, Request(command, moveOption, value));
    }
    case cmd::medium::kPrint: {
      // The panel selection sits one bit up in the option byte. Its kPanelBits part names the
      // panels, and at least one must be set.
      const auto panel = static_cast<std::uint8_t>(option >> 1);
      if ((panel & cmd::kPanelBits) == 0) return Failed(kSenseInvalidField);
      // Bits 4 and up of the panel value carry the overlay position, masked to the two overlay
      // options the network request knows.
      const auto overlayPosition = static_cast<std::uint8_t>((panel >> 4) & (net::kOptionOverlay1 | net::kOptionOverlay2));
      return Device(state, Request(DeviceCommand::kPrintOnFilm, static_cast<std::uint8_t>(side | overlayPosition),
                                   net::PanelBits(panel & cmd::kPanelBits)));
    }
    case cmd::medium::kSecurityPrint:
      if ((option & cmd::kSecurityPanelBit) == 0) return Failed(kSenseInvalidField);
      return Device(state, Request(DeviceCommand::kSecurityPrint, side, net::kSecurityPlane));
    // The three retransfer functions differ only in option and parameter: eject after the
    // transfer, turn the card, or neither.
    case cmd::medium::kRetransferAndEject:
      return Device(state, Request(DeviceCommand::kPrintOnCard, 0, net::kTransferRetransferEject));
    case cmd::medium::kRetransferAndTurn:
      return Device(state, Request(DeviceCommand::kPrintOnCard, net::kOptionTurn, net::kTransferRetransfer));
    case cmd::medium::kRetransfer: return Device(state, Request(DeviceCommand::kPrintOnCard, 0, net::kTransferRetransfer));
    default: return Failed(kSenseInvalidField);
  }
}

// The data out holds back-to-back entries: a track code byte, a character count and that many
// encoded characters. Each entry is decoded into one MagneticTrack of a single write request. For
// example, a count of 3 consumes 5 bytes and moves at to 5.
UsbAnswer WriteTracks(PrinterState& state, std::span<const std::uint8_t> data) {
  DeviceRequest request = Request(net::DeviceCommand::kWriteMagnetic);
  std::size_t at = 0;
  while (at < data.size()) {
    // A lone trailing byte cannot hold a code and a count, so the whole write is refused and no
    // partial request reaches the model.
    if (data.size() - at < 2) return Failed(kSenseInvalidParameter);
    const cmd::UsbTrackCode* code = cmd::FindUsbTrackCode(data[at]);
    const std::size_t count = data[at + 1];
    // An unknown code, a count over that track's limit, or a count running past the end of the
    // data refuses the whole write.
    if (code == nullptr || count > code->limit || data.size() - at - 2 < count) return Failed(kSenseInvalidParameter);
    MagneticTrack track{cmd::NetTrackCode(code->code), {}};
    for (std::size_t i = 0; i < count; ++i) {
      track.characters.push_back(static_cast<char>(net::DecodeTrackCharacter(code->encoding, data[at + 2 + i])));
    }
    request.tracks.push_back(std::move(track));
    at += 2 + count;
  }
  return Device(state, std::move(request));
}

// READ TRACKS names up to three tracks in consecutive cdb bytes. Each is either absent or a code
// valid for its track position, and is converted to the network code, with 0 meaning absent.
UsbAnswer ReadTracks(PrinterState& state, std::span<const std::uint8_t> cdb) {
  std::array<std::uint8_t, 3> codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::uint8_t code = cdb[cmd::kTrackCodeByte + i];
    if (code != cmd::kTrackAbsent && !cmd::UsbTrackCodeFits(static_cast<int>(i) + 1, code)) {
      return Failed(kSenseInvalidField);
    }
    codes[i] = code == cmd::kTrackAbsent ? std::uint8_t{0} : cmd::NetTrackCode(code);
  }
  // The first track goes in the parameter and the second and third in extra, the layout of the
  // network read request.
  DeviceRequest request = Request(net::DeviceCommand::kReadMagnetic, 0, codes[0]);
  request.extra = {codes[1], codes[2], 0, 0};
  const DeviceOutcome outcome = state.Execute(request);
  if (outcome.sense != 0) return Failed(outcome.sense);
  Bytes reply;
  std::size_t next = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Absent tracks add nothing to the reply; present ones are matched in order to the tracks the
    // model returned.
    if (codes[i] == 0) continue;
    const std::uint8_t usbCode = cdb[cmd::kTrackCodeByte + i];
    const cmd::UsbTrackCode* code = cmd::FindUsbTrackCode(usbCode);
    // If the model returned fewer tracks than were asked for, each missing one replies with zero
    // characters.
    const std::string characters = next < outcome.tracks.size() ? outcome.tracks[next].characters : std::string();
    ++next;
    // Each entry is cut to the smallest of the characters read, the track's limit and the host's
    // limit byte. For 40 characters read, a limit of 37 and a host limit of 20, it holds 20.
    const std::size_t count = std::min<std::size_t>({characters.size(), code->limit, cdb[cmd::kTrackLimitByte + i]});
    reply.push_back(usbCode);
    reply.push_back(static_cast<std::uint8_t>(count));
    for (std::size_t k = 0; k < count; ++k) {
      reply.push_back(net::EncodeTrackCharacter(code->encoding, static_cast<std::uint8_t>(characters[k])));
    }
  }
  return Ok(std::move(reply));
}

// Byte 4 of the header must be kMagFormat and byte 5 gives the character count. The characters
// that follow are stored as one single-record track.
UsbAnswer WriteMagData(PrinterState& state, std::span<const std::uint8_t> data) {
  if (data.size() < cmd::kMagHeaderSize || data[4] != cmd::kMagFormat) return Failed(kSenseInvalidParameter);
  const std::size_t count = data[5];
  // The count must equal the number of bytes actually sent, not only stay within kMagDataSize.
  if (count > cmd::kMagDataSize || data.size() != cmd::kMagHeaderSize + count) return Failed(kSenseInvalidParameter);
  DeviceRequest request = Request(net::DeviceCommand::kWriteMagnetic);
  request.tracks.push_back({net::kTrackSingleRecord, std::string(data.begin() + cmd::kMagHeaderSize, data.end())});
  return Device(state, std::move(request));
}

UsbAnswer ReadMagData(PrinterState& state) {
  const DeviceOutcome outcome = state.Execute(Request(net::DeviceCommand::kReadMagnetic, 0, net::kTrackSingleRecord));
  if (outcome.sense != 0) return Failed(outcome.sense);
  // The reply is always kMagDataSize bytes long, and positions the record does not reach keep
  // kMagNoData.
  Bytes record(cmd::kMagDataSize, cmd::kMagNoData);
  if (!outcome.tracks.empty()) {
    const std::string& characters = outcome.tracks.front().characters;
    for (std::size_t i = 0; i < characters.size() && i < record.size(); ++i) {
      // Only the low seven bits of each character are returned.
      record[i] = static_cast<std::uint8_t>(characters[i] & 0x7F);
    }
  }
  return Ok(std::move(record));
}

// The table number is in the high bits of byte 1 and the length is big-endian in bytes 3 and 4;
// the body must be exactly that long.
UsbAnswer DefineLut(PrinterState& state, std::span<const std::uint8_t> data) {
  if (data.size() < cmd::kLutHeaderSize) return Failed(kSenseInvalidParameter);
  const auto table = static_cast<std::uint8_t>(data[1] >> cmd::kLutTableShift);
  const std::size_t length = data[3] * 256u + data[4];
  if (!cmd::LutTableValid(table) || data.size() != cmd::kLutHeaderSize + length) return Failed(kSenseInvalidParameter);
  // kUsbTableKey is ORed in so a USB table number never shares a key with the network's
  // plane-keyed tables in the model.
  state.ReceiveTable(static_cast<std::uint8_t>(kUsbTableKey | table), Bytes(data.begin() + cmd::kLutHeaderSize, data.end()));
  return Ok();
}

}  // namespace

// Builds a zeroed reply with a fixed header and the product name in its field. It then copies each
// property item marked for the inquiry to that item's place.
Bytes InquiryData(const PrinterState& state, const std::string& productName) {
  Bytes data(printer::kInquirySize, 0);
  data[0] = 0x03;  // processor device
  data[2] = 0x02;
  data[3] = 0x02;
  // The additional length counts the bytes after byte 4.
  data[4] = static_cast<std::uint8_t>(printer::kInquirySize - 5);
  // Bytes 8 through the end of the product field are set to spaces first. A short name is then
  // space-padded, and a long one is cut to kInquiryProductSize.
  std::fill(data.begin() + 8, data.begin() + printer::kInquiryProductOffset + printer::kInquiryProductSize,
            std::uint8_t{' '});
  std::copy_n(productName.begin(), std::min(productName.size(), printer::kInquiryProductSize),
              data.begin() + printer::kInquiryProductOffset);
  // The unit versions and numbers, as the property items carry them.
  for (const printer::ItemDefinition& item : printer::kPropertyItems) {
    if (item.usb.kind != printer::UsbPlaceKind::kInquiry) continue;
    const std::uint8_t id = item.id;
    // Each item is read on its own. The result is taken as having the value length in byte 2 and
    // the value from byte 3 on, and results shorter than 3 bytes are skipped.
    const Bytes encoded = state.ReadItems(ItemClass::kProperty, std::span(&id, 1), SettingSet::kCurrent);
    if (encoded.size() < 3) continue;
    // The copy length is the smallest of the declared length, the bytes actually present and the
    // item's value length.
    const std::size_t length = std::min<std::size_t>({encoded[2], encoded.size() - 3, item.valueLength});
    const auto at = static_cast<std::size_t>(item.usb.senseByte);
    // An item whose place would run past the inquiry data is left out rather than written beyond
    // it.
    if (at + length <= data.size()) {
      std::copy_n(encoded.begin() + 3, length, data.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  return data;
}

// Every answer is built fresh for each call, and the only state it touches is PrinterState's. An
// unknown operation code gives an invalid-command sense.
UsbAnswer AnswerUsbCommand(PrinterState& state, std::span<const std::uint8_t> cdb, Bytes dataOutBytes,
                           const std::string& productName, JobOwner owner) {
  using net::DeviceCommand;
  // The span views dataOutBytes, which stays owned here until IMAGE OUT moves it into the model.
  const std::span<const std::uint8_t> dataOut = dataOutBytes;
  if (cdb.size() < 6) return Failed(kSenseInvalidCommand);
  const bool ten = cdb.size() >= 10;
  switch (cdb[0]) {
    case cmd::kTestUnitReady: return Device(state, Request(DeviceCommand::kTestUnitReady));
    case cmd::kInquiry: return Ok(InquiryData(state, productName));
    case cmd::kRezeroUnit: return Device(state, Request(DeviceCommand::kRezeroUnit));
    case cmd::kModeSense: {
      // The page-control bit chooses the saved settings over the current ones, and the page code
      // comes from the masked low bits.
      const bool saved = (cdb[2] & cmd::kModeSensePageControlBit) != 0;
      auto page = state.ModeSense(cdb[2] & cmd::kPageCodeMask, saved ? SettingSet::kSaved : SettingSet::kCurrent);
      if (!page) return Failed(kSenseInvalidField);
      return Ok(std::move(*page));
    }
    case cmd::kModeSelect:
      // The page code at the start of the data must match the one named in the cdb.
      if (dataOut.empty() || (dataOut[0] & cmd::kPageCodeMask) != (cdb[2] & cmd::kPageCodeMask)) {
        return Failed(kSenseInvalidParameter);
      }
      return Failed(state.ModeSelect(dataOut, (cdb[1] & cmd::kModeSelectSaveBit) != 0));
    // The diagnostic type and its parameters go to the model, which answers with a sense only.
    case cmd::kSendDiagnostic: return Failed(state.Diagnostic(cdb[1] & cmd::kDiagnosticTypeMask, dataOut));
    default: break;
  }
  if (!ten) return Failed(kSenseInvalidCommand);
  switch (cdb[0]) {
    case cmd::kLogSense: {
      auto page = state.LogPage(static_cast<std::uint8_t>(cdb[2] & cmd::kPageCodeMask));
      // The page is looked up first, but it is refused unless the cdb's bits outside the page code
      // equal kLogSensePageBase.
      if (!page || (cdb[2] & ~cmd::kPageCodeMask) != cmd::kLogSensePageBase) return Failed(kSenseInvalidField);
      return Ok(std::move(*page));
    }
    case cmd::kLogSelect: return Failed(state.LogSelect(cdb[3]));
    case cmd::kReadPosition: {
      // The position is read only after the device command succeeds; the model's stored position
      // is then encoded.
      if (const std::uint32_t sense = state.Execute(Request(DeviceCommand::kReadPosition)).sense; sense != 0) {
        return Failed(sense);
      }
      const auto position = printer::EncodeCardPosition(state.Position());
      return Ok(Bytes(position.begin(), position.end()));
    }
    case cmd::kImageOut: {
      const std::uint8_t number = cdb[2] & cmd::kImagePlaneBits;
      // The data out must be exactly as long as the 24-bit length in the cdb. Plane numbers above
      // kMaxPlane are refused before they can index kPlaneBitOfNumber.
      if (number > cmd::kMaxPlane || dataOut.size() != Length24(cdb, cmd::kLongLengthByte)) {
        return Failed(kSenseInvalidField);
      }
      // A sense pending in the model refuses the plane and is returned as the answer.
      if (const std::uint32_t sense = state.Sense(); sense != 0) return Failed(sense);
      // The buffer is moved into the model, so dataOut views nothing valid after this.
      state.ReceivePlane(kPlaneBitOfNumber[number], (cdb[2] & cmd::kImageSideBit) != 0, std::move(dataOutBytes));
      return Ok();
    }
    case cmd::kDefineLut: return DefineLut(state, dataOut);
    case cmd::kMediumControl: return MediumControl(state, cdb);
    case cmd::kWriteTracks: return WriteTracks(state, dataOut);
    case cmd::kReadTracks: return ReadTracks(state, cdb);
    case cmd::kWriteMagData: return WriteMagData(state, dataOut);
    case cmd::kReadMagData:
      if (cdb[cmd::kMagFormatByte] != cmd::kMagFormat) return Failed(kSenseInvalidField);
      return ReadMagData(state);
    case cmd::kIcControl: {
      const auto option = static_cast<std::uint8_t>(((cdb[1] & cmd::kIcStationBit) ? net::kOptionIcStation : 0) |
                                                    ((cdb[1] & cmd::kIcPhaseBit) ? net::kOptionIcPhase : 0));
      return Device(state, Request(DeviceCommand::kIcControl, option));
    }
    case cmd::kPasswordControl:
      if (dataOut.size() != cmd::kPasswordBlockSize) return Failed(kSenseInvalidParameter);
      // The block must be exactly kPasswordBlockSize, although only the type byte of the cdb
      // reaches the model.
      return Failed(state.Password(cdb[cmd::kPasswordTypeByte]));
    case cmd::kReadPrintingStatus: {
      Bytes block(cmd::kPrintingStatusBlockSize, 0);
      const Bytes record = state.PrintingStatus();
      // The model's record is copied into a zeroed block at kPrintingStatusOffset.
      std::copy(record.begin(), record.end(), block.begin() + cmd::kPrintingStatusOffset);
      return Ok(std::move(block));
    }
    case cmd::kWritePrintingStatus:
      if (dataOut.size() != cmd::kPrintingStatusBlockSize) return Failed(kSenseInvalidParameter);
      // Only kPrintingStatusSize bytes at that offset are taken from the host's block.
      state.SetPrintingStatus(dataOut.subspan(cmd::kPrintingStatusOffset, cmd::kPrintingStatusSize));
      return Ok();
    case cmd::kWriteBuffer: {
      bool waiting = false;
      UsbAnswer answer = Failed(state.WriteBuffer(cdb[1] & cmd::kBufferModeMask, cdb[2], dataOut, owner, &waiting));
      // BUSY is reported apart from the sense: the model sets waiting when the asking job must
      // wait for another job to end.
      answer.busy = waiting;
      return answer;
    }
    case cmd::kReadBuffer: {
      auto data = state.ReadBuffer(cdb[1] & cmd::kBufferModeMask, cdb[2]);
      if (!data) return Failed(kSenseInvalidField);
      return Ok(std::move(*data));
    }
    default: return Failed(kSenseInvalidCommand);
  }
}

}  // namespace zk::emu
