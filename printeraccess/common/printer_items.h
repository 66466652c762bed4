// The printer's data as numbered items: the setting, property and status item
// numbers, each item's value length and its place in the USB encoding, the
// PrinterItem framing and the walk over a list of items. One definition for
// both libraries, the port monitors, the status monitor, the driver and the
// emulator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zk::printer {

// A one-byte setting of 255 leaves the printer's own value.
inline constexpr std::uint8_t kKeepPrinterValue = 255;

// SettingItemId.
namespace setting {
inline constexpr std::uint8_t kPrinterName = 1;
inline constexpr std::uint8_t kStartupInterface = 2;
inline constexpr std::uint8_t kIpAddress = 3;
inline constexpr std::uint8_t kSubnetMask = 4;
inline constexpr std::uint8_t kGateway = 5;
inline constexpr std::uint8_t kAddressMode = 6;
inline constexpr std::uint8_t kSessionTimeout = 7;
inline constexpr std::uint8_t kIpsecOn = 8;
inline constexpr std::uint8_t kIpsecMode = 9;
inline constexpr std::uint8_t kClock = 10;
inline constexpr std::uint8_t kCardKind = 20;
inline constexpr std::uint8_t kBuzzer = 22;
inline constexpr std::uint8_t kPowerSaveDelay = 24;
inline constexpr std::uint8_t kContactIcEncoder = 25;
inline constexpr std::uint8_t kContactlessIcEncoder = 26;
inline constexpr std::uint8_t kMagneticRetries = 40;
inline constexpr std::uint8_t kCoercivity = 42;
inline constexpr std::uint8_t kCounterReset = 50;
inline constexpr std::uint8_t kFilmKind = 51;
inline constexpr std::uint8_t kResinKLevel = 70;
inline constexpr std::uint8_t kResinKMode = 71;
inline constexpr std::uint8_t kUvLevel = 74;
inline constexpr std::uint8_t kSpecialInk2Level = 75;
inline constexpr std::uint8_t kRetransferTemperature = 76;
inline constexpr std::uint8_t kRetransferSpeedFront = 77;
inline constexpr std::uint8_t kRetransferSpeedBack = 78;
inline constexpr std::uint8_t kCurlTemperature = 79;
inline constexpr std::uint8_t kCurlSpeed = 80;
inline constexpr std::uint8_t kFilmPeelJis = 85;
inline constexpr std::uint8_t kLaminateStandby = 86;
inline constexpr std::uint8_t kCoolingWait = 87;
inline constexpr std::uint8_t kKymcSaving = 91;
inline constexpr std::uint8_t kLowTemperatureStandby = 92;
inline constexpr std::uint8_t kLaminateMode = 200;
inline constexpr std::uint8_t kLaminateAFirst = 201;  // patch position, temperature, speed, fan, cool time
inline constexpr std::uint8_t kLaminateBFirst = 206;
inline constexpr std::uint8_t kLaminateSideItems = 5;
}  // namespace setting

// Values with a fixed meaning.
inline constexpr std::uint8_t kCurlCorrectionOff = 10;      // setting 79
inline constexpr std::uint8_t kCurlSpeedWhenOff = 4;        // setting 80 with 79 off
inline constexpr std::uint8_t kRetransferSpeedScale = 12;   // settings 77, 78: 12 - grid column
enum class LaminateMode : std::uint8_t { kSideA = 0, kBoth = 1, kPassThrough = 2, kSideB = 3 };

// PropertyItemId.
namespace property {
inline constexpr std::uint8_t kMacAddress = 3;
inline constexpr std::uint8_t kIdentity = 13;
inline constexpr std::uint8_t kFirmwareVersion = 30;
inline constexpr std::uint8_t kConfigNumber = 31;
inline constexpr std::uint8_t kTableNumber = 32;
inline constexpr std::uint8_t kMagneticUnitVersion = 33;
inline constexpr std::uint8_t kIcUnitVersion = 34;
inline constexpr std::uint8_t kLaminator1Version = 35;
inline constexpr std::uint8_t kLaminator2Version = 36;
inline constexpr std::uint8_t kFlipperVersion = 37;
inline constexpr std::uint8_t kMagneticEncoderKind = 50;
}  // namespace property

