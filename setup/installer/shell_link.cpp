/*
 * Writes and reads shell link (.lnk) files in the shell's binary layout. EncodeShellLink assembles
 * a fixed header, then a link-info block naming the target as a local path in both ANSI and
 * UTF-16. Counted UTF-16 strings follow for the description and for any working folder, arguments
 * and icon file, then an empty extra-data terminator. DecodeShellLink walks the same layout with
 * bounds-checked reads, skips an ID list when flagged and accepts only Unicode strings, returning
 * nullopt on anything malformed or truncated. SaveShellLink and LoadShellLink only move the bytes
 * to and from a file.
 */
#include "setup/installer/shell_link.h"

#include "platform/codec/little_endian.h"
#include "setup/installer/file_bytes.h"

#include <array>
#include <limits>

namespace zk::installer {

namespace {

// Both the header's length and the value its first field must hold.
constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::array<std::uint8_t, 16> kLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Header fields.
constexpr std::size_t kFlagsAt = 0x14;
// These offsets follow the order EncodeShellLink writes: size at 0, the class id at 4, flags at
// 0x14, attributes at 0x18, six time words from 0x1C, target size at 0x34, then the icon index at
// 0x38 and the show command at 0x3C.
constexpr std::size_t kIconIndexAt = 0x38;
constexpr std::size_t kShowCommandAt = 0x3C;

// Link flags.
constexpr std::uint32_t kHasLinkInfo = 0x2;
constexpr std::uint32_t kHasName = 0x4;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;
// EncodeShellLink never sets these two flags; DecodeShellLink still honours them when reading.
constexpr std::uint32_t kHasTargetIdList = 0x1;
constexpr std::uint32_t kHasRelativePath = 0x8;

constexpr std::uint32_t kFileAttributeNormal = 0x80;

// The link-info block: a header with the Unicode offsets, a volume id of a
// fixed drive without a label, the ANSI base path, an empty suffix, the
// UTF-16 base path and an empty UTF-16 suffix.
constexpr std::uint32_t kLinkInfoHeaderSize = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kVolumeIdSize = 0x11;  // header and an empty label
constexpr std::uint32_t kDriveFixed = 3;

// Appends little-endian values to a growing byte buffer. Text16 writes bare code units with no
// count or terminator, so callers add those themselves.
class Writer {
 public:
  void U16(std::uint16_t value) { Put(value); }
  void U32(std::uint32_t value) { Put(value); }
  void Bytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void Text16(std::u16string_view text) {
    for (char16_t unit : text) Put(static_cast<std::uint16_t>(unit));
  }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  // Grows the buffer by sizeof(T) and stores the value at the old end.
  template <class T>
  void Put(T value) {
    const std::size_t at = out_.size();
    out_.resize(at + sizeof(T));
    le::Store<T>(out_, at, value);
  }
  std::vector<std::uint8_t> out_;
};

// Offsets are relative to the block's start. For "C:\a.exe" (8 bytes, 8 units): volume id at 36,
// ANSI base at 53, suffix at 62, UTF-16 base at 63, UTF-16 suffix at 81, size 83, which matches
// the bytes written below.
void WriteLinkInfo(Writer& out, std::u16string_view target, const std::string& ansiTarget) {
  const std::uint32_t volumeAt = kLinkInfoHeaderSize;
  const std::uint32_t baseAt = volumeAt + kVolumeIdSize;
  const std::uint32_t suffixAt = baseAt + static_cast<std::uint32_t>(ansiTarget.size()) + 1;
  const std::uint32_t baseUnicodeAt = suffixAt + 1;
  const std::uint32_t suffixUnicodeAt = baseUnicodeAt + 2 * (static_cast<std::uint32_t>(target.size()) + 1);
  const std::uint32_t size = suffixUnicodeAt + 2;
  out.U32(size);
  out.U32(kLinkInfoHeaderSize);
  out.U32(kVolumeIdAndLocalBasePath);
  out.U32(volumeAt);
  out.U32(baseAt);
  out.U32(0);  // no network location
  out.U32(suffixAt);
  out.U32(baseUnicodeAt);
  out.U32(suffixUnicodeAt);
  out.U32(kVolumeIdSize);
  out.U32(kDriveFixed);
  out.U32(0);     // serial number
  // The volume id's four fields take 0x10 bytes, so the empty label follows them directly.
  out.U32(0x10);  // label offset
  out.Bytes(std::array<std::uint8_t, 1>{0});  // the empty label
  out.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(ansiTarget.data()), ansiTarget.size()));
  out.Bytes(std::array<std::uint8_t, 2>{0, 0});  // base path's NUL, empty suffix
  out.Text16(target);
  out.U16(0);
  out.U16(0);
}

