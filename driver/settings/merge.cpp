/*
 * Folds a caller's device mode into the working record in two layers. The public fields are taken
 * first, from any driver's device mode; each must be present, flagged in dmFields and valid
 * against the model tables or a fixed range. The driver options and the private blocks follow only
 * when the mismatch bits are zero and the bytes cover a whole private device mode; they are read
 * through le::Reader. The job's copies and orientation are then synced from the options, and
 * FillPublicDevmode rebuilds the public part. ApplyCallerDevmode works out the bits, dropping the
 * name bit from Windows Vista on, before it calls MergeDevmode.
 */
#include "driver/settings/merge.h"

#include "driver/settings/defaults.h"
#include "driver/settings/devmode_map.h"
#include "driver/settings/header_check.h"
#include "driver/settings/model_tables.h"
#include "driver/settings/windows_version.h"

namespace zk::settings {

namespace {

// Both bounds are inclusive, and the int64 type lets SHORT and DWORD values be compared without
// sign surprises.
constexpr bool InRange(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value >= low && value <= high;
}

// Steps 1-7: the public fields any driver's device mode may carry.
void MergePublicFields(DriverOptions& o, const CallerDevmode& in, bool takeCopiesAlways) {
  // A short record yields 0 for dmFields, so no flagged step runs for it.
  const DWORD f = in.Fields();

  if (f & DM_ORIENTATION) {
    // A rejected value leaves the record's own value in place; an orientation of 3, for example,
    // changes nothing.
    if (const auto v = in.Short(dm::kOrientation); v && InRange(*v, 1, 2)) o.orientation = static_cast<DWORD>(*v);
  }
  if (f & DM_PAPERSIZE) {
    if (const auto size = in.Short(dm::kPaperSize)) {
      if (FindPaperIndex(*size) >= 0) o.paperId = static_cast<DWORD>(*size);
      // DM_PAPERWIDTH and DM_PAPERLENGTH are not consulted for the custom size.
      const auto width = in.Short(dm::kPaperWidth);
      const auto length = in.Short(dm::kPaperLength);
      const Extent low = GetMinExtent();
      const Extent high = GetMaxExtent();
      // Both dimensions must be present and within the model's extent bounds. The model's minimum
      // and maximum are both 560 by 875, so only that size is accepted.
      if (*size == static_cast<std::int64_t>(kUserPaperId) && width && length &&
          InRange(*width, low.width, high.width) && InRange(*length, low.length, high.length)) {
        o.customWidth = static_cast<DWORD>(*width);
        o.customLength = static_cast<DWORD>(*length);
      }
    }
  }
  if (f & DM_MEDIATYPE) {
    if (const auto v = in.Dword(dm::kMediaType); v && FindMediaTypeIndex(*v) >= 0) o.mediaTypeId = *v;
  }
  // With takeCopiesAlways set, dmCopies is read even when DM_COPIES is clear; the value must lie
  // between 1 and GetMaxCopies.
  if ((f & DM_COPIES) || takeCopiesAlways) {
    if (const auto v = in.Short(dm::kCopies); v && InRange(*v, 1, GetMaxCopies())) o.copies = static_cast<DWORD>(*v);
  }
  if (f & DM_COLLATE) {
    // Collate is taken without a range check and is sign-extended, so -1 is stored as 0xFFFFFFFF.
    if (const auto v = in.Short(dm::kCollate)) o.collate = static_cast<DWORD>(static_cast<std::int32_t>(*v));
  }
  if (f & DM_DEFAULTSOURCE) {
    if (const auto v = in.Short(dm::kDefaultSource); v && FindBinIndex(*v) >= 0) o.sourceId = static_cast<DWORD>(*v);
  }
  // Either flag causes both words to be read, and both must be present. The last table row that
  // matches both values wins.
  if (f & (DM_PRINTQUALITY | DM_YRESOLUTION)) {
    const auto x = in.Short(dm::kPrintQuality);
    const auto y = in.Short(dm::kYResolution);
    if (x && y) {
      if (const int row = FindLastResolutionRow(Model().resolutions, *x, *y); row >= 0) {
        o.resolutionIndex = static_cast<DWORD>(row);
      }
    }
  }
}

// Step 8.1-8.7: the driver options of this driver's own record.
void MergeDriverOptions(DriverOptions& o, const DriverOptions& src, DWORD f, const ProcCapsReader& readProcCaps) {
  // N-up, page order and the private collate are taken only when a reader is given and it returns
  // capabilities.
  if (readProcCaps) {
    if (const auto caps = readProcCaps()) {
      if (src.nupValue != 0 && caps->OffersNup(src.nupValue)) o.nupValue = src.nupValue;
      for (std::size_t i = 0; i < o.pageOrder.size(); ++i) {
        if (src.pageOrder[i] <= 1) o.pageOrder[i] = src.pageOrder[i];
      }
      // The private collate is used only when the caller did not set DM_COLLATE, so the public
      // field takes priority.
      if (!(f & DM_COLLATE) && src.collate <= 1) o.collate = src.collate;
    }
  }
  if (InRange(src.colorMode, 2, 3)) o.colorMode = src.colorMode;
  if (InRange(src.optionWord4, 1, 2)) o.optionWord4 = src.optionWord4;
  // This depends on the optionWord4 merged on the line above, so the two lines must keep their
  // order.
  if (o.optionWord4 == 1 && src.halftoneIndex <= kMaxHalftoneIndex) o.halftoneIndex = src.halftoneIndex;
  if (src.colorAdjustment.caSize == kColorAdjustmentSize) o.colorAdjustment = src.colorAdjustment;
  if (src.landscapeDirection <= 1) o.landscapeDirection = src.landscapeDirection;
  // The branch tests the colorMode merged above, which decides whether option word 1 or option
  // word 2 is taken.
  if (o.colorMode == 0) {
    if (src.optionWord1 <= 1) o.optionWord1 = src.optionWord1;
  } else if (InRange(o.colorMode, 2, 3)) {
    if (src.optionWord2 <= 1) o.optionWord2 = src.optionWord2;
  }
  if (src.optionWord3 <= 2) o.optionWord3 = src.optionWord3;
  if (src.optionWord5 <= 5) o.optionWord5 = src.optionWord5;
  if (src.optionWord6 <= 1) o.optionWord6 = src.optionWord6;
  if (src.optionWord7 <= 3) o.optionWord7 = src.optionWord7;
  if (src.optionWord8 <= 1) o.optionWord8 = src.optionWord8;
}

void TakeSide(SideSettings& to, const SideSettings& from) {
  to.printMode = from.printMode;
  to.resinKUse = from.resinKUse;
  to.rotate180 = from.rotate180;
  to.securityErase = from.securityErase;
  to.securityEraseValue = from.securityEraseValue;
  to.uvMode = from.uvMode;
  to.uvTextColor = from.uvTextColor;
  to.macAddressPosition = from.macAddressPosition;
  to.noPrintColor = from.noPrintColor;
}

// Step 8.8: the private settings, as they stand. Blocks are read straight
// from the caller's bytes; the record is never copied whole.
void MergePrivateSettings(PrivateDevmode& d, const le::Reader& in) {
  // The block is read into a temporary so that only the listed fields are copied; the job's copies
  // and orientation are set later from the options.
  JobSettings job;
  layout::Map(in, job);
  d.job.cardId = job.cardId;
  d.job.reserved232 = job.reserved232;
  d.job.sideMode = job.sideMode;
  d.job.cardFlags = job.cardFlags;
  d.job.magneticOption = job.magneticOption;
  d.job.icOption = job.icOption;
  d.job.jobHeaderByte = job.jobHeaderByte;

  SideSettings side;
  // One temporary serves both sides, and TakeSide copies only the members it names.
  layout::Map(in.At(block::kFrontSide), side);
  TakeSide(d.front, side);
  layout::Map(in.At(block::kBackSide), side);
  TakeSide(d.back, side);

  layout::Map(in, d.area);
  layout::Map(in, d.color);
  layout::Map(in, d.lut);
  layout::Map(in, d.dither);
  layout::Map(in, d.overlay);

  // 23104..23154: everything but the failed-overlay index and the last byte.
  PrinterSettingBytes bytes;
  layout::Map(in, bytes);
  // These two fields are put back from the record before the block is assigned.
  bytes.failedOverlayIndex = d.printerSettings.failedOverlayIndex;
  bytes.reserved23155 = d.printerSettings.reserved23155;
  d.printerSettings = bytes;
}

}  // namespace

void MergeDevmode(DriverSettingsRecord& record, std::span<const std::uint8_t> inBytes, PrinterName printerName,
                  bool takeCopiesAlways, DWORD mismatchBits, const ProcCapsReader& readProcCaps) {
  const CallerDevmode in(inBytes);
  PrivateDevmode& d = record.devmode;
  MergePublicFields(d.options, in, takeCopiesAlways);

  // Zero bits vouch for a complete record; the size test keeps a caller that
  // passes wrong bits from reading past the bytes.
  if (mismatchBits == 0 && inBytes.size() >= kPrivateDevmodeSize) {
    // The reader is limited to one private device mode; any bytes beyond it are ignored.
    const le::Reader reader(inBytes.first(kPrivateDevmodeSize));
    DriverOptions src;
    layout::Map(reader, src);
    MergeDriverOptions(d.options, src, in.Fields(), readProcCaps);
    MergePrivateSettings(d, reader);
  }

  // This runs after both layers, so the job follows the public merge even when the private part
  // was skipped.
  d.job.copies = d.options.copies;
  d.job.orientation = d.options.orientation;
  FillPublicDevmode(record, printerName);
}

DWORD CallerMismatchBits(std::span<const std::uint8_t> in, PrinterName printerName, int versionCode) {
  DWORD bits = DevmodeMismatchBits(in, printerName);
  // From Windows Vista on, a record made for another printer name can still have its private part
  // merged.
  if (!IsBeforeVista(versionCode)) bits &= ~DevmodeMismatchBit::kDeviceName;
  return bits;
}

void ApplyCallerDevmode(DriverSettingsRecord& record, std::span<const std::uint8_t> in, PrinterName printerName,
                        int versionCode, bool takeCopiesAlways, const ProcCapsReader& readProcCaps) {
  const DWORD bits = CallerMismatchBits(in, printerName, versionCode);
  // Zero bits mean the signature word was found at its place.
  if (bits == 0) record.devmode.signature = le::Load<DWORD>(in, block::kSignature);
  MergeDevmode(record, in, printerName, takeCopiesAlways, bits, readProcCaps);
}

}  // namespace zk::settings