// StatusItemId.
namespace status {
inline constexpr std::uint8_t kCondition = 1;
inline constexpr std::uint8_t kSupplyState = 10;
inline constexpr std::uint8_t kMediaLevel50 = 11;
inline constexpr std::uint8_t kMediaLevel10 = 12;
inline constexpr std::uint8_t kRibbonKind = 13;
inline constexpr std::uint8_t kRibbonRemaining = 14;
inline constexpr std::uint8_t kRibbonBatch = 15;
inline constexpr std::uint8_t kCounterSinceReset = 30;
inline constexpr std::uint8_t kCounterTotal = 31;
inline constexpr std::uint8_t kCounterHead = 32;
inline constexpr std::uint8_t kCounterCleaning = 33;
}  // namespace status

// Where an item lives in the USB encoding.
enum class UsbPlaceKind : std::uint8_t { kModePage, kLogPage, kBuffer, kInquiry, kLogSelect };

struct UsbPlace {
  UsbPlaceKind kind = UsbPlaceKind::kModePage;
  std::uint8_t code = 0;            // page, log page or buffer id
  std::int16_t senseByte = -1;      // from the start of the MODE SENSE / LOG SENSE / INQUIRY data
  std::int16_t selectByte = -1;     // from the start of the MODE SELECT data; -1 read only
};

struct ItemDefinition {
  std::uint8_t id = 0;
  std::uint8_t valueLength = 1;
  UsbPlace usb;
};

namespace detail {
constexpr UsbPlace Page(std::uint8_t page, int sense, int select) {
  return {UsbPlaceKind::kModePage, page, static_cast<std::int16_t>(sense), static_cast<std::int16_t>(select)};
}
constexpr UsbPlace Buffer(std::uint8_t id) { return {UsbPlaceKind::kBuffer, id, -1, -1}; }
constexpr UsbPlace Log(std::uint8_t page, int sense) {
  return {UsbPlaceKind::kLogPage, page, static_cast<std::int16_t>(sense), -1};
}
constexpr UsbPlace Inquiry(int byte) { return {UsbPlaceKind::kInquiry, 0, static_cast<std::int16_t>(byte), -1}; }
}  // namespace detail

// The mode page codes the items refer to (their layouts: mode_pages.h).
inline constexpr std::uint8_t kRibbonPageCode = 0x23;
inline constexpr std::uint8_t kPrintSettingsPageCode = 0x28;
inline constexpr std::uint8_t kMagneticPageCode = 0x2A;
inline constexpr std::uint8_t kLaminatorPageCode = 0x2C;
inline constexpr std::uint8_t kNetworkPageCode = 0x2D;
inline constexpr std::uint8_t kCounterLogPageCode = 0x38;
inline constexpr std::uint8_t kStatusLogPageCode = 0x39;

