// The printer model: fixed tables both driver halves carry unchanged, and the
// small accessors over them. Lengths are in tenths of a millimetre.
//
// Rows are addressed from 0. A row index that comes from a stored or caller's
// record may be out of range; every accessor that takes one answers for the
// default row (row 0) instead of reading past the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/settings/devmode_layout.h"
#include "platform/win32/types.h"

namespace zk::settings {

// Name fields of the tables, in characters (terminator included).
inline constexpr std::size_t kPaperNameChars = 64;
inline constexpr std::size_t kCardNameChars = 64;
inline constexpr std::size_t kBinNameChars = 24;
inline constexpr std::size_t kResolutionNameChars = 32;
inline constexpr std::size_t kOptionNameChars = 64;

inline constexpr DWORD kUserPaperId = 256;  // the user-defined paper size, "Standard"
inline constexpr DWORD kStandardCardId = 256;
inline constexpr DWORD kCardTrayBinId = 14;
inline constexpr DWORD kPvcMediaTypeId = 1;
inline constexpr std::size_t kDefaultRow = 0;

struct PaperEntry {
  std::u16string_view name;
  DWORD paperId;
  DWORD width;
  DWORD length;
  DWORD trayValue;  // the card id the printer reports for a tray
};

struct CardEntry {
  std::u16string_view name;
  DWORD cardId;
  DWORD width;
  DWORD length;
  DWORD width100;  // dots at 100 dpi
  DWORD length100;
  DWORD width300;  // dots at 300 dpi
  DWORD length300;
};

struct BinEntry {
  std::u16string_view name;
  DWORD binId;
  DWORD iconId;
};

struct ResolutionEntry {
  std::u16string_view name;
  DWORD x;
  DWORD y;
  DWORD diagonal;  // sqrt(x*x + y*y), truncated
  DWORD iconId;
};

struct OptionListEntry {
  std::u16string_view name;
  DWORD id;
};

struct Extent {
  DWORD width;
  DWORD length;
  friend constexpr bool operator==(const Extent&, const Extent&) = default;
};

// How a feature is provided; the value the feature-selector tables hold.
inline constexpr WORD kFeatureNotOffered = 1;
inline constexpr WORD kFeatureByPrintProcessor = 2;
inline constexpr WORD kFeatureByDriver = 3;

enum class Feature { kNup = 0, kPageOrder = 1, kCollate = 2, kCopies = 3 };
inline constexpr DWORD kDefaultFeatureSelector = 1;

struct ModelTables {
  std::span<const PaperEntry> papers;
  std::span<const CardEntry> cards;
  std::span<const BinEntry> bins;
  std::span<const ResolutionEntry> resolutions;
  std::span<const OptionListEntry> mediaTypes;
  Extent minExtent;
  Extent maxExtent;
  std::array<std::array<WORD, 2>, 4> featureTables;  // by Feature, then selector
  HalftoneInfoFields defaultHalftoneInfo;
  ColorAdjustmentFields defaultColorAdjustment;
  DWORD maxCopies;
};

// The one set of tables of this model.
const ModelTables& Model();

// Papers.
DWORD GetPaperCount();
DWORD GetPaperId(std::size_t row);
// Copies the row's name, at most buffer.size() - 1 characters, terminated.
void GetPaperName(std::size_t row, std::span<char16_t> buffer);
// The record's custom size for the user-defined paper, else the row's size.
Extent GetPaperExtent(const DriverSettingsRecord& record, std::size_t row);
int FindPaperIndex(std::int64_t paperId);
// Copies min(rows, buffer.size() / 64) names as 64-character entries.
DWORD CopyPaperNames(std::span<char16_t> buffer);
Extent GetMinExtent();
Extent GetMaxExtent();

// Cards.
DWORD GetCardId(std::size_t row);
int FindCardIndex(std::int64_t cardId);

// Bins.
DWORD GetBinCount();
DWORD GetBinId(std::size_t row);
int FindBinIndex(std::int64_t binId);
// At most 23 characters into a 24-character entry (or buffer.size() - 1).
void GetBinName(std::size_t row, std::span<char16_t> buffer);

// Resolutions.
DWORD GetResolutionCount();
DWORD GetResolutionX(std::size_t row);
DWORD GetResolutionY(std::size_t row);
DWORD GetResolutionDiagonal(std::size_t row);
// The last of `rows` whose x and y equal the pair, or -1.
int FindLastResolutionRow(std::span<const ResolutionEntry> rows, std::int64_t x, std::int64_t y);

// Media types.
DWORD GetMediaTypeCount();
DWORD GetMediaTypeId(std::size_t row);
int FindMediaTypeIndex(std::int64_t mediaTypeId);
// At most 63 characters into a 64-character entry (or buffer.size() - 1).
void GetMediaTypeName(std::size_t row, std::span<char16_t> buffer);

// Cards loaded in the trays, from the record's 160-byte value.
DWORD CountTrayCards(const DriverSettingsRecord& record);
// Entry 0 names the card of tray 2, entry 1 that of tray 1. False for another entry.
bool GetTrayCardName(const DriverSettingsRecord& record, std::size_t entry, std::span<char16_t> buffer);
// min(CountTrayCards, buffer.size() / 64) names as 64-character entries, tray 2's card first.
DWORD CopyTrayCardNames(const DriverSettingsRecord& record, std::span<char16_t> buffer);

// Features and constants.
// The feature's value for a selector; an unknown selector answers the default one's.
WORD FeatureValue(Feature feature, DWORD selector);
DWORD GetMaxCopies();
DWORD GetLandscapeAngle(const DriverSettingsRecord& record);
DWORD IsCollateOffered(const DriverSettingsRecord& record);
LONG CapabilityNotSupported();
// The whole of the colour-profile query: not supported.
BOOL ColorProfileNotSupported();

}  // namespace zk::settings
