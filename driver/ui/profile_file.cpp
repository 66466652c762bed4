/*
 * Moves the private devmode record to and from a profile file of keyed values, row by row as
 * ProfileKeys() lists them. Saving encodes the record, turns each row into one entry (or one per
 * field of a numbered row group) by its rule, and writes the entries in that order, removing the
 * file if a write fails. Loading reads every key into a zero-filled buffer the size of the encoded
 * record and checks each value. It then copies only the loaded byte ranges over the record's own
 * encoding and decodes that, so the record changes only when the whole file is accepted.
 */
#include "driver/ui/profile_file.h"

#include "driver/settings/devmode_codec.h"
#include "driver/settings/model_tables.h"
#include "driver/ui/profile_table.h"
#include "platform/codec/little_endian.h"
#include "platform/posix/regular_file.h"
#include "platform/profile/profile.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/fixed_field.h"
#include "product/product_build.h"

#include <array>
#include <filesystem>

namespace zk::ui::profile {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte offsets of the card flags and the side mode in the encoded record.
constexpr std::size_t kCardFlags = 237;
constexpr std::size_t kSideMode = 236;
// The number the file holds for a record LUT index of −1.
constexpr std::int32_t kNoLutWritten = 100;
constexpr std::int64_t kMinCopies = 1;
constexpr std::int64_t kMaxCopies = 999;

// The digits are ASCII, so widening each char gives the UTF-16 text.
std::u16string Decimal(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Prefix P with row 3 gives the key "P3".
std::u16string Numbered(std::u16string_view prefix, std::size_t row) {
  std::u16string key(prefix);
  key += Decimal(static_cast<std::int64_t>(row));
  return key;
}

// A field as the signed number the file holds: u8 as 0..255, u32 as i32.
std::int64_t Get(const Bytes& bytes, std::size_t offset, std::uint8_t width) {
  // Any width other than 1 is read as four bytes, so 0xFFFFFFFF gives −1.
  if (width == 1) return bytes[offset];
  return static_cast<std::int32_t>(le::Load<std::uint32_t>(bytes, offset));
}

// Width 1 keeps the low byte; otherwise the low 32 bits are stored, so −1 becomes FF FF FF FF.
void Put(Bytes& bytes, std::size_t offset, std::uint8_t width, std::int64_t value) {
  if (width == 1) {
    bytes[offset] = static_cast<std::uint8_t>(value);
  } else {
    le::Store<std::uint32_t>(bytes, offset, static_cast<std::uint32_t>(value));
  }
}

std::u16string GetText(const Bytes& bytes, std::size_t offset, std::size_t units) {
  std::u16string field(units, u'\0');
  for (std::size_t i = 0; i < units; ++i) field[i] = le::Load<std::uint16_t>(bytes, offset + 2 * i);
  return std::u16string(text::FieldText(field));
}

void PutText(Bytes& bytes, std::size_t offset, std::size_t units, std::u16string_view value) {
  std::u16string field(units, u'\0');
  text::CopyToField(field, value);
  for (std::size_t i = 0; i < units; ++i) le::Store<std::uint16_t>(bytes, offset + 2 * i, field[i]);
}

// With base 1000, key offset 4 and stride 40, row 2 is at byte 1084.
std::size_t FieldOffset(const RowGroup& group, const RowKey& key, std::size_t row) {
  return group.base + key.offset + key.stride * row;
}

// Only these three rules are numbered row groups; every other rule is a single key.
const RowGroup* GroupOf(Rule rule) {
  switch (rule) {
    case Rule::kAreaRows: return &AreaRows();
    case Rule::kUvEntries: return &UvEntries();
    case Rule::kLutEntries: return &LutEntries();
    default: return nullptr;
  }
}

// Goes row by row, each row's keys in order; a key of width 0 is a text field.
void AddGroupEntries(std::vector<ProfileEntry>& entries, Section section, const RowGroup& group, const Bytes& bytes) {
  for (std::size_t row = 0; row < group.count; ++row) {
    for (const RowKey& key : group.keys) {
      const std::size_t at = FieldOffset(group, key, row);
      entries.push_back({SectionName(section), Numbered(key.prefix, row),
                         key.width ? Decimal(Get(bytes, at, key.width)) : GetText(bytes, at, key.textUnits)});
    }
  }
}

// Reads the keys of one file.
class KeyReader {
 public:
  explicit KeyReader(const std::u16string& file) : file_(file) {}
  // The profile call returns an unsigned number; the cast back to 32 bits restores negative
  // values.
  std::int64_t Int(Section section, const std::u16string& key, std::int32_t fallback) const {
    return static_cast<std::int32_t>(
        GetPrivateProfileIntW(SectionName(section).data(), key.c_str(), fallback, file_.c_str()));
  }
  std::u16string Text(Section section, const std::u16string& key, std::size_t units) const {
    std::u16string buffer(units, u'\0');
    const DWORD count = GetPrivateProfileStringW(SectionName(section).data(), key.c_str(), u"", buffer.data(),
                                                 static_cast<DWORD>(units), file_.c_str());
    buffer.resize(count);
    return buffer;
  }

 private:
  // A reference, so the caller's path must outlive the reader.
  const std::u16string& file_;
};

// Loads one group of numbered rows into `work`; false when a used flag is
// outside 0..1.
bool LoadGroup(const KeyReader& reader, Section section, const RowGroup& group, Bytes& work) {
  // An out-of-range flag marks the file invalid, but the row is still loaded as unused and the
  // later rows are still read.
  bool valid = true;
  for (std::size_t row = 0; row < group.count; ++row) {
    bool used = true;
    for (std::size_t k = 0; k < group.keys.size(); ++k) {
      const RowKey& key = group.keys[k];
      const std::size_t at = FieldOffset(group, key, row);
      const std::u16string name = Numbered(key.prefix, row);
      // The first key of a flagged group is its used flag; only 1 marks the row used, and only
      // then is the flag stored.
      if (group.usedFlag && k == 0) {
        const std::int64_t flag = reader.Int(section, name, key.defaultValue);
        if (flag != 0 && flag != 1) valid = false;
        used = flag == 1;
        if (used) Put(work, at, key.width, flag);
      } else if (!used) {
        break;  // an unused row stays all zeros
      } else if (key.width != 0) {
        Put(work, at, key.width, reader.Int(section, name, key.defaultValue));
      } else {
        PutText(work, at, key.textUnits, reader.Text(section, name, key.textUnits));
      }
    }
  }
  return valid;
}

// Rows of ink 1 beyond the record's per-side limit are loaded unused.
void LimitSpInkRows(Bytes& work, std::uint8_t limit) {
  // Counts used ink-1 rows per side, for sides 1 and 2 only, so index 0 stays unused. Within a row
  // the flag is at byte 0, the ink at 20 and the side at 24. With a limit of 2, the third such row
  // on side 1 gets its flag set to 0.
  constexpr std::int64_t kSpInk = 1;
  const RowGroup& rows = AreaRows();
  std::array<unsigned, 3> perSide{};
  for (std::size_t row = 0; row < rows.count; ++row) {
    const std::size_t at = rows.base + rows.keys[0].stride * row;
    const std::int64_t ink = Get(work, at + 20, 4);
    const std::int64_t side = Get(work, at + 24, 4);
    if (Get(work, at, 4) != 1 || ink != kSpInk || (side != 1 && side != 2)) continue;
    if (++perSide[static_cast<std::size_t>(side)] > limit) Put(work, at, 4, 0);
  }
}

// The byte ranges a successful load copies into the record.
std::vector<std::pair<std::size_t, std::size_t>> LoadedRanges() {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const KeyRow& row : ProfileKeys()) {
    if (const RowGroup* group = GroupOf(row.rule)) {
      for (std::size_t r = 0; r < group->count; ++r) {
        for (const RowKey& key : group->keys) {
          // A text key covers two bytes per unit.
          ranges.emplace_back(FieldOffset(*group, key, r), key.width ? key.width : key.textUnits * 2);
        }
      }
      continue;
    }
    switch (row.rule) {
      case Rule::kDeviceText:
      // Device text and version are only written, never loaded.
      case Rule::kDeviceVersion: break;
      case Rule::kThreeWords: ranges.emplace_back(row.offset, 12); break;
      case Rule::kSetupCard:
      case Rule::kSetupPortrait:
      case Rule::kSetupCopies:
        ranges.emplace_back(row.offset, row.width);
        // These setup values also live at a second offset, four bytes wide.
        ranges.emplace_back(row.alsoOffset, 4);
        break;
      default: ranges.emplace_back(row.offset, row.width); break;
    }
  }
  // Bytes with no key are copied too, taking whatever `work` holds there.
  for (const std::size_t at : KeylessSettingBytes()) ranges.emplace_back(at, 1);
  return ranges;
}

}  // namespace

