// Where each field of the settings records lives: one Map per block, run by
// the reader, the writer and the tiling check of le_fields.h. Offsets of the
// blocks at a fixed place are absolute record offsets; the side blocks,
// print-area rectangles, overlay entries and the 160-byte value are mapped
// relative to their own start.
#pragma once

#include <concepts>
#include <type_traits>

#include "driver/settings/devmode_layout.h"
#include "driver/settings/le_fields.h"

namespace zk::settings::layout {

// Matches U or const U. One Map template therefore serves decode, which writes into a mutable
// struct, and encode, which reads a const one.
template <class T, class U>
concept Block = std::same_as<std::remove_const_t<T>, U>;

// The public part starts the record, so the dm offsets are both relative and absolute here.
template <class Io, Block<PublicDevmode> T>
constexpr void Map(Io io, T& p) {
  io(dm::kDeviceName, p.dmDeviceName);
  io(dm::kSpecVersion, p.dmSpecVersion);
  io(dm::kDriverVersion, p.dmDriverVersion);
  io(dm::kSize, p.dmSize);
  io(dm::kDriverExtra, p.dmDriverExtra);
  io(dm::kFields, p.dmFields);
  io(dm::kOrientation, p.dmOrientation);
  io(dm::kPaperSize, p.dmPaperSize);
  io(dm::kPaperLength, p.dmPaperLength);
  io(dm::kPaperWidth, p.dmPaperWidth);
  io(dm::kScale, p.dmScale);
  io(dm::kCopies, p.dmCopies);
  io(dm::kDefaultSource, p.dmDefaultSource);
  io(dm::kPrintQuality, p.dmPrintQuality);
  io(dm::kColor, p.dmColor);
  io(dm::kDuplex, p.dmDuplex);
  io(dm::kYResolution, p.dmYResolution);
  io(dm::kTTOption, p.dmTTOption);
  io(dm::kCollate, p.dmCollate);
  io(dm::kFormName, p.dmFormName);
  io(dm::kLogPixels, p.dmLogPixels);
  io(dm::kBitsPerPel, p.dmBitsPerPel);
  io(dm::kPelsWidth, p.dmPelsWidth);
  io(dm::kPelsHeight, p.dmPelsHeight);
  io(dm::kNup, p.dmNup);
  io(dm::kDisplayFrequency, p.dmDisplayFrequency);
  io(dm::kICMMethod, p.dmICMMethod);
  io(dm::kICMIntent, p.dmICMIntent);
  io(dm::kMediaType, p.dmMediaType);
  io(dm::kDitherType, p.dmDitherType);
  io(dm::kReserved1, p.dmReserved1);
  io(dm::kReserved2, p.dmReserved2);
  io(dm::kPanningWidth, p.dmPanningWidth);
  io(dm::kPanningHeight, p.dmPanningHeight);
}

// The job-settings offsets are absolute record offsets, 220 to 243. This map must be called with
// an io whose base is the record start.
template <class Io, Block<JobSettings> T>
constexpr void Map(Io io, T& j) {
  io(220, j.copies);
  io(224, j.orientation);
  io(228, j.cardId);
  io(232, j.reserved232);
  io(236, j.sideMode);
  io(237, j.cardFlags);
  io(238, j.magneticOption);
  io(239, j.icOption);
  io(240, j.jobHeaderByte);
  io(241, j.fixedPageSize);
  io(242, j.jobFailed);
  io(243, j.areaRectLimit);
}

// Offsets are relative to the side's start. A caller must pass io.At of the front or back side's
// start, or the fields land in the public part.
template <class Io, Block<SideSettings> T>
constexpr void Map(Io io, T& s) {
  io(0, s.printMode);
  io(1, s.resinKUse);
  io(2, s.reserved2);
  io(4, s.rotate180);
  io(8, s.securityErase);
  io(12, s.securityEraseValue);
  io(16, s.uvMode);
  io(17, s.reserved17);
  io(20, s.uvTextColor);
  // This 4160-byte reserved run keeps macAddressPosition at 4184, so the block ends at 4192.
  io(24, s.reserved24);
  io(4184, s.macAddressPosition);
  io(4185, s.reserved4185);
  io(4188, s.noPrintColor);
}

template <class Io, Block<PrintAreaRect> T>
constexpr void Map(Io io, T& r) {
  io(0, r.rectValid);
  io(4, r.x);
  io(8, r.y);
  io(12, r.width);
  io(16, r.height);
  io(20, r.rectInk);
  io(24, r.rectSide);
}
inline constexpr std::size_t kPrintAreaRectSize = 28;

template <class Io, Block<PrintAreaSettings> T>
constexpr void Map(Io io, T& a) {
  io(8628, a.areaEnabled);
  // Rectangle i is mapped at 8632 + 28 i. For example, rectangle 7 is at 8828 and ends at 8856,
  // where levelA0 starts.
  for (std::size_t i = 0; i < kPrintAreaRects; ++i) Map(io.At(8632 + kPrintAreaRectSize * i), a.rects[i]);
  io(8856, a.levelA0);
  io(8860, a.levelA1);
}

template <class Io, Block<ColorSettings> T>
constexpr void Map(Io io, T& c) {
  io(8872, c.colorEnabled);
  io(8876, c.brightness);
  io(8880, c.contrast);
  io(8884, c.gamma);
  io(8896, c.hue);
}

template <class Io, Block<LutSettings> T>
constexpr void Map(Io io, T& l) {
  // The name and path tables are mapped as whole nested arrays, each in one call.
  io(8908, l.lutEnabled);
  io(8912, l.lutIndex);
  io(8916, l.lutNames);  // entry j at 8916 + 64 j
  io(9940, l.lutPaths);  // entry j at 9940 + 520 j
}

template <class Io, Block<DitherSettings> T>
constexpr void Map(Io io, T& d) {
  io(18260, d.ditherMode);
  io(18264, d.reserved18264);
  io(18268, d.reserved18268);
  io(18272, d.ditherAdjust);
  io(18284, d.reserved18284);
}

template <class Io, Block<OverlayFileEntry> T>
constexpr void Map(Io io, T& e) {
  io(0, e.overlayUsed);
  io(4, e.overlayName);
  io(68, e.overlayFile);
  io(588, e.overlayX);
  io(592, e.overlayY);
  io(596, e.overlaySide);
}
inline constexpr std::size_t kOverlayFileEntrySize = 600;

template <class Io, Block<OverlaySettings> T>
constexpr void Map(Io io, T& o) {
  io(18296, o.uvFilmPanels);
  // Entry i is mapped at 18300 + 600 i. For example, entry 7 is at 22500 and ends at 23100, the
  // start of the printer setting bytes.
  for (std::size_t i = 0; i < kOverlayEntries; ++i) Map(io.At(18300 + kOverlayFileEntrySize * i), o.entries[i]);
}

template <class Io, Block<PrinterSettingBytes> T>
constexpr void Map(Io io, T& b) {
  // Single bytes and reserved runs alternate. A reserved field's name is its offset, so that name
  // must change with the offset.
  io(23100, b.failedOverlayIndex);
  io(23104, b.printerSettingsEnabled);
  io(23108, b.reserved23108);
  io(23109, b.kLevel);
  io(23110, b.sp1Level);
  io(23111, b.sp2Level);
  io(23112, b.reserved23112);
  io(23113, b.kFine);
  io(23114, b.reserved23114);
  io(23115, b.coolTime);
  io(23116, b.mgPrint);
  io(23117, b.reserved23117);
  io(23118, b.rtTemp);
  io(23119, b.rtSpeedA);
  io(23120, b.rtSpeedB);
  io(23121, b.cdTemp);
  io(23122, b.cdSpeed);
  io(23123, b.reserved23123);
  io(23126, b.reserved23126);
  io(23128, b.reserved23128);
  io(23132, b.reserved23132);
  io(23133, b.coercivity);
  io(23134, b.reserved23134);
  io(23135, b.reserved23135);
  io(23136, b.reserved23136);
  io(23137, b.inlineType);
  io(23138, b.reserved23138);
  io(23140, b.reserved23140);
  io(23144, b.laminateMode);
  io(23145, b.posiA);
  io(23146, b.posiB);
  io(23147, b.tempA);
  io(23148, b.tempB);
  io(23149, b.speedA);
  io(23150, b.speedB);
  io(23151, b.fanA);
  io(23152, b.fanB);
  io(23153, b.timeA);
  io(23154, b.timeB);
  io(23155, b.reserved23155);
}

template <class Io, Block<ColorAdjustmentFields> T>
constexpr void Map(Io io, T& c) {
  io(0, c.caSize);
  io(2, c.caFlags);
  io(4, c.caIlluminantIndex);
  io(6, c.caRedGamma);
  io(8, c.caGreenGamma);
  io(10, c.caBlueGamma);
  io(12, c.caReferenceBlack);
  io(14, c.caReferenceWhite);
  io(16, c.caContrast);
  io(18, c.caBrightness);
  io(20, c.caColorfulness);
  io(22, c.caRedGreenTint);
}

template <class Io, Block<DriverOptions> T>
constexpr void Map(Io io, T& o) {
  io(23156, o.paperId);
  io(23160, o.mediaTypeId);
  io(23164, o.sourceId);
  io(23168, o.orientation);
  io(23172, o.copies);
  io(23176, o.nupValue);
  io(23180, o.pageOrder);
  io(23192, o.collate);
  io(23196, o.customWidth);
  io(23200, o.customLength);
  io(23204, o.colorMode);
  io(23208, o.resolutionIndex);
  io(23212, o.halftoneIndex);
  io(23216, o.secondHalftoneIndex);
  // The colour adjustment map is relative. Its 24 bytes fill 23220 to 23244.
  Map(io.At(23220), o.colorAdjustment);
  io(23244, o.landscapeDirection);
  io(23248, o.optionWord1);
  io(23252, o.optionWord2);
  io(23256, o.optionWord3);
  io(23260, o.optionWord4);
  io(23264, o.optionWord5);
  io(23268, o.optionWord6);
  io(23272, o.optionWord7);
  io(23276, o.optionWord8);
}

template <class Io, Block<PrivateDevmode> T>
constexpr void Map(Io io, T& d) {
  // Every block whose map uses absolute offsets gets the unshifted io. Only the two sides are
  // shifted, because they share one relative map.
  Map(io, d.pub);
  Map(io, d.job);
  Map(io.At(block::kFrontSide), d.front);
  Map(io.At(block::kBackSide), d.back);
  Map(io, d.area);
  Map(io, d.color);
  Map(io, d.lut);
  Map(io, d.dither);
  Map(io, d.overlay);
  Map(io, d.printerSettings);
  Map(io, d.options);
  // The signature fills the record's last four bytes, 23280 to 23284.
  io(block::kSignature, d.signature);
}

template <class Io, Block<ChromaFields> T>
constexpr void Map(Io io, T& c) {
  io(0, c.x);
  io(4, c.y);
  io(8, c.Y);
}

// Seven 12-byte chroma triples fill 0 to 84, then nine LONGs fill 84 to 120.
template <class Io, Block<ColorInfoFields> T>
constexpr void Map(Io io, T& c) {
  Map(io.At(0), c.Red);
  Map(io.At(12), c.Green);
  Map(io.At(24), c.Blue);
  Map(io.At(36), c.Cyan);
  Map(io.At(48), c.Magenta);
  Map(io.At(60), c.Yellow);
  Map(io.At(72), c.AlignmentWhite);
  io(84, c.RedGamma);
  io(88, c.GreenGamma);
  io(92, c.BlueGamma);
  io(96, c.MagentaInCyanDye);
  io(100, c.YellowInCyanDye);
  io(104, c.CyanInMagentaDye);
  io(108, c.YellowInMagentaDye);
  io(112, c.CyanInYellowDye);
  io(116, c.MagentaInYellowDye);
}

template <class Io, Block<HalftoneInfoFields> T>
constexpr void Map(Io io, T& h) {
  io(0, h.HTFlags);
  io(4, h.HTPatternSize);
  io(8, h.DevPelsDPI);
  // Colour info follows the three header words, so it starts at 12 within the halftone block.
  Map(io.At(12), h.ColorInfo);
}

template <class Io, Block<PrinterPrivateData> T>
constexpr void Map(Io io, T& v) {
  // The offsets below are relative to the value's start. The same map serves the value decoded
  // alone at 0 and the value at 23284 inside the full record.
  Map(io.At(0), v.devHtInfo);
  io(132, v.reserved132);
  // The four selectors are mapped field by field at 136 to 152 rather than through their own Map.
  io(136, v.featureSelectors.nup);
  io(140, v.featureSelectors.pageOrder);
  io(144, v.featureSelectors.collate);
  io(148, v.featureSelectors.copies);
  io(152, v.tray2PaperRow);
  io(156, v.tray1PaperRow);
}

template <class Io, Block<DriverSettingsRecord> T>
constexpr void Map(Io io, T& r) {
  Map(io, r.devmode);
  // The device mode keeps the io at the record start, because its blocks use absolute offsets. The
  // value follows it at 23284.
  Map(io.At(block::kPrinterPrivateData), r.privateData);
}

// True when the map of T covers [begin, end) field after field.
template <class T>
constexpr bool Tiles(std::size_t begin, std::size_t end, std::size_t base = 0) {
  // A default object is built only so Map has fields to visit; only their offsets and sizes reach
  // the check.
  T value{};
  // The walk starts expecting a field at begin, with nothing failed yet.
  le::Tiling state{begin, true};
  Map(le::TilingCheck(&state, base), value);
  // Both conditions are needed. A map that stays in order but stops before end is rejected by the
  // second test.
  return state.ok && state.next == end;
}

}  // namespace zk::settings::layout
