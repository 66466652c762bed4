#include "driver/graphics/datatext/data_text.h"

#include <algorithm>
#include <new>

namespace zk::datatext {
namespace {

using spool::SpoolRecordType;

// Form characters. Forms are told apart by whole UTF-16 units, so a
// character whose low byte merely equals one of these selects nothing.
constexpr char16_t kTilde = u'~';
constexpr char16_t kQuestionMark = u'?';
constexpr char16_t kCommercialAt = u'@';
constexpr char16_t kPercentSign = u'%';
constexpr char16_t kSemicolon = u';';
constexpr char16_t kEqualsSign = u'=';
constexpr char16_t kDelete = u'\u007F';

// Position (0-based) of the first data character, and the shortest data text.
constexpr std::size_t kDataStart = 3;
constexpr std::size_t kMinLength = 4;
// The sentinel forms carry a start and an end sentinel around the data.
constexpr std::size_t kMinSentinelLength = 5;

constexpr std::uint8_t kInlineDefault = 1;
constexpr std::uint8_t kInlineTypeB = 2;
constexpr std::uint8_t kInlineTypeC = 3;

// JIS II conversion: half-width katakana go out as JIS X 0201 bytes between
// SO and SI.
constexpr std::uint8_t kShiftOut = 0x0E;
constexpr std::uint8_t kShiftIn = 0x0F;
constexpr char16_t kHalfwidthKatakanaFirst = u'\uFF61';
constexpr char16_t kHalfwidthKatakanaLast = u'\uFF9F';

bool MagneticOn(const DataTextOptions& o) { return o.magneticOption == 16 || o.magneticOption == 17; }

bool ContactIcOn(const DataTextOptions& o) {
  const auto ic = o.icOption;
  return ic == 16 || ic == 17 || ic == 48 || ic == 49;
}

bool ContactlessIcOn(const DataTextOptions& o) {
  const auto ic = o.icOption;
  return ic == 32 || ic == 33 || ic == 48 || ic == 49;
}

std::size_t Limit(SpoolRecordType type, std::size_t available) {
  const auto max = TextFormMaxBytes(type);
  return max ? std::min(available, *max) : available;
}

enum class Conversion { kLowByte, kJis };

// A matched form: the record and the data characters it takes.
struct Form {
  SpoolRecordType type;
  std::u16string_view data;
  Conversion conversion = Conversion::kLowByte;
};

// "~?" and a code: the record's own option condition; the track codes
// further need inline type 1.
struct CodeForm {
  char16_t code;
  SpoolRecordType type;
  bool needsInlineDefault;
};

constexpr std::array<CodeForm, 12> kCodeForms{{
    {u'0', SpoolRecordType::REC_MAG_JIS, false},
    {u'1', SpoolRecordType::REC_MAG_TRACK1, true},
    {u'2', SpoolRecordType::REC_MAG_TRACK2, true},
    {u'3', SpoolRecordType::REC_MAG_TRACK3, true},
    {u'4', SpoolRecordType::REC_CONTACT_IC, false},
    {u'5', SpoolRecordType::REC_CONTACTLESS_IC, false},
    {u'6', SpoolRecordType::REC_MAG_TRACK1_7, true},
    {u'7', SpoolRecordType::REC_MAG_TRACK3_7, true},
    {u'8', SpoolRecordType::REC_MAG_TRACK1_8, true},
    {u'9', SpoolRecordType::REC_MAG_TRACK3_6, true},
    {kQuestionMark, SpoolRecordType::REC_MAG_EXTRA, false},
    {kCommercialAt, SpoolRecordType::REC_USER_HOOK, false},
}};

// Inline type 2: "~", the track digit, the start sentinel, the data and the
// end sentinel as the string's last character. Track 1 data longer than its
// limit go out in the longer track-1 record instead.
struct SentinelForm {
  char16_t track;
  char16_t start;
  char16_t end;
  SpoolRecordType type;
  std::optional<SpoolRecordType> overflowType;
};

constexpr std::array<SentinelForm, 6> kSentinelForms{{
    {u'1', kPercentSign, kQuestionMark, SpoolRecordType::REC_MAG_TRACK1, SpoolRecordType::REC_MAG_TRACK1_8},
    {u'1', kDelete, kDelete, SpoolRecordType::REC_MAG_TRACK1_7, std::nullopt},
    {u'2', kSemicolon, kQuestionMark, SpoolRecordType::REC_MAG_TRACK2, std::nullopt},
    {u'3', kSemicolon, kQuestionMark, SpoolRecordType::REC_MAG_TRACK3, std::nullopt},
    {u'3', kPercentSign, kQuestionMark, SpoolRecordType::REC_MAG_TRACK3_6, std::nullopt},
    {u'3', kDelete, kDelete, SpoolRecordType::REC_MAG_TRACK3_7, std::nullopt},
}};

// Inline type 3: "~", the track digit, "=" and the data.
struct EqualsForm {
  char16_t track;
  SpoolRecordType type;
};

constexpr std::array<EqualsForm, 3> kEqualsForms{{
    {u'1', SpoolRecordType::REC_MAG_TRACK1},
    {u'2', SpoolRecordType::REC_MAG_TRACK2},
    {u'3', SpoolRecordType::REC_MAG_TRACK3},
}};

std::optional<Form> MatchCodeForm(std::u16string_view text, const DataTextOptions& options) {
  const auto code = text[2];
  const auto row = std::find_if(kCodeForms.begin(), kCodeForms.end(),
                                [code](const CodeForm& f) { return f.code == code; });
  if (row == kCodeForms.end()) return std::nullopt;
  if (row->needsInlineDefault && options.inlineType != kInlineDefault) return std::nullopt;
  if (!DataRecordAllowed(row->type, options)) return std::nullopt;

  // The JIS conversion, too, reads at most as many characters as it may
  // write bytes.
  const auto data = text.substr(kDataStart);
  const auto conversion = row->type == SpoolRecordType::REC_MAG_JIS ? Conversion::kJis : Conversion::kLowByte;
  return Form{row->type, data.substr(0, Limit(row->type, data.size())), conversion};
}

std::optional<Form> MatchSentinelForm(std::u16string_view text) {
  if (text.size() < kMinSentinelLength) return std::nullopt;
  const auto track = text[1];
  const auto start = text[2];
  const auto end = text.back();
  const auto row = std::find_if(kSentinelForms.begin(), kSentinelForms.end(), [&](const SentinelForm& f) {
    return f.track == track && f.start == start && f.end == end;
  });
  if (row == kSentinelForms.end()) return std::nullopt;

  const auto data = text.substr(kDataStart, text.size() - kDataStart - 1);
  auto type = row->type;
  if (row->overflowType && data.size() > *TextFormMaxBytes(type)) type = *row->overflowType;
  return Form{type, data.substr(0, Limit(type, data.size()))};
}

std::optional<Form> MatchEqualsForm(std::u16string_view text) {
  if (text[2] != kEqualsSign) return std::nullopt;
  const auto track = text[1];
  const auto row = std::find_if(kEqualsForms.begin(), kEqualsForms.end(),
                                [track](const EqualsForm& f) { return f.track == track; });
  if (row == kEqualsForms.end()) return std::nullopt;
  const auto data = text.substr(kDataStart);
  return Form{row->type, data.substr(0, Limit(row->type, data.size()))};
}

std::optional<Form> MatchForm(std::u16string_view text, const DataTextOptions& options) {
  if (text.size() < kMinLength || text[0] != kTilde) return std::nullopt;
  if (text[1] == kQuestionMark) return MatchCodeForm(text, options);
  // The track-digit forms do not consult magneticOption.
  switch (options.inlineType) {
    case kInlineTypeB:
      return MatchSentinelForm(text);
    case kInlineTypeC:
      return MatchEqualsForm(text);
    default:
      return std::nullopt;
  }
}

std::vector<std::uint8_t> LowBytes(std::u16string_view data) {
  std::vector<std::uint8_t> bytes(data.size());
  std::transform(data.begin(), data.end(), bytes.begin(),
                 [](char16_t c) { return static_cast<std::uint8_t>(c); });
  return bytes;
}

std::vector<std::uint8_t> JisBytes(std::u16string_view data) {
  const std::size_t max = *TextFormMaxBytes(SpoolRecordType::REC_MAG_JIS);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(max);
  bool shifted = false;
  // Stops as soon as the record is full, even directly after SO or SI; no
  // SI closes a string that ends shifted.
  auto full = [&] { return bytes.size() >= max; };
  for (const char16_t c : data) {
    if (c >= kHalfwidthKatakanaFirst && c <= kHalfwidthKatakanaLast) {
      if (!shifted) {
        bytes.push_back(kShiftOut);
        shifted = true;
        if (full()) break;
      }
      // U+FF61..U+FF9F -> 0xA1..0xDF
      bytes.push_back(static_cast<std::uint8_t>(((c & 0xFF) - 0x40) | 0x80));
    } else {
      if (shifted) {
        bytes.push_back(kShiftIn);
        shifted = false;
        if (full()) break;
      }
      bytes.push_back(static_cast<std::uint8_t>(c));
    }
    if (full()) break;
  }
  return bytes;
}

}  // namespace

DataTextOptions DataTextOptions::From(const settings::PrivateDevmode& devmode) {
  return {.magneticOption = devmode.job.magneticOption,
          .icOption = devmode.job.icOption,
          .inlineType = devmode.printerSettings.inlineType};
}

bool DataRecordAllowed(SpoolRecordType type, const DataTextOptions& options) {
  switch (type) {
    case SpoolRecordType::REC_CONTACT_IC:
      return ContactIcOn(options);
    case SpoolRecordType::REC_CONTACTLESS_IC:
      return ContactlessIcOn(options);
    case SpoolRecordType::REC_MAG_JIS:
    case SpoolRecordType::REC_MAG_TRACK1:
    case SpoolRecordType::REC_MAG_TRACK2:
    case SpoolRecordType::REC_MAG_TRACK3:
    case SpoolRecordType::REC_MAG_TRACK1_7:
    case SpoolRecordType::REC_MAG_TRACK3_7:
    case SpoolRecordType::REC_MAG_TRACK1_8:
    case SpoolRecordType::REC_MAG_TRACK3_6:
    case SpoolRecordType::REC_MAG_EXTRA:
      return MagneticOn(options);
    case SpoolRecordType::REC_USER_HOOK:
      return true;
    default:
      return false;
  }
}

std::optional<DataText> ClassifyDataText(std::u16string_view text, const DataTextOptions& options) noexcept {
  const auto form = MatchForm(text, options);
  if (!form) return std::nullopt;
  DataText result{.type = form->type};
  try {
    result.payload = form->conversion == Conversion::kJis ? JisBytes(form->data) : LowBytes(form->data);
  } catch (const std::bad_alloc&) {
    result.payload.clear();
    result.dropped = true;
  }
  return result;
}

}  // namespace zk::datatext
