// BidiEnumSchema and BidiGetValue.
#include "driver/ui/bidi_query.h"

#include <algorithm>

#include "platform/text/utf.h"
#include "platform/win32/errors.h"

namespace zk::ui {

namespace {

// One request on a binding that is released whatever happens.
std::optional<spooler::BidiRequest> Ask(std::u16string_view printer, std::u16string_view action,
                                        std::u16string schema) {
  // The binding lives only for this one request; a failed bind returns before any request is
  // built.
  spooler::BidiSpl bidi;
  if (bidi.BindDevice(printer, BIDI_ACCESS_ADMINISTRATOR) != ERROR_SUCCESS) return std::nullopt;
  spooler::BidiRequest request;
  request.SetSchema(std::move(schema));
  const DWORD error = bidi.SendRecv(action, request);
  // Unbinds whether or not SendRecv succeeded, and only then acts on its error.
  bidi.UnbindDevice();
  if (error != ERROR_SUCCESS) return std::nullopt;
  return request;
}

}  // namespace

std::size_t BidiEnumSchema(std::u16string_view printer, std::optional<std::span<BidiSchemaEntry>> entries) {
  const auto request = Ask(printer, BIDI_ACTION_ENUM_SCHEMA, std::u16string());
  if (!request) return 0;
  // Without entries, this is a count query: it returns the number of results without reading any
  // of them.
  if (!entries) return request->ResultCount();
  std::size_t filled = 0;
  // Stops at the smaller of the two counts or at the first failed result, so readable results
  // after a failure are not filled.
  for (; filled < std::min(entries->size(), request->ResultCount()); ++filled) {
    const auto result = request->Result(filled);
    if (!result || result->error != ERROR_SUCCESS) break;
    (*entries)[filled].path = CutToField(result->value.text, kBidiPathChars);
  }
  return filled;
}

bool BidiGetValue(std::u16string_view printer, BidiSchemaEntry& entry) {
  const auto request = Ask(printer, BIDI_ACTION_GET, entry.path);
  if (!request) return false;
  // Only the first result is read, even if the printer sends more.
  const auto result = request->Result(0);
  if (!result || result->error != ERROR_SUCCESS) return false;
  entry.type = result->value.type;
  switch (entry.type) {
    case BIDI_INT:
    case BIDI_FLOAT:
    case BIDI_BOOL:
      entry.number = result->value.number;
      return true;
    case BIDI_STRING:
    case BIDI_TEXT:
      entry.text = CutToField(result->value.text, kBidiValueChars);
      return true;
    case BIDI_ENUM:
    case BIDI_BLOB: {
      // An enumeration's text is kept as its UTF-16LE bytes.
      std::vector<std::uint8_t> bytes = result->value.bytes;
      // Each text unit is appended after the raw bytes as two little-endian bytes, so u'A'
      // (0x0041) adds 0x41 then 0x00.
      for (const char16_t unit : result->value.text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
      }
      bytes.resize(std::min(bytes.size(), kBidiValueBytes));
      entry.bytes = std::move(bytes);
      // The bytes are stored, but the call still answers false.
      return false;
    }
    default:
      // Any other type leaves the entry with only its type changed.
      return false;
  }
}

}  // namespace zk::ui
