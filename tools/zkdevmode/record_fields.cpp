/*
 * Flattens a DriverSettingsRecord into an ordered list of name and value strings. NamedFields
 * creates one Fields collector and passes it through one helper per settings group in a fixed
 * order, so the list follows those calls: the public devmode, job, front and back sides, areas,
 * colour, LUT, dither, overlay, printer bytes, options, signature, and last the private data.
 * Fields renders each value as decimal, eight-digit hex, quoted text or a space-joined list. Take
 * then hands the collected pairs back. Group helpers prefix names with their group and leave out
 * unused area rects, empty LUT slots and unused overlay entries.
 */
#include "tools/zkdevmode/record_fields.h"

#include <cstdio>
#include <span>

#include "platform/text/fixed_field.h"
#include "platform/text/utf.h"

namespace zk::tools {

namespace {

using namespace zk::settings;

// Collects pairs in the order its methods are called; names are not checked for duplicates. Take
// moves the vector out, so it is meant to be called once, after the last field.
class Fields {
 public:
  template <class T>
  void Number(const std::string& name, T value) {
    // Signed types widen to long long and unsigned ones to unsigned long long, so every integer
    // width keeps its sign: a short of -1 prints "-1", a BYTE of 255 prints "255", and a bool
    // prints "0" or "1".
    if constexpr (std::is_signed_v<T>) {
      Add(name, std::to_string(static_cast<long long>(value)));
    } else {
      Add(name, std::to_string(static_cast<unsigned long long>(value)));
    }
  }
  void Hex(const std::string& name, DWORD value) {
    char text[16];
    // The format pads to at least eight hex digits, so 0x1A prints "0x0000001a". The ten
    // characters and the terminator fit the 16-byte buffer.
    std::snprintf(text, sizeof text, "0x%08x", value);
    Add(name, text);
  }
  void Text(const std::string& name, std::span<const char16_t> field) {
    // The quotes make an empty field show as "" instead of a bare nothing, and keep leading or
    // trailing spaces visible.
    Add(name, "\"" + text::Narrow(text::FieldText(field)) + "\"");
  }
  template <class T, std::size_t N>
  void List(const std::string& name, const std::array<T, N>& values) {
    std::string joined;
    // Single spaces sit only between items, so {1, 2, 3} gives "1 2 3" and an array of size zero
    // gives an empty value. std::to_string promotes byte elements, so they print as numbers, not
    // characters.
    for (std::size_t i = 0; i < N; ++i) joined += (i ? " " : "") + std::to_string(values[i]);
    Add(name, joined);
  }
  void Add(const std::string& name, std::string value) { out_.emplace_back(name, std::move(value)); }
  std::vector<std::pair<std::string, std::string>> Take() { return std::move(out_); }

