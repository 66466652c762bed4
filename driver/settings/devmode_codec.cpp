/*
 * Turns each settings record into its little-endian bytes and back by running the record's Map
 * from devmode_map.h, once with a reader and once with a writer, so one list of offsets serves
 * both directions. The compile-time checks prove that each block's map covers its stretch of the
 * record field after field, ending exactly where the next block starts, so a struct or offset
 * change that breaks the layout stops the build. Each record has a fixed-size span form, and the
 * larger two also have a form that returns a new buffer.
 */
#include "driver/settings/devmode_codec.h"

#include "driver/settings/devmode_map.h"

namespace zk::settings {

namespace {

using layout::Tiles;

// Every block fills its place exactly, and the blocks fill the records.
static_assert(Tiles<PublicDevmode>(0, kPublicDevmodeSize));
// The job settings run from 220 to 244: four DWORDs end at 236, then eight single bytes fill the
// rest.
static_assert(Tiles<JobSettings>(block::kJobSettings, block::kFrontSide));
// Side blocks are mapped relative to their own start, so their map is checked from 0. The two
// checks below place them: front from 244 to 4436, back from 4436 to 8628.
static_assert(Tiles<SideSettings>(0, block::kSideSize));
static_assert(block::kFrontSide + block::kSideSize == block::kBackSide);
static_assert(block::kBackSide + block::kSideSize == block::kPrintArea);
// A rectangle is seven 4-byte fields, 28 bytes. The eight rectangles sit at 8632 + 28 i, which
// ends at 8856.
static_assert(Tiles<PrintAreaRect>(0, layout::kPrintAreaRectSize));
static_assert(Tiles<PrintAreaSettings>(block::kPrintArea, block::kColor));
static_assert(Tiles<ColorSettings>(block::kColor, block::kLut));
// The look-up-table block is two words, sixteen 64-byte names and sixteen 520-byte paths: 8908 + 8
// + 1024 + 8320 = 18260.
static_assert(Tiles<LutSettings>(block::kLut, block::kDither));
static_assert(Tiles<DitherSettings>(block::kDither, block::kOverlay));
static_assert(Tiles<OverlayFileEntry>(0, layout::kOverlayFileEntrySize));
// The overlay block is one word followed by eight 600-byte entries: 18300 + 4800 = 23100.
static_assert(Tiles<OverlaySettings>(block::kOverlay, block::kPrinterSettingBytes));
static_assert(Tiles<PrinterSettingBytes>(block::kPrinterSettingBytes, block::kDriverOptions));
static_assert(Tiles<ColorAdjustmentFields>(0, kColorAdjustmentSize));
static_assert(Tiles<DriverOptions>(block::kDriverOptions, block::kSignature));
static_assert(Tiles<PrivateDevmode>(0, kPrivateDevmodeSize));
// Halftone info is three words, then colour info made of seven 12-byte triples and nine words: 12
// + 84 + 36 = 132. That is where reserved132 starts in the 160-byte value.
static_assert(Tiles<HalftoneInfoFields>(0, 132));
static_assert(Tiles<PrinterPrivateData>(0, kPrinterPrivateDataSize));
static_assert(Tiles<DriverSettingsRecord>(0, kDriverSettingsRecordSize));

// Takes a dynamic-extent span. The public functions pass fixed-extent spans or vectors, which
// convert to it, so those signatures are what enforce the size.
template <class T>
void Decode(std::span<const std::uint8_t> bytes, T& out) {
  layout::Map(le::Reader(bytes), out);
}

// T is deduced as the const record, which the Block concept accepts. The same Map that fills a
// struct on decode therefore reads from it on encode.
template <class T>
void Encode(const T& in, std::span<std::uint8_t> bytes) {
  layout::Map(le::Writer(bytes), in);
}

}  // namespace

void DecodePublicDevmode(std::span<const std::uint8_t, kPublicDevmodeSize> bytes, PublicDevmode& out) {
  Decode(bytes, out);
}
void EncodePublicDevmode(const PublicDevmode& in, std::span<std::uint8_t, kPublicDevmodeSize> bytes) {
  Encode(in, bytes);
}

void DecodePrivateDevmode(std::span<const std::uint8_t, kPrivateDevmodeSize> bytes, PrivateDevmode& out) {
  Decode(bytes, out);
}
void EncodePrivateDevmode(const PrivateDevmode& in, std::span<std::uint8_t, kPrivateDevmodeSize> bytes) {
  Encode(in, bytes);
}
// The vector starts as kPrivateDevmodeSize zero bytes and is then filled by the same encode as the
// span form.
std::vector<std::uint8_t> EncodePrivateDevmode(const PrivateDevmode& in) {
  std::vector<std::uint8_t> bytes(kPrivateDevmodeSize);
  Encode(in, bytes);
  return bytes;
}

void DecodePrinterPrivateData(std::span<const std::uint8_t, kPrinterPrivateDataSize> bytes, PrinterPrivateData& out) {
  Decode(bytes, out);
}
void EncodePrinterPrivateData(const PrinterPrivateData& in, std::span<std::uint8_t, kPrinterPrivateDataSize> bytes) {
  Encode(in, bytes);
}
std::vector<std::uint8_t> EncodePrinterPrivateData(const PrinterPrivateData& in) {
  std::vector<std::uint8_t> bytes(kPrinterPrivateDataSize);
  Encode(in, bytes);
  return bytes;
}

void DecodeDriverSettingsRecord(std::span<const std::uint8_t, kDriverSettingsRecordSize> bytes,
                                DriverSettingsRecord& out) {
  Decode(bytes, out);
}
void EncodeDriverSettingsRecord(const DriverSettingsRecord& in,
                                std::span<std::uint8_t, kDriverSettingsRecordSize> bytes) {
  Encode(in, bytes);
}
std::vector<std::uint8_t> EncodeDriverSettingsRecord(const DriverSettingsRecord& in) {
  std::vector<std::uint8_t> bytes(kDriverSettingsRecordSize);
  Encode(in, bytes);
  return bytes;
}

}  // namespace zk::settings
