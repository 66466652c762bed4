/*
 * Converts between the settings record and the byte forms the printer uses over USB, without
 * touching a printer. Constant tables tie each one-byte record field to its byte in a mode page
 * and its byte in the select page. The page byte is the item table's USB sense byte less the sense
 * header. Decoding, restoring from the backup and encoding all walk the same tables, so one entry
 * keeps the three in step. The network page also carries IPv4 addresses, the printer name and
 * trailing bytes that `kept` holds from a read until a later write. Counters, INQUIRY versions and
 * job information are decoded from their own buffers, with offsets taken straight from the item
 * tables.
 */
#include "statusmonitor/settings_pages.h"

#include <algorithm>
#include <array>

#include "platform/codec/big_endian.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;
namespace P = printer::property;
namespace St = printer::status;
using printer::ItemDefinition;

using Int16Field = std::int16_t SettingsRecord::*;
using AddressField = Ipv4Bytes SettingsRecord::*;

// Marks a field that is decoded from its page but never written into the select page; EncodeBytes
// skips it. It is negative, so selectByte must be a signed int.
constexpr int kNotWritten = -1;

// A one-byte value of a mode page: its byte in the page (page code = byte
// 0) and in the select page.
struct ByteField {
  Int16Field field;
  std::size_t pageByte;
  // A signed int so it can hold kNotWritten; any other value is used unchecked as an index into
  // the select vector.
  int selectByte;
};

// Places come from the item's USB place, so the record and the printer's
// item tables cannot drift apart.
constexpr std::size_t PageByte(std::size_t senseByte) { return senseByte - printer::kModeSenseHeaderSize; }

// Example: with the 4-byte sense header, an item whose USB sense byte is 10 lands at page byte 6.
// That is the index into the reply after the header is cut off.
constexpr std::size_t PageByteOf(std::span<const ItemDefinition> table, std::uint8_t id) {
  return PageByte(static_cast<std::size_t>(printer::FindDefinition(table, id)->usb.senseByte));
}

// The select byte is taken as the item table gives it, not shifted by the header the way the page
// byte is.
constexpr ByteField Item(Int16Field field, std::span<const ItemDefinition> table, std::uint8_t id) {
  return {field, PageByteOf(table, id), printer::FindDefinition(table, id)->usb.selectByte};
}

// The print settings page; this one list serves decode, restore and encode. ribbonType is the only
// entry placed by a constant rather than an item, and it is read-only here.
constexpr std::array<ByteField, 25> kPrintSettingsFields{{
    Item(&SettingsRecord::magEncoderKind, printer::kPropertyItems, P::kMagneticEncoderKind),
    Item(&SettingsRecord::contactIcEncoder, printer::kSettingItems, S::kContactIcEncoder),
    Item(&SettingsRecord::contactlessIcEncoder, printer::kSettingItems, S::kContactlessIcEncoder),
    Item(&SettingsRecord::filmLevel, printer::kStatusItems, St::kMediaLevel10),
    Item(&SettingsRecord::inkLevel, printer::kStatusItems, St::kMediaLevel50),
    Item(&SettingsRecord::cardLevel, printer::kStatusItems, St::kSupplyState),
    {&SettingsRecord::ribbonType, PageByte(printer::kPrintSettingsRibbonKindSenseByte), kNotWritten},
    Item(&SettingsRecord::filmKind, printer::kSettingItems, S::kFilmKind),
    Item(&SettingsRecord::cardThickness, printer::kSettingItems, S::kCardKind),
    Item(&SettingsRecord::retransferTemperature, printer::kSettingItems, S::kRetransferTemperature),
    Item(&SettingsRecord::retransferSpeedFront, printer::kSettingItems, S::kRetransferSpeedFront),
    Item(&SettingsRecord::retransferSpeedBack, printer::kSettingItems, S::kRetransferSpeedBack),
    Item(&SettingsRecord::curlRow, printer::kSettingItems, S::kCurlTemperature),
    Item(&SettingsRecord::curlColumn, printer::kSettingItems, S::kCurlSpeed),
    Item(&SettingsRecord::coolingWait, printer::kSettingItems, S::kCoolingWait),
    Item(&SettingsRecord::resinKDensity, printer::kSettingItems, S::kResinKLevel),
    Item(&SettingsRecord::resinKMode, printer::kSettingItems, S::kResinKMode),
    Item(&SettingsRecord::uvDensity, printer::kSettingItems, S::kUvLevel),
    Item(&SettingsRecord::specialInk2Density, printer::kSettingItems, S::kSpecialInk2Level),
    Item(&SettingsRecord::buzzer, printer::kSettingItems, S::kBuzzer),
    Item(&SettingsRecord::powerSaveDelay, printer::kSettingItems, S::kPowerSaveDelay),
    Item(&SettingsRecord::filmPeel, printer::kSettingItems, S::kFilmPeelJis),
    Item(&SettingsRecord::laminateStandby, printer::kSettingItems, S::kLaminateStandby),
    Item(&SettingsRecord::kYmcSaving, printer::kSettingItems, S::kKymcSaving),
    Item(&SettingsRecord::lowTempStandby, printer::kSettingItems, S::kLowTemperatureStandby),
}};