 private:
  std::vector<std::pair<std::string, std::string>> out_;
};

// The names are the DEVMODE member names, so the lines can be matched against the structure
// directly.
void Public(Fields& f, const PublicDevmode& p) {
  f.Text("dmDeviceName", p.dmDeviceName);
  f.Hex("dmSpecVersion", p.dmSpecVersion);
  f.Hex("dmDriverVersion", p.dmDriverVersion);
  f.Number("dmSize", p.dmSize);
  f.Number("dmDriverExtra", p.dmDriverExtra);
  f.Hex("dmFields", p.dmFields);
  f.Number("dmOrientation", p.dmOrientation);
  f.Number("dmPaperSize", p.dmPaperSize);
  f.Number("dmPaperLength", p.dmPaperLength);
  f.Number("dmPaperWidth", p.dmPaperWidth);
  f.Number("dmScale", p.dmScale);
  f.Number("dmCopies", p.dmCopies);
  f.Number("dmDefaultSource", p.dmDefaultSource);
  f.Number("dmPrintQuality", p.dmPrintQuality);
  f.Number("dmColor", p.dmColor);
  f.Number("dmDuplex", p.dmDuplex);
  f.Number("dmYResolution", p.dmYResolution);
  f.Number("dmTTOption", p.dmTTOption);
  f.Number("dmCollate", p.dmCollate);
  f.Text("dmFormName", p.dmFormName);
  f.Number("dmNup", p.dmNup);
  f.Number("dmMediaType", p.dmMediaType);
}

// The side string prefixes every name, so "front" yields "front.printMode", and front and back
// stay distinct in one list.
void Side(Fields& f, const std::string& side, const SideSettings& s) {
  f.Number(side + ".printMode", s.printMode);
  f.Number(side + ".resinKUse", s.resinKUse);
  f.Number(side + ".rotate180", s.rotate180);
  f.Number(side + ".securityErase", s.securityErase);
  f.Number(side + ".securityEraseValue", s.securityEraseValue);
  f.Number(side + ".uvMode", s.uvMode);
  f.Hex(side + ".uvTextColor", s.uvTextColor);
  f.Number(side + ".macAddressPosition", s.macAddressPosition);
  f.Hex(side + ".noPrintColor", s.noPrintColor);
}

void Job(Fields& f, const JobSettings& j) {
  f.Number("job.copies", j.copies);
  f.Number("job.orientation", j.orientation);
  f.Number("job.cardId", j.cardId);
  f.Number("job.sideMode", j.sideMode);
  f.Number("job.cardFlags", j.cardFlags);
  f.Number("job.magneticOption", j.magneticOption);
  f.Number("job.icOption", j.icOption);
  f.Number("job.jobHeaderByte", j.jobHeaderByte);
  f.Number("job.fixedPageSize", j.fixedPageSize);
  f.Number("job.jobFailed", j.jobFailed);
  f.Number("job.areaRectLimit", j.areaRectLimit);
}

void Areas(Fields& f, const PrintAreaSettings& a) {
  f.Number("area.areaEnabled", a.areaEnabled);
  // The number in the name is the slot's index in rects, not a count of valid rects, so skipped
  // slots leave gaps: with only slot 2 valid, the single line is "area.rect2", valued "x y width
  // height ink N side M".
  for (std::size_t i = 0; i < a.rects.size(); ++i) {
    const PrintAreaRect& r = a.rects[i];
    if (!r.rectValid) continue;
    const std::string n = "area.rect" + std::to_string(i);
    f.Add(n, std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
                 std::to_string(r.height) + " ink " + std::to_string(r.rectInk) + " side " + std::to_string(r.rectSide));
  }
  f.Number("area.levelA0", a.levelA0);
  f.List("area.levelA1", a.levelA1);
}

void Color(Fields& f, const ColorSettings& c) {
  f.Number("color.colorEnabled", c.colorEnabled);
  f.Number("color.brightness", c.brightness);
  f.Number("color.contrast", c.contrast);
  f.List("color.gamma", c.gamma);
  f.List("color.hue", c.hue);
}

void Lut(Fields& f, const LutSettings& l) {
  f.Number("lut.lutEnabled", l.lutEnabled);
  f.Number("lut.lutIndex", l.lutIndex);
  for (std::size_t i = 0; i < l.lutNames.size(); ++i) {
    // A slot is skipped only when both its name and its path are empty; if either holds text, both
    // lines are written, even if one of them is "".
    if (text::FieldText(l.lutNames[i]).empty() && text::FieldText(l.lutPaths[i]).empty()) continue;
    f.Text("lut.name" + std::to_string(i), l.lutNames[i]);
    f.Text("lut.path" + std::to_string(i), l.lutPaths[i]);
  }
}

void Overlay(Fields& f, const OverlaySettings& o) {
  f.Number("overlay.uvFilmPanels", o.uvFilmPanels);
  // As with area rects, entries keep their slot index, so an unused entry 0 followed by a used
  // entry 1 gives "overlay.file1.name" and no file0 lines.
  for (std::size_t i = 0; i < o.entries.size(); ++i) {
    const OverlayFileEntry& e = o.entries[i];
    if (!e.overlayUsed) continue;
    const std::string n = "overlay.file" + std::to_string(i);
    f.Text(n + ".name", e.overlayName);
    f.Text(n + ".path", e.overlayFile);
    f.Add(n + ".position", std::to_string(e.overlayX) + " " + std::to_string(e.overlayY) + " side " +
                               std::to_string(e.overlaySide));
  }
}

void PrinterBytes(Fields& f, const PrinterSettingBytes& b) {
  f.Number("printer.failedOverlayIndex", b.failedOverlayIndex);
  f.Number("printer.printerSettingsEnabled", b.printerSettingsEnabled);
  // Each pair is the name suffix and the byte it labels; the loop below prints them all in decimal
  // under "printer.", so kLevel becomes "printer.k_level".
  const std::pair<const char*, BYTE> bytes[] = {
      {"k_level", b.kLevel},   {"sp1_level", b.sp1Level}, {"sp2_level", b.sp2Level}, {"k_fine", b.kFine},
      {"cool_time", b.coolTime}, {"mg_print", b.mgPrint}, {"rt_temp", b.rtTemp},     {"rt_speedA", b.rtSpeedA},
      {"rt_speedB", b.rtSpeedB}, {"cd_temp", b.cdTemp},   {"cd_speed", b.cdSpeed},   {"coercivity", b.coercivity},
      {"inlineType", b.inlineType}, {"laminateMode", b.laminateMode}, {"posiA", b.posiA}, {"posiB", b.posiB},
      {"tempA", b.tempA},      {"tempB", b.tempB},       {"speedA", b.speedA},       {"speedB", b.speedB},
      {"fanA", b.fanA},        {"fanB", b.fanB},         {"timeA", b.timeA},         {"timeB", b.timeB},
  };
  for (const auto& [name, value] : bytes) f.Number(std::string("printer.") + name, value);
}

void Options(Fields& f, const DriverOptions& o) {
  f.Number("options.paperId", o.paperId);
  f.Number("options.mediaTypeId", o.mediaTypeId);
  f.Number("options.sourceId", o.sourceId);
  f.Number("options.orientation", o.orientation);
  f.Number("options.copies", o.copies);
  f.Number("options.nupValue", o.nupValue);
  f.List("options.pageOrder", o.pageOrder);
  f.Number("options.collate", o.collate);
  f.Number("options.customWidth", o.customWidth);
  f.Number("options.customLength", o.customLength);
  f.Number("options.colorMode", o.colorMode);
  f.Number("options.resolutionIndex", o.resolutionIndex);
  f.Number("options.halftoneIndex", o.halftoneIndex);
  f.Number("options.secondHalftoneIndex", o.secondHalftoneIndex);
  f.Number("options.colorAdjustment.caSize", o.colorAdjustment.caSize);
  f.Number("options.landscapeDirection", o.landscapeDirection);
  const DWORD words[] = {o.optionWord1, o.optionWord2, o.optionWord3, o.optionWord4,
                         o.optionWord5, o.optionWord6, o.optionWord7, o.optionWord8};
  // Names count from 1, so words[0] becomes "options.optionWord1" and words[7] becomes
  // "options.optionWord8".
  for (std::size_t i = 0; i < 8; ++i) f.Number("options.optionWord" + std::to_string(i + 1), words[i]);
}

// Reads from the record's private data, not the devmode, which is why NamedFields calls it last
// with record.privateData.
void Private(Fields& f, const PrinterPrivateData& v) {
  f.Number("private.htFlags", v.devHtInfo.HTFlags);
  f.Number("private.htPatternSize", v.devHtInfo.HTPatternSize);
  f.Number("private.selector.nup", v.featureSelectors.nup);
  f.Number("private.selector.pageOrder", v.featureSelectors.pageOrder);
  f.Number("private.selector.collate", v.featureSelectors.collate);
  f.Number("private.selector.copies", v.featureSelectors.copies);
  f.Number("private.tray2PaperRow", v.tray2PaperRow);
  f.Number("private.tray1PaperRow", v.tray1PaperRow);
}

}  // namespace

// The order of the calls below is the order of the returned list.
std::vector<std::pair<std::string, std::string>> NamedFields(const DriverSettingsRecord& record) {
  Fields f;
  const PrivateDevmode& d = record.devmode;
  Public(f, d.pub);
  Job(f, d.job);
  Side(f, "front", d.front);
  Side(f, "back", d.back);
  Areas(f, d.area);
  Color(f, d.color);
  Lut(f, d.lut);
  f.Number("dither.ditherMode", d.dither.ditherMode);
  f.List("dither.ditherAdjust", d.dither.ditherAdjust);
  Overlay(f, d.overlay);
  PrinterBytes(f, d.printerSettings);
  Options(f, d.options);
  // The signature is shown in hex so its bit pattern reads directly.
  f.Hex("signature", d.signature);
  Private(f, record.privateData);
  return f.Take();
}

}  // namespace zk::tools
