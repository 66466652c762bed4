/*
 * Drives ClassifyDataText from fuzz input: three bytes pick the options and the rest becomes
 * UTF-16 text. The text is classified twice, and the two results must agree. A text taken as data
 * is then checked against the convention's invariants, including that a SpoolWriter accepts its
 * record. Any broken invariant traps.
 */
#include "driver/graphics/datatext/data_text_fuzz.h"

#include <algorithm>
#include <array>
#include <string>

#include "driver/graphics/datatext/data_text.h"
#include "spoolstream/spool_writer.h"

namespace zk::datatext {
namespace {

constexpr std::array<std::uint8_t, 3> kMagneticValues{0, 16, 17};
constexpr std::array<std::uint8_t, 7> kIcValues{0, 16, 17, 32, 33, 48, 49};
constexpr std::array<std::uint8_t, 4> kInlineValues{0, 1, 2, 3};

template <std::size_t N>
std::uint8_t Select(std::uint8_t selector, const std::array<std::uint8_t, N>& values) {
  // Example: selector 0x05 with kIcValues picks values[5] = 48, while 0x85 gives 5 itself, a value
  // outside the list.
  return selector & 0x80 ? static_cast<std::uint8_t>(selector & 0x7F) : values[selector % N];
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckResult(std::u16string_view text, const DataTextOptions& options, const DataText& data) {
  Check(text.size() >= 4 && text[0] == u'~');
  Check(!data.dropped && !data.payload.empty());
  const auto* info = spool::FindSpoolRecordType(data.type);
  Check(info != nullptr && info->kind == spool::RecordKind::kData);
  // Only the track types have a text-form limit, so IC, further magnetic and user-hook payloads
  // pass this check unmeasured.
  if (const auto max = TextFormMaxBytes(data.type)) Check(data.payload.size() <= *max);

  if (text[1] == u'?') {
    Check(DataRecordAllowed(data.type, options));
  } else {
    // Track-digit forms: only with inline types 2 and 3, only track records.
    Check(options.inlineType == 2 || options.inlineType == 3);
    Check(TextFormMaxBytes(data.type).has_value() && data.type != spool::SpoolRecordType::REC_MAG_JIS);
  }

  // JIS output may hold SO and SI bytes and remapped katakana, so its bytes do not match the
  // characters one to one and are not compared.
  if (data.type != spool::SpoolRecordType::REC_MAG_JIS) {
    // One byte per character, the low byte of a run that starts with the data.
    const auto chars = text.substr(3, data.payload.size());
    Check(chars.size() == data.payload.size());
    Check(std::equal(chars.begin(), chars.end(), data.payload.begin(),
                     [](char16_t c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }));
  }

  // The record must be one a spool reader accepts.
  spool::SpoolWriter writer([](std::span<const std::uint8_t>) { return true; });
  // The sink accepts every chunk, so a false here cannot come from the output.
  Check(writer.WriteRecord(data.type, data.payload));
}

}  // namespace

int FuzzDataText(std::span<const std::uint8_t> input) {
  if (input.size() < 3) return 0;
  const DataTextOptions options{.magneticOption = Select(input[0], kMagneticValues),
                                .icOption = Select(input[1], kIcValues),
                                .inlineType = Select(input[2], kInlineValues)};
  const auto units = input.subspan(3);
  // Example: the bytes 01 00 41 after the selectors give one unit, 0x0001, and the odd 0x41 is
  // dropped.
  std::u16string text(units.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
  }

  const auto result = ClassifyDataText(text, options);
  Check(result == ClassifyDataText(text, options));
  if (result) CheckResult(text, options, *result);
  return 0;
}

}  // namespace zk::datatext