std::vector<ProfileEntry> ProfileEntries(const settings::PrivateDevmode& record, const SetupValues& setup) {
  // Every value comes from these bytes except under the rules that take the setup values, the
  // build or the model.
  const Bytes bytes = settings::EncodePrivateDevmode(record);
  std::vector<ProfileEntry> entries;
  for (const KeyRow& row : ProfileKeys()) {
    if (const RowGroup* group = GroupOf(row.rule)) {
      AddGroupEntries(entries, row.section, *group, bytes);
      continue;
    }
    std::int64_t value = 0;
    std::u16string text;
    switch (row.rule) {
      case Rule::kDeviceText: text = product::CurrentBuild().shown.driverTitle; break;
      case Rule::kDeviceVersion: value = settings::kDriverVersion; break;
      // The model's first card id, whatever the record holds.
      case Rule::kSetupCard: value = settings::Model().cards.front().cardId; break;
      case Rule::kSetupPortrait: value = setup.portrait ? 1 : 2; break;
      case Rule::kSetupCopies: value = setup.copies; break;
      case Rule::kTurnOver: value = setup.turnOver ? settings::kCardTurnOverAfterLoad : 0; break;
      // Only the high four bits of the card flags.
      case Rule::kBackFirst: value = bytes[kCardFlags] & 0xF0; break;
      // The file holds the value plus 100, so −5 is written as 95.
      case Rule::kPlus100: value = Get(bytes, row.offset, row.width) + 100; break;
      case Rule::kLutIndex: {
        value = Get(bytes, row.offset, row.width);
        if (value == -1) value = kNoLutWritten;
        break;
      }
      default: value = Get(bytes, row.offset, row.width); break;
    }
    entries.push_back({SectionName(row.section), std::u16string(row.key),
                       row.rule == Rule::kDeviceText ? text : Decimal(value)});
  }
  return entries;
}