// The magnetic page's two fields, read and written with the same offsets as the item table.
constexpr std::array<ByteField, 2> kMagneticFields{{
    Item(&SettingsRecord::isoCoercivity, printer::kSettingItems, S::kCoercivity),
    Item(&SettingsRecord::magRetries, printer::kSettingItems, S::kMagneticRetries),
}};

// The network page's one-byte fields. Its addresses, name and trailing bytes are handled apart
// because they span several bytes.
constexpr std::array<ByteField, 3> kNetworkFields{{
    Item(&SettingsRecord::sessionTimeout, printer::kSettingItems, S::kSessionTimeout),
    Item(&SettingsRecord::addressMode, printer::kSettingItems, S::kAddressMode),
    Item(&SettingsRecord::startupInterface, printer::kSettingItems, S::kStartupInterface),
}};

// A 4-byte IPv4 field of the network page. It has no select byte of its own because the select
// page uses the same offset.
struct AddressPlace {
  AddressField field;
  std::size_t pageByte;  // the select page has it at the same byte
};

constexpr AddressPlace Address(AddressField field, std::uint8_t id) {
  return {field, PageByteOf(printer::kSettingItems, id)};
}

constexpr std::array<AddressPlace, 3> kAddressFields{{
    Address(&SettingsRecord::ipAddress, S::kIpAddress),
    Address(&SettingsRecord::subnetMask, S::kSubnetMask),
    Address(&SettingsRecord::gateway, S::kGateway),
}};

// kNameByte plus kPrinterNameMax is where the kept trailing bytes begin, so name and kept bytes
// are contiguous in both pages.
constexpr std::size_t kNameByte = PageByteOf(printer::kSettingItems, S::kPrinterName);
// The ribbon page reads the ribbon type through the status item. The print settings page reads the
// same record field through its own constant, so whichever page is decoded last sets it.
constexpr ByteField kRibbonType = Item(&SettingsRecord::ribbonType, printer::kStatusItems, St::kRibbonKind);
constexpr std::size_t kRibbonRemainingByte = PageByteOf(printer::kStatusItems, St::kRibbonRemaining);
constexpr std::size_t kRibbonLotByte = PageByteOf(printer::kStatusItems, St::kRibbonBatch);

// The unnamed bytes sit at the same byte in the sense page as in the select page.
static_assert(kNameByte + kPrinterNameMax == printer::kNetworkPageRestFirst);

// The bytes [first, first + count) of `data`, or an empty span when they
// are not all there.
std::span<const std::uint8_t> Bytes(std::span<const std::uint8_t> data, std::size_t first, std::size_t count) {
  // Written as a subtraction so that first + count cannot overflow. Example: size 10, first 8,
  // count 4 gives 10 - 8 = 2 < 4, so the span is empty.
  if (first > data.size() || data.size() - first < count) return {};
  return data.subspan(first, count);
}

void DecodeBytes(std::span<const ByteField> fields, std::span<const std::uint8_t> page, SettingsRecord& record) {
  for (const ByteField& f : fields) {
    // A byte beyond a short page leaves the field as it was. A decoded value widens to 0..255 in
    // the int16 field.
    if (f.pageByte < page.size()) record.*f.field = page[f.pageByte];
  }
}

// Used by RestorePageFields. Every listed field is copied back, even ones the failed page would
// not have reached.
void CopyFields(std::span<const ByteField> fields, SettingsRecord& record, const SettingsBackup& backup) {
  for (const ByteField& f : fields) record.*f.field = backup.*f.field;
}

void EncodeBytes(std::span<const ByteField> fields, const SettingsRecord& record, std::span<std::uint8_t> select) {
  for (const ByteField& f : fields) {
    // static_cast keeps only the low 8 bits of the int16. Example: a field holding 300 is sent as
    // 44.
    if (f.selectByte != kNotWritten) select[static_cast<std::size_t>(f.selectByte)] = static_cast<std::uint8_t>(record.*f.field);
  }
}

