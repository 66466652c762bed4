/*
 * Holds the single model's constant tables (papers, cards, bins, resolutions, media types,
 * extents, feature tables, halftone and color-adjustment defaults, copy limit) and the lookups
 * over them. A lookup by row falls back to kDefaultRow when the row is out of range. A lookup by
 * id scans the table and answers -1 when the id is absent. Names are copied into fixed UTF-16
 * fields, and static_asserts check that each table name fits with its terminator. The tray
 * functions take paper rows from record.privateData.
 */
#include "driver/settings/model_tables.h"

#include <algorithm>

#include "platform/text/fixed_field.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::settings {

namespace {

// Each table has one row, so any other row number falls back to this one.
constexpr std::array<PaperEntry, 1> kPapers{{
    {u"Standard", kUserPaperId, 560, 875, 0},
}};

constexpr std::array<CardEntry, 1> kCards{{
    {u"Standard", kStandardCardId, 560, 875, 220, 344, 664, 1036},
}};

constexpr std::array<BinEntry, 1> kBins{{
    {u"Card Tray", kCardTrayBinId, 64026},
}};

constexpr std::array<ResolutionEntry, 1> kResolutions{{
    {u"300 dpi", 300, 300, 424, 64035},
}};

constexpr std::array<OptionListEntry, 1> kMediaTypes{{
    {u"PVC", kPvcMediaTypeId},
}};

template <class Rows>
constexpr bool NamesFit(const Rows& rows, std::size_t fieldChars) {
  // A name must be non-empty and strictly shorter than its field so the terminator fits; the
  // 8-character "Standard" needs a field of at least 9.
  return std::all_of(rows.begin(), rows.end(), [&](const auto& r) { return !r.name.empty() && r.name.size() < fieldChars; });
}
static_assert(NamesFit(kPapers, kPaperNameChars));
static_assert(NamesFit(kCards, kCardNameChars));
static_assert(NamesFit(kBins, kBinNameChars));
static_assert(NamesFit(kResolutions, kResolutionNameChars));
static_assert(NamesFit(kMediaTypes, kOptionNameChars));

constexpr bool DiagonalsTruncated() {
  for (const auto& r : kResolutions) {
    // Checks that the stored diagonal is the truncated square root of x² + y². For 300 by 300 the
    // square is 180000; 424² = 179776 is not above it and 425² = 180625 is, so 424 passes.
    const std::uint64_t square = std::uint64_t{r.x} * r.x + std::uint64_t{r.y} * r.y;
    const std::uint64_t d = r.diagonal;
    if (d * d > square || (d + 1) * (d + 1) <= square) return false;
  }
  return true;
}
static_assert(DiagonalsTruncated());

constexpr HalftoneInfoFields kDefaultHalftoneInfo{
    .HTFlags = 2,
    .HTPatternSize = 7,
    .DevPelsDPI = 0,
    .ColorInfo =
        {
            .Red = {6810, 3050, 0},
            .Green = {2260, 6550, 0},
            .Blue = {1810, 500, 0},
            .Cyan = {2000, 2450, 65534},
            .Magenta = {5210, 2100, 0},
            .Yellow = {4750, 5100, 0},
            .AlignmentWhite = {3324, 3474, 10000},
            .RedGamma = 10000,
            .GreenGamma = 10000,
            .BlueGamma = 10000,
            .MagentaInCyanDye = 1422,
            .YellowInCyanDye = 952,
            .CyanInMagentaDye = 787,
            .YellowInMagentaDye = 495,
            .CyanInYellowDye = 324,
            .MagentaInYellowDye = 248,
        },
};

constexpr ColorAdjustmentFields kDefaultColorAdjustment{
    .caSize = kColorAdjustmentSize,
    .caFlags = 0,
    .caIlluminantIndex = 0,
    .caRedGamma = 10000,
    .caGreenGamma = 10000,
    .caBlueGamma = 10000,
    .caReferenceBlack = 0,
    .caReferenceWhite = 10000,
    .caContrast = 0,
    .caBrightness = 0,
    .caColorfulness = 0,
    .caRedGreenTint = 0,
};

// Minimum and maximum extents are equal, so a merge accepts only that one custom paper size. Each
// feature table is indexed by a selector through FeatureValue.
constexpr ModelTables kModel{
    .papers = kPapers,
    .cards = kCards,
    .bins = kBins,
    .resolutions = kResolutions,
    .mediaTypes = kMediaTypes,
    .minExtent = {560, 875},
    .maxExtent = {560, 875},
    .featureTables = {{
        {kFeatureNotOffered, kFeatureByPrintProcessor},  // N-up
        {kFeatureNotOffered, kFeatureByPrintProcessor},  // page order
        {kFeatureNotOffered, kFeatureByPrintProcessor},  // collate
        {kFeatureByDriver, kFeatureByPrintProcessor},    // copies
    }},
    .defaultHalftoneInfo = kDefaultHalftoneInfo,
    .defaultColorAdjustment = kDefaultColorAdjustment,
    .maxCopies = 999,
};

template <class Row>
const Row& RowOrDefault(std::span<const Row> rows, std::size_t row) {
  // A stored row that is out of range gives the default row instead of reading past the table.
  return rows[row < rows.size() ? row : kDefaultRow];
}

template <class Row, class Id>
int FindRow(std::span<const Row> rows, Id Row::*idField, std::int64_t id) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<std::int64_t>(rows[i].*idField) == id) return static_cast<int>(i);
  }
  return -1;
}

