/*
 * Answers the two device-capability queries from a working record. Each case produces a DWORD
 * answer and, for list queries, writes the list through Output into the bytes meant for the
 * caller's buffer. DeviceCapability emits each list in full, because its caller asks for the count
 * first. SplDeviceCapability cuts the name list down to the caller's buffer, one whole entry at a
 * time.
 */
#include "driver/settings/capabilities.h"

#include <algorithm>
#include <span>

#include "driver/settings/le_fields.h"
#include "driver/settings/model_tables.h"

namespace zk::settings {

namespace {

// Append-only byte buffer: each Put grows it by sizeof(T) and stores the value at the old end, so
// values follow each other in call order with no padding.
class Output {
 public:
  void Word(WORD v) { Put(v); }
  void Dword(DWORD v) { Put(v); }
  void Long(LONG v) { Put(v); }
  // Each char16_t becomes one WORD, so N characters take 2N bytes.
  void Text(std::span<const char16_t> chars) {
    for (char16_t c : chars) Put(static_cast<WORD>(c));
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  template <class T>
  void Put(T v) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    le::Store<T>(bytes_, at, v);
  }
  std::vector<std::uint8_t> bytes_;
};

// Fixed-size name entries, one per row, as a buffer of characters.
template <class NameOf>
std::vector<std::uint8_t> NameEntries(std::size_t rows, std::size_t entryChars, NameOf nameOf) {
  // The buffer starts zeroed, so any part of an entry that nameOf leaves unwritten stays 0. For
  // example, 3 rows of 24 characters give 72 characters, or 144 bytes.
  std::vector<char16_t> chars(rows * entryChars);
  for (std::size_t i = 0; i < rows; ++i) nameOf(i, std::span<char16_t>(chars).subspan(i * entryChars, entryChars));
  Output out;
  out.Text(chars);
  return out.Take();
}

// Keeps only the low 16 bits of each value. Width 2000 (0x07D0) and length 3000 (0x0BB8) give
// 0x0BB807D0.
DWORD MakeLong(DWORD low, DWORD high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }

// An extent answers twice: packed into the DWORD, and as two LONGs (8 bytes) of output.
CapabilityAnswer ExtentAnswer(const Extent& e) {
  Output out;
  out.Long(static_cast<LONG>(e.width));
  out.Long(static_cast<LONG>(e.length));
  return {MakeLong(e.width, e.length), out.Take()};
}

}  // namespace

CapabilityAnswer DeviceCapability(const DriverSettingsRecord& record, DWORD index) {
  const PublicDevmode& pub = record.devmode.pub;
  Output out;
  // Only the low 16 bits choose the case, so index 0x00010010 is read as 0x0010, DC_PAPERNAMES.
  switch (static_cast<WORD>(index & 0xFFFF)) {
    case DC_FIELDS:
      return {pub.dmFields, {}};
    case DC_PAPERS:
      // One WORD (2 bytes) per paper; DC_PAPERSIZE below writes 8 bytes per paper.
      for (std::size_t i = 0; i < GetPaperCount(); ++i) out.Word(static_cast<WORD>(GetPaperId(i)));
      return {GetPaperCount(), out.Take()};
    case DC_PAPERSIZE:
      for (std::size_t i = 0; i < GetPaperCount(); ++i) {
        const auto e = GetPaperExtent(record, i);
        out.Long(static_cast<LONG>(e.width));
        out.Long(static_cast<LONG>(e.length));
      }
      return {GetPaperCount(), out.Take()};
    case DC_MINEXTENT:
      return ExtentAnswer(GetMinExtent());
    case DC_MAXEXTENT:
      return ExtentAnswer(GetMaxExtent());
    case DC_BINS:
      for (std::size_t i = 0; i < GetBinCount(); ++i) out.Word(static_cast<WORD>(GetBinId(i)));
      return {GetBinCount(), out.Take()};
    case DC_DUPLEX:
      return {1, {}};
    case DC_SIZE:
      return {pub.dmSize, {}};
    case DC_EXTRA:
      return {pub.dmDriverExtra, {}};
    case DC_VERSION:
      return {pub.dmSpecVersion, {}};
    case DC_DRIVER:
      return {pub.dmDriverVersion, {}};
    case DC_BINNAMES:
      return {GetBinCount(), NameEntries(GetBinCount(), kBinNameChars, GetBinName)};
    case DC_ENUMRESOLUTIONS:
      for (std::size_t i = 0; i < GetResolutionCount(); ++i) {
        out.Long(static_cast<LONG>(GetResolutionX(i)));
        out.Long(static_cast<LONG>(GetResolutionY(i)));
      }
      return {GetResolutionCount(), out.Take()};
    case DC_TRUETYPE:
      return {DCTT_BITMAP, {}};
    case DC_PAPERNAMES:
      return {GetPaperCount(), NameEntries(GetPaperCount(), kPaperNameChars, GetPaperName)};
    case DC_ORIENTATION:
      return {GetLandscapeAngle(record), {}};
    case DC_COPIES:
      return {GetMaxCopies(), {}};
    case DC_COLLATE:
      return {IsCollateOffered(record), {}};
    // The buffer is sized to count fixed-size entries and zeroed, so each tray card name sits in
    // its own entry. The count returned by CopyTrayCardNames is not used here; the answer is
    // `count`.
    case DC_MEDIAREADY: {
      const DWORD count = CountTrayCards(record);
      std::vector<char16_t> chars(count * kPaperNameChars);
      CopyTrayCardNames(record, chars);
      out.Text(chars);
      return {count, out.Take()};
    }
    case DC_STAPLE:
      return {0, {}};
    case DC_COLORDEVICE:
      return {1, {}};
    case DC_MEDIATYPENAMES:
      return {GetMediaTypeCount(), NameEntries(GetMediaTypeCount(), kOptionNameChars, GetMediaTypeName)};
    case DC_MEDIATYPES:
      for (std::size_t i = 0; i < GetMediaTypeCount(); ++i) out.Dword(GetMediaTypeId(i));
      return {GetMediaTypeCount(), out.Take()};
    // An unlisted capability answers GDI_ERROR with no output.
    default:  // DC_FILEDEPENDENCIES, DC_NUP, DC_MANUFACTURER and the like
      return {GDI_ERROR, {}};
  }
}

CapabilityAnswer SplDeviceCapability(const DriverSettingsRecord& record, WORD capability,
                                     std::optional<DWORD> bufferChars) {
  DWORD count = 0;
  switch (capability) {
    case DC_PAPERNAMES:
      count = GetPaperCount();
      break;
    case DC_MEDIAREADY:
      count = CountTrayCards(record);
      break;
    default:
      return {GDI_ERROR, {}};
  }
  // With no buffer the caller only learns the count, so it can size its buffer.
  if (!bufferChars) return {count, {}};
  // A buffer too small for a single entry fails; no part of an entry is written.
  if (*bufferChars < kPaperNameChars) return {GDI_ERROR, {}};

  // Only whole entries are written, so no more than `count` of them are needed.
  std::vector<char16_t> chars(std::min<std::size_t>(*bufferChars, std::size_t{count} * kPaperNameChars));
  const DWORD written = capability == DC_PAPERNAMES ? CopyPaperNames(chars) : CopyTrayCardNames(record, chars);
  Output out;
  // Only the entries actually written are emitted, and the answer is `written`, which can be less
  // than the full count.
  out.Text(std::span<const char16_t>(chars).first(written * kPaperNameChars));
  return {written, out.Take()};
}

}  // namespace zk::settings
