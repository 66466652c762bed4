/*
 * Turns a JobRecord into its file bytes and back. The bytes are a fixed 28-byte head (the
 * signature, then the numbers) followed by six length-counted UTF-16 texts in a fixed order.
 * Decoding checks every length against the bytes left, so truncated, overlong or padded input
 * yields nullopt rather than a partial record.
 */
#include "platform/spooler/job_record.h"

#include "platform/codec/little_endian.h"

#include <array>

namespace zk::spooler {
namespace {

constexpr std::array<std::uint8_t, 4> kSignature{'Z', 'K', 'J', '1'};
constexpr std::size_t kTextsOffset = 28;
constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

// A present text of n units takes 4 + 2n bytes (u"ab" takes 8). An absent one takes only the
// 4-byte count holding kAbsent, which keeps an absent text apart from an empty one with count 0.
void PutText(std::vector<std::uint8_t>& out, const std::optional<std::u16string>& text) {
  const std::size_t at = out.size();
  const std::size_t units = text ? text->size() : 0;
  out.resize(at + 4 + 2 * units);
  const std::span<std::uint8_t> bytes(out);
  le::Store<std::uint32_t>(bytes, at, text ? static_cast<std::uint32_t>(units) : kAbsent);
  for (std::size_t i = 0; i < units; ++i) {
    le::Store<std::uint16_t>(bytes, at + 4 + 2 * i, static_cast<std::uint16_t>((*text)[i]));
  }
}

// Reads one text at `at`, moving past it; false when it runs past the end.
bool TakeText(std::span<const std::uint8_t> bytes, std::size_t& at,
              std::optional<std::u16string>& text) {
  // at never passes size, because each step checks before moving, so this subtraction cannot wrap.
  if (bytes.size() - at < 4) return false;
  const auto units = le::Load<std::uint32_t>(bytes, at);
  at += 4;
  if (units == kAbsent) {
    text.reset();
    return true;
  }
  // Divides rather than multiplies, so a huge count cannot overflow: with 5 bytes left, at most 2
  // units fit.
  if ((bytes.size() - at) / 2 < units) return false;
  text.emplace(units, u'\0');
  for (std::size_t i = 0; i < units; ++i) {
    (*text)[i] = static_cast<char16_t>(le::Load<std::uint16_t>(bytes, at + 2 * i));
  }
  at += 2 * std::size_t{units};
  return true;
}

bool TakeRequired(std::span<const std::uint8_t> bytes, std::size_t& at, std::u16string& text) {
  std::optional<std::u16string> taken;
  // An absent text where one is required fails the whole record.
  if (!TakeText(bytes, at, taken) || !taken) return false;
  text = std::move(*taken);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJobRecord(const JobRecord& record) {
  std::vector<std::uint8_t> out(kTextsOffset);
  const std::span<std::uint8_t> head(out);
  std::copy(kSignature.begin(), kSignature.end(), out.begin());
  le::Store<std::uint32_t>(head, 4, record.id);
  le::Store<std::uint32_t>(head, 8, static_cast<std::uint32_t>(record.state));
  le::Store<std::uint32_t>(head, 12, record.pagesSpooled);
  le::Store<std::uint32_t>(head, 16, record.pagesPrinted);
  le::Store<std::int64_t>(head, 20, record.submittedMs);
  PutText(out, record.printer);
  PutText(out, record.document);
  PutText(out, record.datatype);
  PutText(out, record.user);
  PutText(out, record.machine);
  PutText(out, record.outputFile);
  return out;
}

std::optional<JobRecord> DecodeJobRecord(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kTextsOffset ||
      !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return std::nullopt;
  }
  JobRecord record;
  record.id = le::Load<std::uint32_t>(bytes, 4);
  const auto state = le::Load<std::uint32_t>(bytes, 8);
  // States above kDeleted, the highest enumerator, are refused, so the cast below always names an
  // enumerator.
  if (state > static_cast<std::uint32_t>(JobState::kDeleted)) return std::nullopt;
  record.state = static_cast<JobState>(state);
  record.pagesSpooled = le::Load<std::uint32_t>(bytes, 12);
  record.pagesPrinted = le::Load<std::uint32_t>(bytes, 16);
  record.submittedMs = le::Load<std::int64_t>(bytes, 20);
  std::size_t at = kTextsOffset;
  // The order of these reads must match the PutText calls in EncodeJobRecord. Only the document
  // and the output file may be absent.
  if (!TakeRequired(bytes, at, record.printer) || !TakeText(bytes, at, record.document) ||
      !TakeRequired(bytes, at, record.datatype) || !TakeRequired(bytes, at, record.user) ||
      !TakeRequired(bytes, at, record.machine) || !TakeText(bytes, at, record.outputFile) ||
      at != bytes.size()) {
    return std::nullopt;
  }
  return record;
}

}  // namespace zk::spooler