// Dereferences the lookup unchecked. Its only caller reaches it after IsWritePage has passed.
const printer::ModePageDefinition& Definition(std::uint8_t page) { return *printer::FindModePage(page); }

}  // namespace

// The four pages DecodeModePage accepts; any other code is rejected before its reply is touched.
bool IsReadPage(std::uint8_t page) {
  return page == printer::kRibbonPageCode || page == printer::kPrintSettingsPageCode ||
         page == printer::kMagneticPageCode || page == printer::kNetworkPageCode;
}

// The ribbon page is read but never written, so EncodeSelectPage returns an empty vector for it.
bool IsWritePage(std::uint8_t page) { return page != printer::kRibbonPageCode && IsReadPage(page); }

bool DecodeModePage(std::uint8_t page, std::span<const std::uint8_t> reply, SettingsRecord& record,
                    NetworkPageKept& kept) {
  // The page code byte inside the reply must match the page asked for. A reply of another page
  // leaves record and kept unchanged.
  if (!IsReadPage(page) || reply.size() <= printer::kSensePageCodeByte ||
      reply[printer::kSensePageCodeByte] != page) {
    return false;
  }
  // Offsets in the field tables count from the page code byte, so the sense header is dropped
  // here.
  const std::span<const std::uint8_t> bytes = reply.subspan(printer::kModeSenseHeaderSize);
  switch (page) {
    case printer::kRibbonPageCode: {
      DecodeBytes(std::span(&kRibbonType, 1), bytes, record);
      // The prints-left count is a big-endian 16-bit value, so it fits ribbonRemaining's 0..65535.
      if (const auto remaining = Bytes(bytes, kRibbonRemainingByte, 2); !remaining.empty()) {
        record.ribbonRemaining = be::Load<std::uint16_t>(remaining, 0);
      }
      // The lot text ends at its first NUL, or at kRibbonLotMax bytes when there is none.
      if (const auto lot = Bytes(bytes, kRibbonLotByte, kRibbonLotMax); !lot.empty()) record.ribbonLot = TextUpToNul(lot);
      break;
    }
    case printer::kPrintSettingsPageCode: DecodeBytes(kPrintSettingsFields, bytes, record); break;
    case printer::kMagneticPageCode: DecodeBytes(kMagneticFields, bytes, record); break;
    case printer::kNetworkPageCode: {
      for (const AddressPlace& a : kAddressFields) {
        if (const auto octets = Bytes(bytes, a.pageByte, 4); !octets.empty()) {
          std::copy(octets.begin(), octets.end(), (record.*a.field).begin());
        }
      }
      DecodeBytes(kNetworkFields, bytes, record);
      if (const auto name = Bytes(bytes, kNameByte, kPrinterNameMax); !name.empty()) record.printerName = TextUpToNul(name);
      // Only copied when all kept.size() bytes are present; a short reply leaves kept from the
      // last full read.
      if (const auto rest = Bytes(bytes, printer::kNetworkPageRestFirst, kept.size()); !rest.empty()) {
        std::copy(rest.begin(), rest.end(), kept.begin());
      }
      break;
    }
    default: break;
  }
  // True once the page code matched, even if a short reply filled none of the fields.
  return true;
}

// Restores the same fields DecodeModePage sets for each page. The network page's kept bytes are
// not reset, so a later write still sends the last good read's bytes.
void RestorePageFields(std::uint8_t page, SettingsRecord& record, const SettingsBackup& backup) {
  switch (page) {
    case printer::kRibbonPageCode:
      record.ribbonType = backup.ribbonType;
      record.ribbonRemaining = backup.ribbonRemaining;
      record.ribbonLot = backup.ribbonLot;
      break;
    case printer::kPrintSettingsPageCode: CopyFields(kPrintSettingsFields, record, backup); break;
    case printer::kMagneticPageCode: CopyFields(kMagneticFields, record, backup); break;
    case printer::kNetworkPageCode:
      for (const AddressPlace& a : kAddressFields) record.*a.field = backup.*a.field;
      CopyFields(kNetworkFields, record, backup);
      record.printerName = backup.printerName;
      break;
    default: break;
  }
}