// A name into `buffer`, the whole buffer zeroed, in at most `fieldChars`
// units with its terminator.
void CopyName(std::span<char16_t> buffer, std::u16string_view name, std::size_t fieldChars) {
  // The whole buffer is zeroed, but the name is limited to fieldChars even when the buffer is
  // longer.
  std::ranges::fill(buffer, u'\0');
  text::CopyToField(buffer.first(std::min(buffer.size(), fieldChars)), name);
}

// Names as fixed entries of `entryChars`, as many as fit whole.
template <class Rows>
DWORD CopyNameEntries(const Rows& names, std::size_t count, std::span<char16_t> buffer, std::size_t entryChars) {
  // Only whole entries count: a 100-character buffer with 64-character entries holds 1.
  const std::size_t n = std::min(count, buffer.size() / entryChars);
  for (std::size_t i = 0; i < n; ++i) text::CopyToField(buffer.subspan(i * entryChars, entryChars), names(i));
  return static_cast<DWORD>(n);
}

// Distinct paper rows of the two trays, tray 2's first; a tray entry that is
// not a row of the paper table names nothing.
struct TrayRows {
  std::array<std::size_t, 2> rows{};
  std::size_t count = 0;
};

// Tray 2 is taken before tray 1; a row outside the paper table is skipped, and so is a repeat. If
// both trays hold row 0, the count is 1.
TrayRows DistinctTrayRows(const DriverSettingsRecord& record) {
  TrayRows out;
  const std::size_t paperRows = kModel.papers.size();
  for (DWORD row : {record.privateData.tray2PaperRow, record.privateData.tray1PaperRow}) {
    if (row >= paperRows) continue;
    if (std::find(out.rows.begin(), out.rows.begin() + static_cast<std::ptrdiff_t>(out.count), row) !=
        out.rows.begin() + static_cast<std::ptrdiff_t>(out.count)) {
      continue;
    }
    out.rows[out.count++] = row;
  }
  return out;
}

}  // namespace

const ModelTables& Model() { return kModel; }

DWORD GetPaperCount() { return static_cast<DWORD>(kModel.papers.size()); }

DWORD GetPaperId(std::size_t row) { return RowOrDefault(kModel.papers, row).paperId; }

void GetPaperName(std::size_t row, std::span<char16_t> buffer) {
  CopyName(buffer, RowOrDefault(kModel.papers, row).name, kPaperNameChars);
}

// The user-defined paper takes its extent from the record's custom width and length; every other
// paper takes it from the table.
Extent GetPaperExtent(const DriverSettingsRecord& record, std::size_t row) {
  const PaperEntry& paper = RowOrDefault(kModel.papers, row);
  if (paper.paperId == kUserPaperId) {
    return {record.devmode.options.customWidth, record.devmode.options.customLength};
  }
  return {paper.width, paper.length};
}

int FindPaperIndex(std::int64_t paperId) { return FindRow(kModel.papers, &PaperEntry::paperId, paperId); }

DWORD CopyPaperNames(std::span<char16_t> buffer) {
  return CopyNameEntries([](std::size_t i) { return kModel.papers[i].name; }, kModel.papers.size(), buffer,
                         kPaperNameChars);
}