inline constexpr auto kSettingItems = [] {
  using namespace detail;
  using namespace setting;
  constexpr auto P = kPrintSettingsPageCode;
  constexpr auto L = kLaminatorPageCode;
  return std::array<ItemDefinition, 44>{{
      {kPrinterName, 10, Page(kNetworkPageCode, 21, 17)},
      {kStartupInterface, 1, Page(kNetworkPageCode, 20, 16)},
      {kIpAddress, 4, Page(kNetworkPageCode, 6, 2)},
      {kSubnetMask, 4, Page(kNetworkPageCode, 10, 6)},
      {kGateway, 4, Page(kNetworkPageCode, 14, 10)},
      {kAddressMode, 1, Page(kNetworkPageCode, 19, 15)},
      {kSessionTimeout, 1, Page(kNetworkPageCode, 18, 14)},
      {kIpsecOn, 1, Buffer(0xA0)},
      {kIpsecMode, 1, Buffer(0xA0)},
      {kClock, 8, Buffer(0xA1)},
      {kCardKind, 1, Page(P, 26, 19)},
      {kBuzzer, 1, Page(P, 49, 21)},
      {kPowerSaveDelay, 1, Page(P, 50, 22)},
      {kContactIcEncoder, 1, Page(P, 22, 2)},
      {kContactlessIcEncoder, 1, Page(P, 23, 3)},
      {kMagneticRetries, 1, Page(kMagneticPageCode, 11, 7)},
      {kCoercivity, 1, Page(kMagneticPageCode, 6, 2)},
      {kCounterReset, 4, {UsbPlaceKind::kLogSelect, kCounterLogPageCode, -1, -1}},
      {kFilmKind, 1, Page(P, 24, 17)},
      {kResinKLevel, 1, Page(P, 45, 13)},
      {kResinKMode, 1, Page(P, 46, 14)},
      {kUvLevel, 1, Page(P, 47, 15)},
      {kSpecialInk2Level, 1, Page(P, 48, 16)},
      {kRetransferTemperature, 1, Page(P, 37, 4)},
      {kRetransferSpeedFront, 1, Page(P, 38, 5)},
      {kRetransferSpeedBack, 1, Page(P, 39, 6)},
      {kCurlTemperature, 1, Page(P, 40, 7)},
      {kCurlSpeed, 1, Page(P, 41, 8)},
      {kFilmPeelJis, 1, Page(P, 20, 11)},
      {kLaminateStandby, 1, Page(P, 27, 12)},
      {kCoolingWait, 1, Page(P, 43, 10)},
      {kKymcSaving, 1, Page(P, 13, 9)},
      {kLowTemperatureStandby, 1, Page(P, 12, 18)},
      {kLaminateMode, 1, Page(L, -1, 2)},
      {201, 1, Page(L, -1, 4)},
      {202, 1, Page(L, -1, 5)},
      {203, 1, Page(L, -1, 6)},
      {204, 1, Page(L, -1, 7)},
      {205, 1, Page(L, -1, 8)},
      {206, 1, Page(L, -1, 15)},
      {207, 1, Page(L, -1, 16)},
      {208, 1, Page(L, -1, 17)},
      {209, 1, Page(L, -1, 18)},
      {210, 1, Page(L, -1, 19)},
  }};
}();

inline constexpr auto kPropertyItems = [] {
  using namespace detail;
  using namespace property;
  return std::array<ItemDefinition, 11>{{
      {kMacAddress, 6, Buffer(0x70)},
      {kIdentity, 8, Buffer(0xB0)},
      {kFirmwareVersion, 4, Inquiry(32)},
      {kMagneticUnitVersion, 4, Inquiry(36)},
      {kIcUnitVersion, 4, Inquiry(40)},
      {kLaminator1Version, 4, Inquiry(44)},
      {kLaminator2Version, 4, Inquiry(50)},
      {kFlipperVersion, 4, Inquiry(54)},
      {kConfigNumber, 1, Inquiry(48)},
      {kTableNumber, 1, Inquiry(49)},
      {kMagneticEncoderKind, 1, Page(kPrintSettingsPageCode, 21, -1)},
  }};
}();

inline constexpr auto kStatusItems = [] {
  using namespace detail;
  using namespace status;
  return std::array<ItemDefinition, 11>{{
      {kCondition, 4, Log(kStatusLogPageCode, 32)},
      {kSupplyState, 1, Page(kPrintSettingsPageCode, 53, -1)},
      {kMediaLevel50, 1, Page(kPrintSettingsPageCode, 52, -1)},
      {kMediaLevel10, 1, Page(kPrintSettingsPageCode, 51, -1)},
      {kRibbonKind, 1, Page(kRibbonPageCode, 6, -1)},
      {kRibbonRemaining, 2, Page(kRibbonPageCode, 8, -1)},
      {kRibbonBatch, 6, Page(kRibbonPageCode, 12, -1)},
      {kCounterTotal, 4, Log(kCounterLogPageCode, 8)},
      {kCounterSinceReset, 4, Log(kCounterLogPageCode, 16)},
      {kCounterHead, 4, Log(kCounterLogPageCode, 24)},
      {kCounterCleaning, 4, Log(kCounterLogPageCode, 32)},
  }};
}();