std::vector<std::uint8_t> EncodeSelectPage(std::uint8_t page, const SettingsRecord& record,
                                           const NetworkPageKept& kept) {
  if (!IsWritePage(page)) return {};
  const printer::ModePageDefinition& definition = Definition(page);
  // Every byte starts at kKeepPrinterValue, so a byte no table names leaves the printer's own
  // value unchanged.
  std::vector<std::uint8_t> select(definition.selectLength, printer::kKeepPrinterValue);
  select[printer::kSelectPageCodeByte] = page;
  select[printer::kSelectPageLengthByte] = printer::SelectPageLength(definition);
  switch (page) {
    case printer::kPrintSettingsPageCode: EncodeBytes(kPrintSettingsFields, record, select); break;
    case printer::kMagneticPageCode: EncodeBytes(kMagneticFields, record, select); break;
    case printer::kNetworkPageCode: {
      for (const AddressPlace& a : kAddressFields) {
        // The select page takes the addresses at the same byte as the sense page (see
        // AddressPlace).
        std::copy((record.*a.field).begin(), (record.*a.field).end(), select.begin() + static_cast<std::ptrdiff_t>(a.pageByte));
      }
      EncodeBytes(kNetworkFields, record, select);
      // The name ends at its NUL; a full one has none.
      const std::size_t length = std::min({record.printerName.find('\0'), record.printerName.size(), kPrinterNameMax});
      // The name area is cleared before the copy, so a short name is NUL-padded rather than
      // followed by kKeepPrinterValue bytes.
      std::fill_n(select.begin() + static_cast<std::ptrdiff_t>(kNameByte), kPrinterNameMax, std::uint8_t{0});
      std::copy_n(record.printerName.begin(), length, select.begin() + static_cast<std::ptrdiff_t>(kNameByte));
      // The trailing bytes go back as the last full read had them. With no read yet, kept's zero
      // fill is sent.
      std::copy(kept.begin(), kept.end(), select.begin() + static_cast<std::ptrdiff_t>(printer::kNetworkPageRestFirst));
      break;
    }
    default: break;
  }
  return select;
}

std::int32_t CounterValue(std::uint32_t raw) {
  // Example: 0x80000000 and above become 0; 1000 stays 1000.
  return raw > static_cast<std::uint32_t>(INT32_MAX) ? 0 : static_cast<std::int32_t>(raw);
}

// Only the first byte is checked; each counter is then filled only if its 4 bytes lie inside
// `data`.
bool DecodeCounterLog(std::span<const std::uint8_t> data, SettingsRecord& record) {
  if (data.empty() || data[0] != printer::kCounterLogPageCode) return false;
  const std::pair<std::int32_t SettingsRecord::*, std::uint8_t> counters[] = {
      {&SettingsRecord::totalCardCount, St::kCounterTotal},
      {&SettingsRecord::cardCount, St::kCounterSinceReset},
      {&SettingsRecord::headPrintCount, St::kCounterHead},
      {&SettingsRecord::cleaningCount, St::kCounterCleaning},
  };
  for (const auto& [field, id] : counters) {
    // These offsets index the log data directly: unlike mode pages, no header is removed first.
    const auto at = static_cast<std::size_t>(printer::FindDefinition(printer::kStatusItems, id)->usb.senseByte);
    if (const auto value = Bytes(data, at, 4); !value.empty()) record.*field = CounterValue(be::Load<std::uint32_t>(value, 0));
  }
  return true;
}

std::string TextUpToNul(std::span<const std::uint8_t> bytes) {
  // Without a zero byte the whole span becomes the text.
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0}));
}

std::string VersionText(std::span<const std::uint8_t> bytes) {
  // The span is cut to kVersionTextSize before the NUL search, so an unterminated field gives at
  // most that many characters.
  return TextUpToNul(bytes.first(std::min(bytes.size(), printer::kVersionTextSize)));
}

void DecodeInquiry(std::span<const std::uint8_t> data, UnitVersions& versions) {
  // INQUIRY offsets are the property items' sense bytes, used unshifted.
  const auto place = [](std::uint8_t id) {
    return static_cast<std::size_t>(printer::FindDefinition(printer::kPropertyItems, id)->usb.senseByte);
  };
  for (const auto& [field, id] : kVersionTextItems) {
    if (const auto text = Bytes(data, place(id), printer::kVersionTextSize); !text.empty()) versions.*field = VersionText(text);
  }
  // config and table are single bytes, each read only when its offset lies inside `data`.
  if (place(P::kConfigNumber) < data.size()) versions.config = data[place(P::kConfigNumber)];
  if (place(P::kTableNumber) < data.size()) versions.table = data[place(P::kTableNumber)];
}

JobLists JobListsOf(const printer::JobInfo& info) {
  JobLists jobs;
  jobs.userNames = {info.userName};
  jobs.documentNames = {info.documentName};
  // Each list always holds exactly one entry here. count is 1 when either name is non-empty, else
  // 0.
  jobs.count = info.userName.empty() && info.documentName.empty() ? 0 : 1;
  return jobs;
}

}  // namespace zk::statmon