// Every read checks Has first; Has compares count with size - at, so at + count is never formed
// and cannot overflow.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Has(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  template <class T>
  std::optional<T> Load(std::size_t at) const {
    if (!Has(at, sizeof(T))) return std::nullopt;
    return le::Load<T>(bytes_, at);
  }
  // A NUL-terminated UTF-16 string inside [at, end).
  std::optional<std::u16string> Text16Z(std::size_t at, std::size_t end) const {
    std::u16string text;
    // Only whole units inside both the range and the buffer are read; a string with no NUL among
    // them gives nullopt.
    for (std::size_t i = at; i + 1 < end && Has(i, 2); i += 2) {
      const auto unit = static_cast<char16_t>(le::Load<std::uint16_t>(bytes_, i));
      if (unit == 0) return text;
      text += unit;
    }
    return std::nullopt;
  }
  std::optional<std::u16string> Text16(std::size_t at, std::size_t count) const {
    // The halved maximum keeps 2 * count from overflowing before the bounds check.
    if (count > (std::numeric_limits<std::size_t>::max() / 2) || !Has(at, 2 * count)) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char16_t>(le::Load<std::uint16_t>(bytes_, at + 2 * i));
    return text;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> EncodeShellLink(const ShellLink& link, const std::string& ansiTarget) {
  // Link info, name and Unicode flags are always set, so a description, possibly empty, is always
  // written; the other three strings are written only when non-empty.
  std::uint32_t flags = kHasLinkInfo | kHasName | kIsUnicode;
  if (!link.workingFolder.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.iconFile.empty()) flags |= kHasIconLocation;
  Writer out;
  out.U32(kHeaderSize);
  out.Bytes(kLinkClsid);
  out.U32(flags);
  out.U32(kFileAttributeNormal);
  for (int i = 0; i < 6; ++i) out.U32(0);  // creation, access and write times
  out.U32(0);                               // target size
  // The cast keeps the bits, and DecodeShellLink reads them back as int32, so an index of -1
  // round-trips.
  out.U32(static_cast<std::uint32_t>(link.iconIndex));
  out.U32(link.showCommand);
  out.U16(0);  // no hot key
  out.U16(0);
  out.U32(0);
  out.U32(0);
  // No ID list is written, so the link-info block starts right after the header at 0x4C.
  WriteLinkInfo(out, link.target, ansiTarget);
  // Each string is a 16-bit unit count followed by that many units, with no terminator.
  auto text = [&](std::u16string_view value) {
    out.U16(static_cast<std::uint16_t>(value.size()));
    out.Text16(value);
  };
  text(link.description);
  // The order matches the order DecodeShellLink reads the strings in.
  if ((flags & kHasWorkingDir) != 0) text(link.workingFolder);
  if ((flags & kHasArguments) != 0) text(link.arguments);
  if ((flags & kHasIconLocation) != 0) text(link.iconFile);
  out.U32(0);  // no extra data
  return out.Take();
}

std::optional<ShellLink> DecodeShellLink(std::span<const std::uint8_t> bytes) {
  const Reader in(bytes);
  // A short buffer makes Load return nullopt, which is not equal to kHeaderSize; Has then
  // guarantees the whole header, so the class-id comparison at offset 4 and the unchecked
  // dereferences at fixed offsets stay inside it.
  if (in.Load<std::uint32_t>(0) != kHeaderSize || !in.Has(0, kHeaderSize)) return std::nullopt;
  if (!std::equal(kLinkClsid.begin(), kLinkClsid.end(), bytes.begin() + 4)) return std::nullopt;
  const std::uint32_t flags = *in.Load<std::uint32_t>(kFlagsAt);
  ShellLink link;
  link.iconIndex = *in.Load<std::int32_t>(kIconIndexAt);
  link.showCommand = *in.Load<std::uint32_t>(kShowCommandAt);
  std::size_t at = kHeaderSize;
  if ((flags & kHasTargetIdList) != 0) {
    const auto size = in.Load<std::uint16_t>(at);
    if (!size) return std::nullopt;
    // The ID list's size field does not count itself, hence the 2 added to it.
    at += 2 + *size;
  }
  if ((flags & kHasLinkInfo) != 0) {
    const auto size = in.Load<std::uint32_t>(at);
    const auto headerSize = in.Load<std::uint32_t>(at + 4);
    const auto infoFlags = in.Load<std::uint32_t>(at + 8);
    // The block's size must cover its own header and fit the buffer; end then bounds every path
    // read inside the block.
    if (!size || !headerSize || !infoFlags || *size < *headerSize || !in.Has(at, *size)) return std::nullopt;
    const std::size_t end = at + *size;
    if ((*infoFlags & kVolumeIdAndLocalBasePath) != 0) {
      // A header at least kLinkInfoHeaderSize long holds the UTF-16 base offset at 0x1C, the
      // eighth field WriteLinkInfo writes; the ANSI base offset at 0x10 is the fifth.
      if (*headerSize >= kLinkInfoHeaderSize) {
        const auto unicodeAt = in.Load<std::uint32_t>(at + 0x1C);
        if (!unicodeAt || *unicodeAt >= *size) return std::nullopt;
        auto target = in.Text16Z(at + *unicodeAt, end);
        if (!target) return std::nullopt;
        link.target = std::move(*target);
      } else {
        // Only an ANSI base path: its bytes as Latin-1, for the test reader.
        const auto baseAt = in.Load<std::uint32_t>(at + 0x10);
        if (!baseAt || *baseAt >= *size) return std::nullopt;
        std::size_t i = at + *baseAt;
        for (; i < end && bytes[i] != 0; ++i) link.target += static_cast<char16_t>(bytes[i]);
        // Reaching end means the ANSI path had no NUL inside the block.
        if (i == end) return std::nullopt;
      }
    }
    // The next section starts after the block whether or not a path was taken from it.
    at = end;
  }
  const bool unicode = (flags & kIsUnicode) != 0;
  if (!unicode) return std::nullopt;  // the installer writes UTF-16 only
  // Reads one counted string only when its flag is set and moves at past its count and units; with
  // the flag clear the field keeps its default value.
  auto text = [&](std::uint32_t flag, std::u16string& into) {
    if ((flags & flag) == 0) return true;
    const auto count = in.Load<std::uint16_t>(at);
    if (!count) return false;
    auto value = in.Text16(at + 2, *count);
    if (!value) return false;
    into = std::move(*value);
    at += 2 + 2 * std::size_t{*count};
    return true;
  };
  // The relative path is read only to step over it; its value is dropped.
  std::u16string relative;
  if (!text(kHasName, link.description) || !text(kHasRelativePath, relative) ||
      !text(kHasWorkingDir, link.workingFolder) || !text(kHasArguments, link.arguments) ||
      !text(kHasIconLocation, link.iconFile)) {
    return std::nullopt;
  }
  return link;
}

bool SaveShellLink(const std::u16string& path, const ShellLink& link, const std::string& ansiTarget) {
  return WriteFileBytes(path, EncodeShellLink(link, ansiTarget));
}

std::optional<ShellLink> LoadShellLink(const std::u16string& path) {
  // At most 1 MiB (1048576 bytes) is read, a limit passed to ReadFileBytes.
  constexpr std::size_t kLargest = 1 << 20;
  const auto bytes = ReadFileBytes(path, kLargest);
  if (!bytes) return std::nullopt;
  return DecodeShellLink(*bytes);
}

}  // namespace zk::installer
