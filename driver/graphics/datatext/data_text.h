// The data-text convention: an application that cannot call the private
// escapes hands magnetic-stripe, IC and user-hook data to the driver as text.
// A string that begins with "~" and a form code the job's options allow is
// not drawn but written at once as one data record; every other string,
// including other strings that begin with "~", is drawn.
//
// Pure logic: the caller (DrvTextOut) reads the options from the device's
// current record, writes the record and draws everything else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "spoolstream/spool_record.h"
#include "driver/settings/devmode_layout.h"

namespace zk::datatext {

// The settings that decide which forms are data. Read anew for every text
// call, so that a setting changed by the device-setting escape applies to the
// next text at once.
struct DataTextOptions {
  std::uint8_t magneticOption = 0;  // JobSettings: 0, 16, 17
  std::uint8_t icOption = 0;        // JobSettings: 0, 16, 17, 32, 33, 48, 49
  std::uint8_t inlineType = 0;      // PrinterSettingBytes: 1 Default, 2 Type B, 3 Type C

  static DataTextOptions From(const settings::PrivateDevmode& devmode);

  friend constexpr bool operator==(const DataTextOptions&, const DataTextOptions&) = default;
};

// The option condition of a data record type, the same for the text forms and
// the data escapes: magnetic records need magneticOption 16 or 17, contact IC
// icOption 16, 17, 48 or 49, contactless IC 32, 33, 48 or 49; the user hook
// needs nothing. False for a type that is no data record. The track forms of
// inline type 1 add their own condition on inlineType (ClassifyDataText).
bool DataRecordAllowed(spool::SpoolRecordType type, const DataTextOptions& options);

// The most data bytes a text form puts into a record of the type; the
// escapes write their input whole. nullopt for the types without a text-form
// limit (IC, further magnetic data, user hook) and for non-data types.
struct TextFormLimit {
  spool::SpoolRecordType type;
  std::size_t maxBytes;
};

inline constexpr std::array<TextFormLimit, 8> kTextFormLimits{{
    {spool::SpoolRecordType::REC_MAG_JIS, 69},
    {spool::SpoolRecordType::REC_MAG_TRACK1, 76},
    {spool::SpoolRecordType::REC_MAG_TRACK2, 37},
    {spool::SpoolRecordType::REC_MAG_TRACK3, 104},
    {spool::SpoolRecordType::REC_MAG_TRACK1_7, 69},
    {spool::SpoolRecordType::REC_MAG_TRACK3_7, 69},
    {spool::SpoolRecordType::REC_MAG_TRACK1_8, 79},
    {spool::SpoolRecordType::REC_MAG_TRACK3_6, 79},
}};

constexpr std::optional<std::size_t> TextFormMaxBytes(spool::SpoolRecordType type) {
  for (const auto& limit : kTextFormLimits) {
    if (limit.type == type) return limit.maxBytes;
  }
  return std::nullopt;
}

// A text taken as data.
struct DataText {
  spool::SpoolRecordType type{};
  std::vector<std::uint8_t> payload;  // never empty unless dropped
  // No memory for the payload: the text is neither drawn nor written.
  bool dropped = false;

  friend bool operator==(const DataText&, const DataText&) = default;
};

// The text of one DrvTextOut call, as many UTF-16 units as the string object
// counts glyphs (empty when it carries none). nullopt: ordinary text, draw it.
// Otherwise do not draw it; unless `dropped`, write `type` with `payload` and
// parameter 0 at once. A failed write changes nothing: the text stays undrawn.
std::optional<DataText> ClassifyDataText(std::u16string_view text,
                                         const DataTextOptions& options) noexcept;

}  // namespace zk::datatext
