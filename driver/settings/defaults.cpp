/*
 * Builds a printer's default settings record section by section, then derives the public
 * device-mode part from the private options and feature selectors. FillPublicDevmode resets the
 * whole public part before filling it, so its fields come from DriverOptions and the selectors,
 * not from earlier public values. GetBuildOption answers from a fixed table.
 */
#include "driver/settings/defaults.h"

#include "platform/text/fixed_field.h"
#include "driver/settings/model_tables.h"

namespace zk::settings {

namespace {

inline constexpr DWORD kLandscape = 2;
inline constexpr BYTE kKeepPrinterValue = 255;  // a printer-setting byte the printer keeps its own value for

JobSettings DefaultJobSettings() {
  JobSettings j;
  j.copies = 1;
  j.orientation = kLandscape;
  j.cardId = kStandardCardId;
  j.sideMode = 16;  // print the front side
  j.fixedPageSize = 1;
  j.areaRectLimit = 8;
  return j;
}

SideSettings DefaultSideSettings() {
  SideSettings s;
  s.printMode = 3;   // YMCK
  s.resinKUse = 17;  // extraction of text, with YMC ink
  s.uvMode = 16;
  s.uvTextColor = 0x00010101;
  s.macAddressPosition = 1;  // upper right
  return s;
}

PrintAreaSettings DefaultPrintAreaSettings() {
  PrintAreaSettings a;
  for (PrintAreaRect& r : a.rects) {
    // Every rect starts with rectInk and rectSide at -1, which matches neither rectInk value (1 or
    // 2).
    r.rectInk = -1;
    r.rectSide = -1;
  }
  a.levelA0 = 80;
  a.levelA1 = {225, 160, 160};
  return a;
}

ColorSettings DefaultColorSettings() {
  ColorSettings c;
  c.gamma = {10, 10, 10};
  return c;
}

DitherSettings DefaultDitherSettings() {
  DitherSettings d;
  d.ditherMode = 1;
  d.ditherAdjust = {20, 20, 20};
  return d;
}

PrinterSettingBytes DefaultPrinterSettingBytes() {
  PrinterSettingBytes b;
  // Every printer-setting byte gets 255 except reserved23135 and inlineType, which get 1.
  b.reserved23108 = kKeepPrinterValue;
  b.kLevel = kKeepPrinterValue;
  b.sp1Level = kKeepPrinterValue;
  b.sp2Level = kKeepPrinterValue;
  b.reserved23112 = kKeepPrinterValue;
  b.kFine = kKeepPrinterValue;
  b.reserved23114 = kKeepPrinterValue;
  b.coolTime = kKeepPrinterValue;
  b.mgPrint = kKeepPrinterValue;
  b.reserved23117 = kKeepPrinterValue;
  b.rtTemp = kKeepPrinterValue;
  b.rtSpeedA = kKeepPrinterValue;
  b.rtSpeedB = kKeepPrinterValue;
  b.cdTemp = kKeepPrinterValue;
  b.cdSpeed = kKeepPrinterValue;
  b.reserved23123 = {kKeepPrinterValue, kKeepPrinterValue, kKeepPrinterValue};
  b.reserved23132 = kKeepPrinterValue;
  b.coercivity = kKeepPrinterValue;
  b.reserved23135 = 1;
  b.inlineType = 1;  // Default
  b.laminateMode = kKeepPrinterValue;
  b.posiA = kKeepPrinterValue;
  b.posiB = kKeepPrinterValue;
  b.tempA = kKeepPrinterValue;
  b.tempB = kKeepPrinterValue;
  b.speedA = kKeepPrinterValue;
  b.speedB = kKeepPrinterValue;
  b.fanA = kKeepPrinterValue;
  b.fanB = kKeepPrinterValue;
  b.timeA = kKeepPrinterValue;
  b.timeB = kKeepPrinterValue;
  return b;
}

DriverOptions DefaultDriverOptions() {
  // The custom width and length start as the extent of the user paper's row.
  const PaperEntry& userPaper = Model().papers[static_cast<std::size_t>(FindPaperIndex(kUserPaperId))];
  DriverOptions o;
  o.paperId = kUserPaperId;
  o.mediaTypeId = kPvcMediaTypeId;
  o.sourceId = kCardTrayBinId;
  o.orientation = kLandscape;
  o.copies = 1;
  o.customWidth = userPaper.width;
  o.customLength = userPaper.length;
  o.colorMode = 3;
  o.resolutionIndex = 0;
  o.halftoneIndex = kDefaultHalftoneIndex;
  o.secondHalftoneIndex = kDefaultHalftoneIndex;
  o.colorAdjustment = Model().defaultColorAdjustment;
  o.optionWord1 = 1;
  o.optionWord3 = 1;
  o.optionWord4 = 1;
  return o;
}

PrinterPrivateData DefaultPrinterPrivateData() {
  // Both trays start on the same user paper row.
  const auto userPaperRow = static_cast<DWORD>(FindPaperIndex(kUserPaperId));
  PrinterPrivateData v;
  v.devHtInfo = Model().defaultHalftoneInfo;
  v.featureSelectors = {kDefaultFeatureSelector, kDefaultFeatureSelector, kDefaultFeatureSelector,
                        kDefaultFeatureSelector};
  v.tray2PaperRow = userPaperRow;
  v.tray1PaperRow = userPaperRow;
  return v;
}

// The paper row an outside paper id names; an unknown id uses the default row.
std::size_t PaperRowOf(DWORD paperId) {
  // A negative FindPaperIndex result means the id was not found.
  const int row = FindPaperIndex(paperId);
  return row < 0 ? kDefaultRow : static_cast<std::size_t>(row);
}

}  // namespace

// The same constant that FillPublicDevmode stores in dmDriverVersion.
DWORD GetDriverVersion() { return kDriverVersion; }

// The private sections and privateData are filled before FillPublicDevmode, because it reads
// options and featureSelectors from them.
void BuildDefaultSettings(DriverSettingsRecord& record, PrinterName printerName) {
  PrivateDevmode& d = record.devmode;
  d.pub = PublicDevmode{};
  d.job = DefaultJobSettings();
  d.front = DefaultSideSettings();
  d.back = DefaultSideSettings();
  d.area = DefaultPrintAreaSettings();
  d.color = DefaultColorSettings();
  d.lut = LutSettings{};
  // LutSettings is value-initialised first, and only lutIndex differs from zero.
  d.lut.lutIndex = -1;
  d.dither = DefaultDitherSettings();
  d.overlay = OverlaySettings{};
  d.overlay.uvFilmPanels = 1;  // Auto
  d.printerSettings = DefaultPrinterSettingBytes();
  d.options = DefaultDriverOptions();
  d.signature = 0;
  record.privateData = DefaultPrinterPrivateData();
  FillPublicDevmode(record, printerName);
}

void FillPublicDevmode(DriverSettingsRecord& record, PrinterName printerName) {
  PublicDevmode& p = record.devmode.pub;
  const DriverOptions& o = record.devmode.options;
  const FeatureSelectors& selectors = record.privateData.featureSelectors;

  // Clearing first leaves every field not set below at zero; for example, with no printer name,
  // dmDeviceName stays empty.
  p = PublicDevmode{};
  if (printerName) text::CopyToField(p.dmDeviceName, DeviceNameForRecord(*printerName));
  p.dmSpecVersion = kDevmodeSpecVersion;
  p.dmDriverVersion = kDriverVersion;
  p.dmSize = static_cast<WORD>(kPublicDevmodeSize);
  p.dmDriverExtra = static_cast<WORD>(kPrivatePartSize);
  p.dmFields = kPublicFields;

  // An unknown paperId is still reported in dmPaperSize, while the extent and form name come from
  // the default row.
  const std::size_t paperRow = PaperRowOf(o.paperId);
  const Extent extent = GetPaperExtent(record, paperRow);
  p.dmOrientation = static_cast<SHORT>(o.orientation);
  p.dmPaperSize = static_cast<SHORT>(o.paperId);
  p.dmPaperLength = static_cast<SHORT>(extent.length);
  p.dmPaperWidth = static_cast<SHORT>(extent.width);
  p.dmScale = kPublicScale;
  p.dmCopies = static_cast<SHORT>(o.copies);
  p.dmDefaultSource = static_cast<SHORT>(o.sourceId);
  // dmPrintQuality holds the horizontal resolution, and dmYResolution holds the vertical one.
  p.dmPrintQuality = static_cast<SHORT>(GetResolutionX(o.resolutionIndex));
  p.dmYResolution = static_cast<SHORT>(GetResolutionY(o.resolutionIndex));
  p.dmColor = DMCOLOR_COLOR;
  p.dmDuplex = DMDUP_SIMPLEX;
  p.dmTTOption = DMTT_BITMAP;
  p.dmMediaType = DMMEDIA_STANDARD;

  // DM_NUP is added to dmFields only when the N-up feature is offered; otherwise dmNup is
  // DMNUP_ONEUP without the bit.
  if (FeatureValue(Feature::kNup, selectors.nup) != kFeatureNotOffered) {
    p.dmFields |= DM_NUP;
    p.dmNup = DMNUP_SYSTEM;
  } else {
    p.dmNup = DMNUP_ONEUP;
  }
  // When collate is not offered, the bit is cleared and dmCollate is 0; otherwise the option's
  // value is copied.
  if (FeatureValue(Feature::kCollate, selectors.collate) == kFeatureNotOffered) {
    p.dmFields &= ~DM_COLLATE;
    p.dmCollate = 0;
  } else {
    p.dmFields |= DM_COLLATE;
    p.dmCollate = static_cast<SHORT>(o.collate);
  }

  // A zeroed buffer, so a name shorter than the entry ends at a 0.
  std::array<char16_t, kPaperNameChars> paperName{};
  GetPaperName(paperRow, paperName);
  text::CopyToField(p.dmFormName, text::FieldText(paperName));
}

// For example, option 3 gives 1, and option 0 or 5 gives -1.
LONG GetBuildOption(int option) {
  switch (option) {
    case 2:
    case 3:
    case 4:
      return 1;
    default:
      return -1;  // option 1 too: the value is stored in one piece
  }
}

}  // namespace zk::settings