SaveResult SaveProfileFile(const std::u16string& windowsPath, const settings::PrivateDevmode& record,
                           const SetupValues& setup, const KeyWriter& writer) {
  // Bad copies are refused before the file is touched.
  if (setup.copies < kMinCopies || setup.copies > kMaxCopies) return SaveResult::kBadCopies;
  const auto host = sysroot::HostPath(windowsPath);
  if (!host) return SaveResult::kCannotCreate;
  if (!posix::CreateRegularFile(*host)) return SaveResult::kCannotCreate;
  // A writer that tests false falls back to WritePrivateProfileStringW.
  const KeyWriter write = writer ? writer : [](const ProfileEntry& entry, const std::u16string& file) {
    const std::u16string section(entry.section);
    return WritePrivateProfileStringW(section.c_str(), entry.key.c_str(), entry.value.c_str(), file.c_str()) != 0;
  };
  for (const ProfileEntry& entry : ProfileEntries(record, setup)) {
    // The first failed write removes the new file; any error from the removal is ignored, and
    // kCannotWrite is still returned.
    if (!write(entry, windowsPath)) {
      std::error_code ignored;
      std::filesystem::remove(*host, ignored);
      return SaveResult::kCannotWrite;
    }
  }
  return SaveResult::kSaved;
}

