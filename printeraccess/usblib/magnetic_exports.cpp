// The magnetic stripe exports: one record in format 7, or the three ISO
// tracks each in its own coding.
#include <algorithm>
#include <array>
#include <vector>

#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/command_runner.h"
#include "printeraccess/usblib/data_in.h"
#include "printeraccess/usblib/export_guard.h"
#include "printeraccess/usblib/usblib_exports.h"

namespace {

using namespace zk;
using namespace zk::usb;
namespace cmd = zk::usbcmd;

// One track of the write: its code, the caller's characters and their count. The count is clipped
// in place to the code's limit before any character is read.
struct TrackIn {
  INT code;
  const char* data;
  INT length;
};

// One track of the read: its code and where its characters and their count go. For an absent code
// neither pointer is written.
struct TrackOut {
  INT code;
  char* data;
  INT* count;
};

// Each code must fit its own track number, and at least one must be nonzero. For example, (0, 0,
// 0) is refused, while (0, c, 0) passes when c fits track 2.
bool CodesValid(INT code1, INT code2, INT code3) {
  return cmd::UsbTrackCodeFits(1, code1) && cmd::UsbTrackCodeFits(2, code2) && cmd::UsbTrackCodeFits(3, code3) &&
         !(code1 == 0 && code2 == 0 && code3 == 0);
}

}  // namespace

// Only format kMagFormat is accepted, and it needs data and a positive length. These are checked
// before the guard, so a refusal sends nothing.
extern "C" INT ZKCMD_WriteMagData(INT hostAdapter, INT target, const char* data, INT length, INT format) {
  if (format != cmd::kMagFormat || data == nullptr || length <= 0) return kLibraryInvalidArgument;
  return Guarded([&] {
    // Characters beyond kMagDataSize are dropped without an error.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), cmd::kMagDataSize);
    // The parameter list is a zeroed header of kMagHeaderSize bytes followed by the data. Only
    // header bytes 4 and 5 are set, to the format and to the data count.
    std::vector<std::uint8_t> parameters(cmd::kMagHeaderSize + n, 0);
    parameters[4] = static_cast<std::uint8_t>(cmd::kMagFormat);
    parameters[5] = static_cast<std::uint8_t>(n);
    // Each character keeps only its low seven bits, so 0xC1 is sent as 0x41.
    for (std::size_t i = 0; i < n; ++i) parameters[cmd::kMagHeaderSize + i] = static_cast<std::uint8_t>(data[i] & 0x7F);
    CommandRequest request = Command10(cmd::kWriteMagData, Guard::kTake);
    request.cdb[cmd::kMagFormatByte] = static_cast<std::uint8_t>(cmd::kMagFormat);
    request.cdb[cmd::kShortLengthByte] = static_cast<std::uint8_t>(parameters.size());
    request.direction = Direction::kOut;
    request.data = parameters.data();
    request.length = static_cast<std::uint32_t>(parameters.size());
    return RunCommand(hostAdapter, target, request);
  });
}

extern "C" INT ZKCMD_ReadMagData(INT hostAdapter, INT target, char* data, INT* count, INT format) {
  if (format != cmd::kMagFormat || data == nullptr || count == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    std::array<std::uint8_t, cmd::kMagDataSize> reply{};
    CommandRequest request = Command10(cmd::kReadMagData, Guard::kTake);
    request.cdb[cmd::kMagFormatByte] = static_cast<std::uint8_t>(cmd::kMagFormat);
    request.cdb[cmd::kShortLengthByte] = static_cast<std::uint8_t>(reply.size());
    request.direction = Direction::kIn;
    request.data = reply.data();
    request.length = reply.size();
    const ResultCode result = RunCommand(hostAdapter, target, request);
    // When the command fails, neither the caller's buffer nor *count is written.
    if (result != kResultSuccess) return result;
    // MagneticRecord turns the raw fixed-size reply into the record bytes handed out. Its length
    // becomes *count.
    const std::vector<std::uint8_t> record = MagneticRecord(reply);
    std::copy(record.begin(), record.end(), data);
    *count = static_cast<INT>(record.size());
    return result;
  });
}