Extent GetMinExtent() { return kModel.minExtent; }
Extent GetMaxExtent() { return kModel.maxExtent; }

DWORD GetCardId(std::size_t row) { return RowOrDefault(kModel.cards, row).cardId; }

int FindCardIndex(std::int64_t cardId) { return FindRow(kModel.cards, &CardEntry::cardId, cardId); }

DWORD GetBinCount() { return static_cast<DWORD>(kModel.bins.size()); }
DWORD GetBinId(std::size_t row) { return RowOrDefault(kModel.bins, row).binId; }
int FindBinIndex(std::int64_t binId) { return FindRow(kModel.bins, &BinEntry::binId, binId); }
void GetBinName(std::size_t row, std::span<char16_t> buffer) {
  CopyName(buffer, RowOrDefault(kModel.bins, row).name, kBinNameChars);
}

DWORD GetResolutionCount() { return static_cast<DWORD>(kModel.resolutions.size()); }
DWORD GetResolutionX(std::size_t row) { return RowOrDefault(kModel.resolutions, row).x; }
DWORD GetResolutionY(std::size_t row) { return RowOrDefault(kModel.resolutions, row).y; }
DWORD GetResolutionDiagonal(std::size_t row) { return RowOrDefault(kModel.resolutions, row).diagonal; }

// Unlike FindRow, this keeps the last match, which MergePublicFields relies on.
int FindLastResolutionRow(std::span<const ResolutionEntry> rows, std::int64_t x, std::int64_t y) {
  int found = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<std::int64_t>(rows[i].x) == x && static_cast<std::int64_t>(rows[i].y) == y) {
      found = static_cast<int>(i);
    }
  }
  return found;
}

DWORD GetMediaTypeCount() { return static_cast<DWORD>(kModel.mediaTypes.size()); }
DWORD GetMediaTypeId(std::size_t row) { return RowOrDefault(kModel.mediaTypes, row).id; }
int FindMediaTypeIndex(std::int64_t mediaTypeId) {
  return FindRow(kModel.mediaTypes, &OptionListEntry::id, mediaTypeId);
}
void GetMediaTypeName(std::size_t row, std::span<char16_t> buffer) {
  CopyName(buffer, RowOrDefault(kModel.mediaTypes, row).name, kOptionNameChars);
}

DWORD CountTrayCards(const DriverSettingsRecord& record) {
  return static_cast<DWORD>(DistinctTrayRows(record).count);
}

bool GetTrayCardName(const DriverSettingsRecord& record, std::size_t entry, std::span<char16_t> buffer) {
  // Entry 0 is tray 2 and entry 1 is tray 1. The row is not checked here; GetPaperName falls back
  // to the default row, so an out-of-range tray still gets a name.
  if (entry > 1) return false;
  const DWORD row = entry == 0 ? record.privateData.tray2PaperRow : record.privateData.tray1PaperRow;
  GetPaperName(row, buffer);
  return true;
}

DWORD CopyTrayCardNames(const DriverSettingsRecord& record, std::span<char16_t> buffer) {
  const TrayRows trays = DistinctTrayRows(record);
  return CopyNameEntries([&](std::size_t i) { return kModel.papers[trays.rows[i]].name; }, trays.count, buffer,
                         kPaperNameChars);
}

WORD FeatureValue(Feature feature, DWORD selector) {
  const auto& table = kModel.featureTables[static_cast<std::size_t>(feature)];
  // A selector beyond the table reads the default selector's value.
  return table[selector < table.size() ? selector : kDefaultFeatureSelector];
}

DWORD GetMaxCopies() { return kModel.maxCopies; }

DWORD GetLandscapeAngle(const DriverSettingsRecord& record) {
  // A landscapeDirection of 1 gives 270 degrees; any other value gives 90.
  return record.devmode.options.landscapeDirection == 1 ? 270 : 90;
}

DWORD IsCollateOffered(const DriverSettingsRecord& record) {
  // Answers 1 unless the selected collate value is kFeatureNotOffered.
  return FeatureValue(Feature::kCollate, record.privateData.featureSelectors.collate) != kFeatureNotOffered ? 1 : 0;
}

LONG CapabilityNotSupported() { return -1; }

BOOL ColorProfileNotSupported() {
  // The error is set before FALSE is returned, so the caller can read the reason through
  // GetLastError.
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

}  // namespace zk::settings