bool LoadProfileFile(const std::u16string& windowsPath, settings::PrivateDevmode& record) {
  const KeyReader reader(windowsPath);
  // Every byte starts at zero, so an absent or refused value stays 0 here.
  Bytes work(settings::kPrivateDevmodeSize, 0);
  bool valid = true;
  for (const KeyRow& row : ProfileKeys()) {
    if (const RowGroup* group = GroupOf(row.rule)) {
      // LoadGroup is called before the &&, so groups load even after the file has been marked
      // invalid.
      valid = LoadGroup(reader, row.section, *group, work) && valid;
      continue;
    }
    if (row.rule == Rule::kDeviceText || row.rule == Rule::kDeviceVersion) continue;
    const std::int64_t value = reader.Int(row.section, std::u16string(row.key), row.defaultValue);
    bool accepted = row.accept(value);
    // Relies on the byte at alsoOffset being loaded by an earlier row, since `work` fills in table
    // order.
    if (row.rule == Rule::kUvText && (work[row.alsoOffset] & 1) == 0) {
      // A side without text extraction may hold any colour: the UV-ink
      // dialog stores black and white there, and its profile must load.
      accepted = value >= 0 && value <= 0xFFFFFF;
    }
    // A refused value stays 0 and the loop goes on; the load fails only after all rows are read.
    if (!accepted) {
      valid = false;
      continue;
    }
    switch (row.rule) {
      case Rule::kPlus100: Put(work, row.offset, row.width, value - 100); break;
      case Rule::kLutIndex: Put(work, row.offset, row.width, value == kNoLutWritten ? -1 : value); break;
      case Rule::kThreeWords:
        // One value fills all three words.
        for (std::size_t word = 0; word < 3; ++word) Put(work, row.offset + 4 * word, 4, value);
        break;
      case Rule::kTurnOver:
        if (value & settings::kCardTurnOverAfterLoad) work[kCardFlags] |= settings::kCardTurnOverAfterLoad;
        break;
      case Rule::kBackFirst:
        // Back side first is kept only when the side mode, loaded by an earlier row, is both
        // sides.
        if ((value & settings::kCardBackSideFirst) && work[kSideMode] == settings::kSidesBoth) work[kCardFlags] |= settings::kCardBackSideFirst;
        break;
      case Rule::kSetupCard:
      case Rule::kSetupPortrait:
      case Rule::kSetupCopies:
        Put(work, row.offset, row.width, value);
        Put(work, row.alsoOffset, 4, value);
        break;
      default: Put(work, row.offset, row.width, value); break;
    }
  }
  // The energies go in together, falling; a refused one is still 0 here.
  const std::int64_t e1 = Get(work, 8860, 4), e2 = Get(work, 8864, 4), e3 = Get(work, 8868, 4);
  // The three energies must not rise: 30, 20, 20 passes, while 20, 30, 10 fails.
  if (!(e1 >= e2 && e1 >= e3 && e2 >= e3)) valid = false;
  if (!valid) return false;
  // Uses the limit the current record holds.
  LimitSpInkRows(work, record.job.areaRectLimit);

  // Starting from the record's own encoding keeps every byte outside the loaded ranges.
  Bytes bytes = settings::EncodePrivateDevmode(record);
  for (const auto& [offset, length] : LoadedRanges()) {
    std::copy_n(work.begin() + static_cast<std::ptrdiff_t>(offset), length,
                bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  // The record is written only here, after every check has passed.
  settings::DecodePrivateDevmode(std::span<const std::uint8_t, settings::kPrivateDevmodeSize>(bytes), record);
  return true;
}

}  // namespace zk::ui::profile
