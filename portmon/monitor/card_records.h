// CardRecordSet: one card side's records read back from its temporary file,
// one slot per record type, each slot the whole record (header and payload).
#pragma once

#include "portmon/monitor/job_state.h"
#include "spoolstream/spool_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zk::portmon {

enum class CardSlot : std::uint8_t {
  kContactIc, kContactlessIc, kMagJis, kTrack1, kTrack2, kTrack3, kTrack1Seven, kTrack3Seven, kTrack1Long,
  kTrack3Six, kUserHook, kPlaneY, kPlaneM, kPlaneC, kPlaneK, kPlaneMask, kPlaneOverlay, kPlaneSecurity,
  kPrinterSettings, kFileError,
  kCount,
};

// The slot of a record type; none for types that are read and dropped.
std::optional<CardSlot> SlotOf(spool::SpoolRecordType type);

struct CardRecordSet {
  // Empty vector: the slot is absent. Else header (20 bytes) and payload.
  std::array<std::vector<std::uint8_t>, static_cast<std::size_t>(CardSlot::kCount)> slots;
  // From the overlay plane's header parameter: the film-panel mode and the
  // position code times 16.
  std::uint8_t overlayFilmPanelMode = 0;
  std::uint8_t overlayPosition = 0;

  std::vector<std::uint8_t>& operator[](CardSlot slot) { return slots[static_cast<std::size_t>(slot)]; }
  const std::vector<std::uint8_t>& operator[](CardSlot slot) const { return slots[static_cast<std::size_t>(slot)]; }
};

// Clears the set and reads the side's file (job.side: front file A, back
// file B) from its current place. True when it stopped at the end-of-side
// record; false at the end of the file without one, or with the last error
// set when a read failed or a record's length breaks its type's rule (a
// plane not of 687,904 bytes, a data record longer than any plane).
bool ReadSideRecords(JobState& job, CardRecordSet& set);
void FreeSideRecords(CardRecordSet& set);
// Moves the IC and magnetic records (types 32, 33, 64-71) from `from` to
// `to`, leaving those slots of `from` empty; a record `to` has of its own
// stays.
void MoveEncodingRecords(CardRecordSet& to, CardRecordSet& from);
// Clears the set and puts a blank black plane (header and 687,904 zero
// bytes) into its black slot.
bool AllocEmptyBlackPlane(CardRecordSet& set);

}  // namespace zk::portmon
