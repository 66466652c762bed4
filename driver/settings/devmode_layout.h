// The driver's device-mode record and the per-printer settings value, as
// value types: one struct per block, every byte of the record a named field
// (reserved bytes included, so that a record read and written back is
// unchanged). The byte layout lives in devmode_codec.h; these structs are
// never cast over a buffer.
//
//   PrivateDevmode        23,284 bytes: 220-byte DEVMODEW + private blocks
//   PrinterPrivateData       160 bytes: printer data "Private DevMode"
//   DriverSettingsRecord  23,444 bytes: the two together
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/win32/limits.h"
#include "platform/win32/types.h"

namespace zk::settings {

inline constexpr std::size_t kPublicDevmodeSize = 220;
inline constexpr std::size_t kPrivatePartSize = 23064;
inline constexpr std::size_t kPrivateDevmodeSize = 23284;
inline constexpr std::size_t kPrinterPrivateDataSize = 160;
inline constexpr std::size_t kDriverSettingsRecordSize = 23444;
static_assert(kPublicDevmodeSize + kPrivatePartSize == kPrivateDevmodeSize);
static_assert(kPrivateDevmodeSize + kPrinterPrivateDataSize == kDriverSettingsRecordSize);

inline constexpr WORD kDevmodeSpecVersion = 0x0401;
inline constexpr WORD kDriverVersion = 0x0500;
inline constexpr DWORD kDevmodeSignature = 0x28116119;

// Start of each block in the record.
namespace block {
inline constexpr std::size_t kJobSettings = 220;
inline constexpr std::size_t kFrontSide = 244;
inline constexpr std::size_t kBackSide = 4436;
inline constexpr std::size_t kPrintArea = 8628;
inline constexpr std::size_t kColor = 8872;
inline constexpr std::size_t kLut = 8908;
inline constexpr std::size_t kDither = 18260;
inline constexpr std::size_t kOverlay = 18296;
inline constexpr std::size_t kPrinterSettingBytes = 23100;
inline constexpr std::size_t kDriverOptions = 23156;
inline constexpr std::size_t kSignature = 23280;
inline constexpr std::size_t kPrinterPrivateData = 23284;
inline constexpr std::size_t kSideSize = 4192;
}  // namespace block

// Offsets of the DEVMODEW fields (printer form of its unions). The header
// checks and the merge read a caller's device mode through these, since a
// foreign record may be shorter than 220 bytes.
namespace dm {
inline constexpr std::size_t kDeviceName = 0;  // WCHAR[32]
inline constexpr std::size_t kSpecVersion = 64;
inline constexpr std::size_t kDriverVersion = 66;
inline constexpr std::size_t kSize = 68;
inline constexpr std::size_t kDriverExtra = 70;
inline constexpr std::size_t kFields = 72;
inline constexpr std::size_t kOrientation = 76;
inline constexpr std::size_t kPaperSize = 78;
inline constexpr std::size_t kPaperLength = 80;
inline constexpr std::size_t kPaperWidth = 82;
inline constexpr std::size_t kScale = 84;
inline constexpr std::size_t kCopies = 86;
inline constexpr std::size_t kDefaultSource = 88;
inline constexpr std::size_t kPrintQuality = 90;
inline constexpr std::size_t kColor = 92;
inline constexpr std::size_t kDuplex = 94;
inline constexpr std::size_t kYResolution = 96;
inline constexpr std::size_t kTTOption = 98;
inline constexpr std::size_t kCollate = 100;
inline constexpr std::size_t kFormName = 102;  // WCHAR[32]
inline constexpr std::size_t kLogPixels = 166;
inline constexpr std::size_t kBitsPerPel = 168;
inline constexpr std::size_t kPelsWidth = 172;
inline constexpr std::size_t kPelsHeight = 176;
inline constexpr std::size_t kNup = 180;  // shares its place with dmDisplayFlags
inline constexpr std::size_t kDisplayFrequency = 184;
inline constexpr std::size_t kICMMethod = 188;
inline constexpr std::size_t kICMIntent = 192;
inline constexpr std::size_t kMediaType = 196;
inline constexpr std::size_t kDitherType = 200;
inline constexpr std::size_t kReserved1 = 204;
inline constexpr std::size_t kReserved2 = 208;
inline constexpr std::size_t kPanningWidth = 212;
inline constexpr std::size_t kPanningHeight = 216;
inline constexpr std::size_t kHeaderEnd = 72;  // the header words end here
inline constexpr std::size_t kNameChars = 32;
}  // namespace dm

// dmFields bits.
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_NUP = 0x00000040;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_COLOR = 0x00000800;
inline constexpr DWORD DM_DUPLEX = 0x00001000;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr DWORD DM_COLLATE = 0x00008000;
inline constexpr DWORD DM_MEDIATYPE = 0x02000000;

// Public field values the record carries.
inline constexpr SHORT DMCOLOR_COLOR = 2;
inline constexpr SHORT DMDUP_SIMPLEX = 1;
inline constexpr SHORT DMTT_BITMAP = 1;
inline constexpr DWORD DMNUP_SYSTEM = 1;
inline constexpr DWORD DMNUP_ONEUP = 2;
inline constexpr DWORD DMMEDIA_STANDARD = 1;

struct PublicDevmode {
  std::array<WCHAR, 32> dmDeviceName{};
  WORD dmSpecVersion = 0;
  WORD dmDriverVersion = 0;
  WORD dmSize = 0;
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  SHORT dmOrientation = 0;
  SHORT dmPaperSize = 0;
  SHORT dmPaperLength = 0;
  SHORT dmPaperWidth = 0;
  SHORT dmScale = 0;
  SHORT dmCopies = 0;
  SHORT dmDefaultSource = 0;
  SHORT dmPrintQuality = 0;
  SHORT dmColor = 0;
  SHORT dmDuplex = 0;
  SHORT dmYResolution = 0;
  SHORT dmTTOption = 0;
  SHORT dmCollate = 0;
  std::array<WCHAR, 32> dmFormName{};
  WORD dmLogPixels = 0;
  DWORD dmBitsPerPel = 0;
  DWORD dmPelsWidth = 0;
  DWORD dmPelsHeight = 0;
  DWORD dmNup = 0;
  DWORD dmDisplayFrequency = 0;
  DWORD dmICMMethod = 0;
  DWORD dmICMIntent = 0;
  DWORD dmMediaType = 0;
  DWORD dmDitherType = 0;
  DWORD dmReserved1 = 0;
  DWORD dmReserved2 = 0;
  DWORD dmPanningWidth = 0;
  DWORD dmPanningHeight = 0;
  friend constexpr bool operator==(const PublicDevmode&, const PublicDevmode&) = default;
};

// JobSettings::sideMode: which sides print.
inline constexpr BYTE kSidesNone = 0;
inline constexpr BYTE kSidesFront = 16;
inline constexpr BYTE kSidesBoth = 32;
// JobSettings::cardFlags: the low four bits are the card handling an
// application sets (the Setup page's), the high four the Print page's.
inline constexpr BYTE kCardReverseBeforeEject = 0x01;
inline constexpr BYTE kCardTurnOverAfterLoad = 0x02;
inline constexpr BYTE kCardHandlingBits = 0x0F;
inline constexpr BYTE kCardBackSideFirst = 0x10;

struct JobSettings {
  DWORD copies = 0;
  DWORD orientation = 0;
  DWORD cardId = 0;
  DWORD reserved232 = 0;  // not interpreted, but merged with the private settings
  BYTE sideMode = 0;
  BYTE cardFlags = 0;
  BYTE magneticOption = 0;
  BYTE icOption = 0;
  BYTE jobHeaderByte = 0;
  BYTE fixedPageSize = 0;
  BYTE jobFailed = 0;
  BYTE areaRectLimit = 0;
  friend constexpr bool operator==(const JobSettings&, const JobSettings&) = default;
};

// SideSettings::printMode: the panels a side prints.
inline constexpr BYTE kPrintModeColour = 1;
inline constexpr BYTE kPrintModeBlack = 2;
inline constexpr BYTE kPrintModeColourBlack = 3;
inline constexpr BYTE kPrintModeColourOverlay = 17;
inline constexpr BYTE kPrintModeBlackOverlay = 18;
inline constexpr BYTE kPrintModeColourBlackOverlay = 19;

// Whether a side in this mode carries an overlay panel.
constexpr bool PrintModeHasOverlay(BYTE printMode) {
  return printMode == kPrintModeColourOverlay || printMode == kPrintModeBlackOverlay ||
         printMode == kPrintModeColourBlackOverlay;
}

struct SideSettings {
  BYTE printMode = 0;
  BYTE resinKUse = 0;
  std::array<BYTE, 2> reserved2{};
  DWORD rotate180 = 0;
  DWORD securityErase = 0;
  DWORD securityEraseValue = 0;
  BYTE uvMode = 0;
  std::array<BYTE, 3> reserved17{};
  DWORD uvTextColor = 0;
  std::array<BYTE, 4160> reserved24{};
  BYTE macAddressPosition = 0;
  std::array<BYTE, 3> reserved4185{};
  DWORD noPrintColor = 0;
  friend constexpr bool operator==(const SideSettings&, const SideSettings&) = default;
};

inline constexpr std::size_t kPrintAreaRects = 8;

struct PrintAreaRect {
  DWORD rectValid = 0;
  LONG x = 0;
  LONG y = 0;
  LONG width = 0;
  LONG height = 0;
  LONG rectInk = 0;
  LONG rectSide = 0;
  friend constexpr bool operator==(const PrintAreaRect&, const PrintAreaRect&) = default;
};

struct PrintAreaSettings {
  DWORD areaEnabled = 0;
  std::array<PrintAreaRect, kPrintAreaRects> rects{};
  DWORD levelA0 = 0;
  std::array<DWORD, 3> levelA1{};
  friend constexpr bool operator==(const PrintAreaSettings&, const PrintAreaSettings&) = default;
};

struct ColorSettings {
  DWORD colorEnabled = 0;
  LONG brightness = 0;
  LONG contrast = 0;
  std::array<LONG, 3> gamma{};
  std::array<LONG, 3> hue{};
  friend constexpr bool operator==(const ColorSettings&, const ColorSettings&) = default;
};

inline constexpr std::size_t kLutEntries = 16;
inline constexpr std::size_t kLutNameChars = 32;
inline constexpr std::size_t kPathChars = 260;
static_assert(kPathChars == kMaxPathChars);

struct LutSettings {
  DWORD lutEnabled = 0;
  LONG lutIndex = 0;
  std::array<std::array<WCHAR, kLutNameChars>, kLutEntries> lutNames{};
  std::array<std::array<WCHAR, kPathChars>, kLutEntries> lutPaths{};
  friend constexpr bool operator==(const LutSettings&, const LutSettings&) = default;
};

// The selected look-up-table entry. The index comes from a record that may be
// foreign or stored by an older build: outside 0..15 it selects no table.
constexpr std::optional<std::size_t> SelectedLutEntry(const LutSettings& lut) {
  if (lut.lutIndex < 0 || lut.lutIndex >= static_cast<LONG>(kLutEntries)) return std::nullopt;
  return static_cast<std::size_t>(lut.lutIndex);
}

struct DitherSettings {
  DWORD ditherMode = 0;
  DWORD reserved18264 = 0;
  DWORD reserved18268 = 0;
  std::array<DWORD, 3> ditherAdjust{};
  std::array<DWORD, 3> reserved18284{};
  friend constexpr bool operator==(const DitherSettings&, const DitherSettings&) = default;
};

inline constexpr std::size_t kOverlayEntries = 8;
inline constexpr std::size_t kOverlayNameChars = 32;

struct OverlayFileEntry {
  DWORD overlayUsed = 0;
  std::array<WCHAR, kOverlayNameChars> overlayName{};
  std::array<WCHAR, kPathChars> overlayFile{};
  LONG overlayX = 0;
  LONG overlayY = 0;
  LONG overlaySide = 0;
  friend constexpr bool operator==(const OverlayFileEntry&, const OverlayFileEntry&) = default;
};

struct OverlaySettings {
  DWORD uvFilmPanels = 0;
  std::array<OverlayFileEntry, kOverlayEntries> entries{};
  friend constexpr bool operator==(const OverlaySettings&, const OverlaySettings&) = default;
};

// One-byte printer settings sent with the job; 255 = the printer keeps its
// own value. Reserved bytes are named by their record offset.
struct PrinterSettingBytes {
  DWORD failedOverlayIndex = 0;
  DWORD printerSettingsEnabled = 0;
  BYTE reserved23108 = 0;
  BYTE kLevel = 0;
  BYTE sp1Level = 0;
  BYTE sp2Level = 0;
  BYTE reserved23112 = 0;
  BYTE kFine = 0;
  BYTE reserved23114 = 0;
  BYTE coolTime = 0;
  BYTE mgPrint = 0;
  BYTE reserved23117 = 0;
  BYTE rtTemp = 0;
  BYTE rtSpeedA = 0;
  BYTE rtSpeedB = 0;
  BYTE cdTemp = 0;
  BYTE cdSpeed = 0;
  std::array<BYTE, 3> reserved23123{};
  std::array<BYTE, 2> reserved23126{};
  DWORD reserved23128 = 0;
  BYTE reserved23132 = 0;
  BYTE coercivity = 0;
  BYTE reserved23134 = 0;
  BYTE reserved23135 = 0;
  BYTE reserved23136 = 0;
  BYTE inlineType = 0;
  std::array<BYTE, 2> reserved23138{};
  DWORD reserved23140 = 0;
  BYTE laminateMode = 0;
  BYTE posiA = 0;
  BYTE posiB = 0;
  BYTE tempA = 0;
  BYTE tempB = 0;
  BYTE speedA = 0;
  BYTE speedB = 0;
  BYTE fanA = 0;
  BYTE fanB = 0;
  BYTE timeA = 0;
  BYTE timeB = 0;
  BYTE reserved23155 = 0;
  friend constexpr bool operator==(const PrinterSettingBytes&, const PrinterSettingBytes&) = default;
};

// The fields of GDI's COLORADJUSTMENT, 24 bytes.
struct ColorAdjustmentFields {
  WORD caSize = 0;
  WORD caFlags = 0;
  WORD caIlluminantIndex = 0;
  WORD caRedGamma = 0;
  WORD caGreenGamma = 0;
  WORD caBlueGamma = 0;
  WORD caReferenceBlack = 0;
  WORD caReferenceWhite = 0;
  SHORT caContrast = 0;
  SHORT caBrightness = 0;
  SHORT caColorfulness = 0;
  SHORT caRedGreenTint = 0;
  friend constexpr bool operator==(const ColorAdjustmentFields&, const ColorAdjustmentFields&) = default;
};
inline constexpr WORD kColorAdjustmentSize = 24;

// Master copy of everything the public part shows.
struct DriverOptions {
  DWORD paperId = 0;
  DWORD mediaTypeId = 0;
  DWORD sourceId = 0;
  DWORD orientation = 0;
  DWORD copies = 0;
  DWORD nupValue = 0;
  std::array<DWORD, 3> pageOrder{};
  DWORD collate = 0;
  DWORD customWidth = 0;
  DWORD customLength = 0;
  DWORD colorMode = 0;
  DWORD resolutionIndex = 0;
  DWORD halftoneIndex = 0;
  DWORD secondHalftoneIndex = 0;
  ColorAdjustmentFields colorAdjustment{};
  DWORD landscapeDirection = 0;
  // Meaning belongs to the graphics driver; the merge knows only their ranges.
  DWORD optionWord1 = 0;
  DWORD optionWord2 = 0;
  DWORD optionWord3 = 0;
  DWORD optionWord4 = 0;
  DWORD optionWord5 = 0;
  DWORD optionWord6 = 0;
  DWORD optionWord7 = 0;
  DWORD optionWord8 = 0;
  friend constexpr bool operator==(const DriverOptions&, const DriverOptions&) = default;
};

struct PrivateDevmode {
  PublicDevmode pub{};
  JobSettings job{};
  SideSettings front{};
  SideSettings back{};
  PrintAreaSettings area{};
  ColorSettings color{};
  LutSettings lut{};
  DitherSettings dither{};
  OverlaySettings overlay{};
  PrinterSettingBytes printerSettings{};
  DriverOptions options{};
  DWORD signature = 0;
  friend constexpr bool operator==(const PrivateDevmode&, const PrivateDevmode&) = default;
};

// Device halftone information: the fields of GDI's DEVHTINFO with its COLORINFO.
struct ChromaFields {
  LONG x = 0;
  LONG y = 0;
  LONG Y = 0;
  friend constexpr bool operator==(const ChromaFields&, const ChromaFields&) = default;
};

struct ColorInfoFields {
  ChromaFields Red{};
  ChromaFields Green{};
  ChromaFields Blue{};
  ChromaFields Cyan{};
  ChromaFields Magenta{};
  ChromaFields Yellow{};
  ChromaFields AlignmentWhite{};
  LONG RedGamma = 0;
  LONG GreenGamma = 0;
  LONG BlueGamma = 0;
  LONG MagentaInCyanDye = 0;
  LONG YellowInCyanDye = 0;
  LONG CyanInMagentaDye = 0;
  LONG YellowInMagentaDye = 0;
  LONG CyanInYellowDye = 0;
  LONG MagentaInYellowDye = 0;
  friend constexpr bool operator==(const ColorInfoFields&, const ColorInfoFields&) = default;
};

struct HalftoneInfoFields {
  DWORD HTFlags = 0;
  DWORD HTPatternSize = 0;
  DWORD DevPelsDPI = 0;
  ColorInfoFields ColorInfo{};
  friend constexpr bool operator==(const HalftoneInfoFields&, const HalftoneInfoFields&) = default;
};

// Indices into the feature-selector tables of the model (see model_tables.h).
struct FeatureSelectors {
  DWORD nup = 0;
  DWORD pageOrder = 0;
  DWORD collate = 0;
  DWORD copies = 0;
  friend constexpr bool operator==(const FeatureSelectors&, const FeatureSelectors&) = default;
};

struct PrinterPrivateData {
  HalftoneInfoFields devHtInfo{};
  DWORD reserved132 = 0;
  FeatureSelectors featureSelectors{};
  DWORD tray2PaperRow = 0;  // paper-table row of the card in tray 2
  DWORD tray1PaperRow = 0;  // and in tray 1
  friend constexpr bool operator==(const PrinterPrivateData&, const PrinterPrivateData&) = default;
};

struct DriverSettingsRecord {
  PrivateDevmode devmode{};
  PrinterPrivateData privateData{};
  friend constexpr bool operator==(const DriverSettingsRecord&, const DriverSettingsRecord&) = default;
};

// Mismatch bits of a caller's device mode; 0 = this driver's record for this printer.
struct DevmodeMismatchBit {
  static constexpr DWORD kSpecVersion = 0x01;
  static constexpr DWORD kDriverVersion = 0x02;
  static constexpr DWORD kSize = 0x04;
  static constexpr DWORD kDriverExtra = 0x08;
  static constexpr DWORD kSignature = 0x10;
  static constexpr DWORD kDeviceName = 0x20;
};

}  // namespace zk::settings
