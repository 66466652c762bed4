/*
 * Loads one side of a card from its temporary spool file into a CardRecordSet, one slot per kind
 * of record, and provides the set operations the print sequence uses. ReadSideRecords walks header
 * then payload until the end-of-side record, drops types without a slot and keeps each allowed
 * record whole, header included. MoveEncodingRecords gathers both sides' encoding records into one
 * set. AllocEmptyBlackPlane builds a zeroed black plane for sides that print nothing. Failures
 * return false with the Win32 last error set from errno or a fixed code.
 */
#include "portmon/monitor/card_records.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/win32_file_errors.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace zk::portmon {
namespace {

using spool::SpoolRecordType;

// Reads exactly `size` bytes; 0 when the file ended before the first byte,
// -1 on failure or a partial read.
int ReadExactly(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  // Short reads are continued and EINTR is retried; a zero-byte read means the file ended.
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(Win32ErrorOf(errno));
      return -1;
    }
    if (n == 0) {
      // End of file before any byte is a clean end; after some bytes it is a partial read.
      if (done == 0) return 0;
      SetLastError(ERROR_HANDLE_EOF);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return 1;
}

}  // namespace

// Each kept record type maps to its slot; any other type has none and is skipped by the reader.
std::optional<CardSlot> SlotOf(SpoolRecordType type) {
  switch (type) {
    case SpoolRecordType::REC_CONTACT_IC: return CardSlot::kContactIc;
    case SpoolRecordType::REC_CONTACTLESS_IC: return CardSlot::kContactlessIc;
    case SpoolRecordType::REC_MAG_JIS: return CardSlot::kMagJis;
    case SpoolRecordType::REC_MAG_TRACK1: return CardSlot::kTrack1;
    case SpoolRecordType::REC_MAG_TRACK2: return CardSlot::kTrack2;
    case SpoolRecordType::REC_MAG_TRACK3: return CardSlot::kTrack3;
    case SpoolRecordType::REC_MAG_TRACK1_7: return CardSlot::kTrack1Seven;
    case SpoolRecordType::REC_MAG_TRACK3_7: return CardSlot::kTrack3Seven;
    case SpoolRecordType::REC_MAG_TRACK1_8: return CardSlot::kTrack1Long;
    case SpoolRecordType::REC_MAG_TRACK3_6: return CardSlot::kTrack3Six;
    case SpoolRecordType::REC_USER_HOOK: return CardSlot::kUserHook;
    case SpoolRecordType::REC_PLANE_Y: return CardSlot::kPlaneY;
    case SpoolRecordType::REC_PLANE_M: return CardSlot::kPlaneM;
    case SpoolRecordType::REC_PLANE_C: return CardSlot::kPlaneC;
    case SpoolRecordType::REC_PLANE_K: return CardSlot::kPlaneK;
    case SpoolRecordType::REC_PLANE_MASK: return CardSlot::kPlaneMask;
    case SpoolRecordType::REC_PLANE_OVERLAY: return CardSlot::kPlaneOverlay;
    case SpoolRecordType::REC_PLANE_SECURITY: return CardSlot::kPlaneSecurity;
    case SpoolRecordType::REC_PRINTER_SETTINGS: return CardSlot::kPrinterSettings;
    case SpoolRecordType::REC_FILE_ERROR: return CardSlot::kFileError;
    default: return std::nullopt;
  }
}

// Resets the set to its default, dropping every record.
void FreeSideRecords(CardRecordSet& set) { set = CardRecordSet{}; }

bool ReadSideRecords(JobState& job, CardRecordSet& set) {
  FreeSideRecords(set);
  const TempFile* file = job.side == CardSide::kFront ? &job.files.a
                         : job.side == CardSide::kBack ? &job.files.b
                                                        : nullptr;
  if (file == nullptr || !file->fd) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const int fd = file->fd.Get();
  for (;;) {
    spool::SpoolRecordHeaderBytes headerBytes{};
    const int got = ReadExactly(fd, headerBytes.data(), headerBytes.size());
    if (got <= 0) return false;
    const auto header = spool::DecodeSpoolRecordHeader(headerBytes);
    if (header.type == SpoolRecordType::REC_END_OF_SIDE) return true;
    // Zero-length records carry nothing and are passed over without touching the set.
    if (header.payloadLength == 0) continue;
    const auto slot = SlotOf(header.type);
    const auto* info = spool::FindSpoolRecordType(header.type);
    if (!slot) {
      // Read and dropped: skipped without buffering.
      if (::lseek(fd, static_cast<off_t>(header.payloadLength), SEEK_CUR) < 0) {
        SetLastError(Win32ErrorOf(errno));
        return false;
      }
      continue;
    }
    // No allocation is sized from a length its type does not allow.
    if (info == nullptr || !info->payload.Allows(header.payloadLength)) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    // The stored record keeps its header in front of the payload, as the senders that cut
    // kSpoolRecordHeaderSize expect.
    std::vector<std::uint8_t> record;
    try {
      record.resize(spool::kSpoolRecordHeaderSize + header.payloadLength);
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    std::copy(headerBytes.begin(), headerBytes.end(), record.begin());
    if (ReadExactly(fd, record.data() + spool::kSpoolRecordHeaderSize, header.payloadLength) != 1) {
      // A payload ending at its first byte sets no error in ReadExactly, so end of file is set
      // here when no error is set yet.
      if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    // The position code is shifted into the high nibble, where FilmPrint ORs it next to the
    // overlay bit.
    if (*slot == CardSlot::kPlaneOverlay) {
      const auto parameter = spool::DecodeOverlayParameter(header.parameter);
      set.overlayFilmPanelMode = parameter.filmPanelMode;
      set.overlayPosition = static_cast<std::uint8_t>(parameter.positionCode << 4);
    }
    // A later record of the same type replaces the earlier one.
    set[*slot] = std::move(record);
  }
}

// For each encoding slot, `to` keeps its own record and takes `from`'s only when its own is empty;
// `from` loses all of them either way.
void MoveEncodingRecords(CardRecordSet& to, CardRecordSet& from) {
  for (const CardSlot slot : {CardSlot::kContactIc, CardSlot::kContactlessIc, CardSlot::kMagJis, CardSlot::kTrack1,
                              CardSlot::kTrack2, CardSlot::kTrack3, CardSlot::kTrack1Seven, CardSlot::kTrack3Seven,
                              CardSlot::kTrack1Long, CardSlot::kTrack3Six}) {
    if (to[slot].empty()) to[slot] = std::move(from[slot]);
    from[slot].clear();
  }
}

// Clears the whole set, then stores a full-size, zero-filled plane with a REC_PLANE_K header of
// kPlaneBytes payload, so SendPlanes' size check accepts it; returns false if the allocation
// fails.
bool AllocEmptyBlackPlane(CardRecordSet& set) {
  FreeSideRecords(set);
  std::vector<std::uint8_t> record;
  try {
    record.assign(spool::kSpoolRecordHeaderSize + spool::kPlaneBytes, 0);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  const auto header = spool::EncodeSpoolRecordHeader(
      {SpoolRecordType::REC_PLANE_K, static_cast<std::uint32_t>(spool::kPlaneBytes), 0, 0, 0});
  std::copy(header.begin(), header.end(), record.begin());
  set[CardSlot::kPlaneK] = std::move(record);
  return true;
}

}  // namespace zk::portmon
