// Arbitrary text through the bidi XML reader, as a configuration-change
// notification hands it over. Input that is valid UTF-8 is read as that
// text; anything else as raw UTF-16 units (little-endian pairs, an odd last
// byte dropped), so unpaired surrogates reach the reader too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/ui/bidi_xml_reader.h"
#include "platform/text/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string text;
  if (const auto utf16 = zk::text::Utf8ToUtf16(bytes)) {
    text = *utf16;
  } else {
    for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const auto entries = zk::ui::ParseBidiXml(text);
  if (entries.size() > zk::ui::kBidiEntryCapacity) __builtin_trap();
  for (const auto& e : entries) {
    if (e.path.size() >= zk::ui::kBidiPathChars || e.oid.size() >= zk::ui::kBidiOidChars ||
        e.text.size() >= zk::ui::kBidiValueChars) {
      __builtin_trap();
    }
    for (const auto& lookup : e.lookups) {
      if (lookup.size() >= zk::ui::kBidiLookupChars) __builtin_trap();
    }
  }
  return 0;
}