// The definition of item `id` in `table`, if it has one.
constexpr const ItemDefinition* FindDefinition(std::span<const ItemDefinition> table, std::uint8_t id) {
  for (const ItemDefinition& d : table) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

// PrinterItem framing: id, size (item bytes after this byte), value length L,
// the value, zero bytes up to 3 + L rounded up to a multiple of 4.
inline constexpr std::size_t kItemIdOffset = 0;
inline constexpr std::size_t kItemSizeOffset = 1;
inline constexpr std::size_t kItemValueLengthOffset = 2;
inline constexpr std::size_t kItemValueOffset = 3;
inline constexpr std::size_t kMaxItemValueLength = 253;

constexpr std::size_t ItemLength(std::size_t valueLength) { return (valueLength + kItemValueOffset + 3) / 4 * 4; }

// One item found in a list: its id and its value, which lies wholly inside
// the list.
struct ItemView {
  std::uint8_t id = 0;
  std::span<const std::uint8_t> value;
};

// Walks a list of PrinterItems (a reply body or the printer-settings spool
// record). An item whose header or value would run past the list's end ends
// the walk: it and anything after it count as missing.
class ItemWalker {
 public:
  explicit constexpr ItemWalker(std::span<const std::uint8_t> items) : items_(items) {}

  constexpr std::optional<ItemView> Next() {
    if (at_ >= items_.size()) return std::nullopt;
    if (items_.size() - at_ < kItemValueOffset) return Stop();
    const std::size_t size = items_[at_ + kItemSizeOffset];
    const std::size_t valueLength = items_[at_ + kItemValueLengthOffset];
    if (items_.size() - at_ < kItemValueOffset + valueLength) return Stop();
    ItemView view{items_[at_ + kItemIdOffset], items_.subspan(at_ + kItemValueOffset, valueLength)};
    at_ += size + 2;
    return view;
  }

 private:
  constexpr std::optional<ItemView> Stop() {
    at_ = items_.size();
    return std::nullopt;
  }
  std::span<const std::uint8_t> items_;
  std::size_t at_ = 0;
};

// The value of item `id` in a list of PrinterItems; nullopt when it is not
// there or would run past the list's end.
constexpr std::optional<std::span<const std::uint8_t>> FindItem(std::span<const std::uint8_t> items,
                                                                std::uint8_t id) {
  ItemWalker walker(items);
  while (const auto item = walker.Next()) {
    if (item->id == id) return item->value;
  }
  return std::nullopt;
}

// The one-byte value of item `id`, nullopt when missing or empty.
constexpr std::optional<std::uint8_t> FindByteItem(std::span<const std::uint8_t> items, std::uint8_t id) {
  const auto value = FindItem(items, id);
  if (!value || value->empty()) return std::nullopt;
  return (*value)[0];
}

// PrinterSettingItem: the 4-byte item of a one-byte setting.
inline constexpr std::size_t kSettingItemSize = ItemLength(1);
using SettingItemBytes = std::array<std::uint8_t, kSettingItemSize>;
constexpr SettingItemBytes MakeSettingItem(std::uint8_t id, std::uint8_t value) {
  return {id, static_cast<std::uint8_t>(kSettingItemSize - 2), 1, value};
}

// The settings a job carries, in the order the driver writes them into its
// printer-settings record (the laminate items follow from 200 on).
inline constexpr std::array<std::uint8_t, 11> kDriverPrintSettingOrder{
    setting::kResinKLevel,       setting::kUvLevel,       setting::kSpecialInk2Level,   setting::kResinKMode,
    setting::kCoolingWait,       setting::kFilmPeelJis,   setting::kRetransferTemperature,
    setting::kRetransferSpeedFront, setting::kRetransferSpeedBack, setting::kCurlTemperature,
    setting::kCurlSpeed};

// The order of a job's settings in the network port monitor's setting-values
// request; each goes only when the job's record holds it.
inline constexpr std::array<std::uint8_t, 24> kNetworkJobItemOrder{
    setting::kResinKLevel, setting::kResinKMode, setting::kUvLevel, setting::kSpecialInk2Level,
    setting::kRetransferTemperature, setting::kRetransferSpeedFront, setting::kRetransferSpeedBack,
    setting::kCurlTemperature, setting::kCurlSpeed, setting::kFilmPeelJis, setting::kCoolingWait,
    setting::kKymcSaving, setting::kCoercivity, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210};

}  // namespace zk::printer
