// One bidi schema entry: the answer to one bidi request, and the unit the
// bidi XML reader produces. Every text is cut to its field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/bidi.h"
#include "platform/text/utf.h"

namespace zk::ui {

// Field sizes, in characters with the terminator (texts) or bytes.
inline constexpr std::size_t kBidiPathChars = 260;
inline constexpr std::size_t kBidiOidChars = 64;
inline constexpr std::size_t kBidiLookupChars = 64;
inline constexpr std::size_t kBidiLookupCount = 8;
inline constexpr std::size_t kBidiValueBytes = 520;
inline constexpr std::size_t kBidiValueChars = kBidiValueBytes / 2;
// The reader answers at most this many entries.
inline constexpr std::size_t kBidiEntryCapacity = 5;
// A refresh interval below this many seconds is raised to it.
inline constexpr DWORD kMinRefreshSeconds = 20;

// The schema paths of the printer's two card trays.
inline constexpr char16_t kTray1Path[] = u"\\Printer.Configuration.Paper:Tray1";
inline constexpr char16_t kTray2Path[] = u"\\Printer.Configuration.Paper:Tray2";

// Text cut to a field of `fieldChars` characters with its terminator.
inline std::u16string CutToField(std::u16string_view text, std::size_t fieldChars) {
  return std::u16string(text::TruncateUtf16(text, fieldChars - 1));
}

struct BidiSchemaEntry {
  std::u16string path;  // at most kBidiPathChars - 1
  std::u16string oid;   // at most kBidiOidChars - 1
  DWORD driverPrinterEvent = 0;
  DWORD deviceIndex = 0;
  DWORD firstIndexed = 0;  // first entry inside an "indexedproperty"
  DWORD constant = 0;
  DWORD constantAlso = 0;
  DWORD refreshSeconds = 0;
  DWORD type = BIDI_NULL;
  std::array<std::u16string, kBidiLookupCount> lookups;  // each at most kBidiLookupChars - 1
  // The value: `number` for BIDI_INT, BIDI_FLOAT (its bits) and BIDI_BOOL
  // (0 or 1); `text` (at most kBidiValueChars - 1) for BIDI_STRING and
  // BIDI_TEXT; `bytes` (at most kBidiValueBytes) for BIDI_ENUM and BIDI_BLOB.
  std::int32_t number = 0;
  std::u16string text;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const BidiSchemaEntry&, const BidiSchemaEntry&) = default;
};

}  // namespace zk::ui