extern "C" INT ZKCMD_WriteISO3TrackMagData(INT hostAdapter, INT target, INT code1, const char* data1, INT length1,
                                           INT code2, const char* data2, INT length2, INT code3, const char* data3,
                                           INT length3) {
  // Every argument is checked before the guard. A refused call therefore sends no command and
  // writes nothing.
  if (!CodesValid(code1, code2, code3)) return kLibraryInvalidArgument;
  std::array<TrackIn, 3> tracks{{{code1, data1, length1}, {code2, data2, length2}, {code3, data3, length3}}};
  for (TrackIn& t : tracks) {
    if (t.length < 0) return kLibraryInvalidArgument;
    // Lengths are clipped to the code's limit before the null checks. The checks below therefore
    // see the length that will actually be sent.
    t.length = static_cast<INT>(std::min<std::size_t>(static_cast<std::size_t>(t.length), cmd::UsbTrackLimit(t.code)));
    if (t.length > 0 && t.data == nullptr) return kLibraryInvalidArgument;
    // A track with a code and a buffer must carry at least one character. A null buffer with
    // length 0 is how a present code sends nothing.
    if (t.code != cmd::kTrackAbsent && t.data != nullptr && t.length == 0) return kLibraryInvalidArgument;
  }
  return Guarded([&] {
    // For each track with characters, the list holds its code, its count and its characters in the
    // code's encoding. For example, 3 characters on track 1 and 2 on track 3 make 2+3+2+2 = 9
    // bytes.
    std::vector<std::uint8_t> parameters;
    for (const TrackIn& t : tracks) {
      if (t.length == 0) continue;
      const net::TrackEncoding encoding = cmd::FindUsbTrackCode(static_cast<std::uint8_t>(t.code))->encoding;
      parameters.push_back(static_cast<std::uint8_t>(t.code));
      parameters.push_back(static_cast<std::uint8_t>(t.length));
      for (INT i = 0; i < t.length; ++i) {
        parameters.push_back(net::EncodeTrackCharacter(encoding, static_cast<std::uint8_t>(t.data[i])));
      }
    }
    // When every track is empty, no command is sent and success is returned.
    if (parameters.empty()) return kResultSuccess;  // nothing to write
    CommandRequest request = Command10(cmd::kWriteTracks, Guard::kTake);
    // All three codes go into the CDB, including those of tracks that add no characters to the
    // list.
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      request.cdb[cmd::kTrackCodeByte + i] = static_cast<std::uint8_t>(tracks[i].code);
    }
    request.cdb[cmd::kShortLengthByte] = static_cast<std::uint8_t>(parameters.size());
    request.direction = Direction::kOut;
    request.data = parameters.data();
    request.length = static_cast<std::uint32_t>(parameters.size());
    return RunCommand(hostAdapter, target, request);
  });
}

extern "C" INT ZKCMD_ReadISO3TrackMagData(INT hostAdapter, INT target, INT code1, char* data1, INT* count1,
                                          INT code2, char* data2, INT* count2, INT code3, char* data3,
                                          INT* count3) {
  if (!CodesValid(code1, code2, code3)) return kLibraryInvalidArgument;
  const std::array<TrackOut, 3> tracks{{{code1, data1, count1}, {code2, data2, count2}, {code3, data3, count3}}};
  for (const TrackOut& t : tracks) {
    // Every present code needs both a buffer and a count, while absent codes may pass nulls. The
    // caller's buffer must hold up to UsbTrackLimit(code) characters.
    if (t.code != cmd::kTrackAbsent && (t.data == nullptr || t.count == nullptr)) return kLibraryInvalidArgument;
  }
  return Guarded([&] {
    std::array<TrackWanted, 3> wanted{};
    std::size_t replyLength = 0;
    CommandRequest request = Command10(cmd::kReadTracks, Guard::kTake);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const TrackOut& t = tracks[i];
      request.cdb[cmd::kTrackCodeByte + i] = static_cast<std::uint8_t>(t.code);
      // An absent track keeps its code in the CDB but gets no limit, no reply space and no count.
      // Each asked track's count is zeroed first, so it reads 0 when the command fails.
      if (t.code == cmd::kTrackAbsent) continue;
      *t.count = 0;
      wanted[i] = {static_cast<std::uint8_t>(t.code), cmd::UsbTrackLimit(t.code)};
      request.cdb[cmd::kTrackLimitByte + i] = static_cast<std::uint8_t>(wanted[i].limit);
      // Each asked track reserves two bytes plus its limit. For example, two tracks with limits a
      // and b ask for a+b+4 reply bytes.
      replyLength += 2 + wanted[i].limit;
    }
    std::vector<std::uint8_t> reply(replyLength, 0);
    request.direction = Direction::kIn;
    request.data = reply.data();
    request.length = static_cast<std::uint32_t>(reply.size());
    const ResultCode result = RunCommand(hostAdapter, target, request);
    if (result != kResultSuccess) return result;
    // DecodeTracksReply splits the reply by the wanted entries. Characters are copied out for
    // every asked track even when decoded.result, the value returned, is not success.
    const TracksReply decoded = DecodeTracksReply(reply, wanted);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      if (wanted[i].code == cmd::kTrackAbsent) continue;
      const auto& characters = decoded.tracks[i].characters;
      std::copy(characters.begin(), characters.end(), tracks[i].data);
      *tracks[i].count = static_cast<INT>(characters.size());
    }
    return decoded.result;
  });
}
