/*
 * Holds an emulated printer's data behind one mutex, so every front of the same printer sees the
 * same settings, status, card, film and job turns. Settings live in two maps, current_ and saved_,
 * seeded from one defaults table. ReadItems, ModeSense and LogPage lay values out either as
 * network items or at USB page offsets taken from the shared item definitions; WriteSettings and
 * ModeSelect check every value before applying any. Execute runs device commands, checking
 * scripted and standing conditions first. Image planes are shared pointers that pass from
 * received_ to film_ to printed_, and methods named ...Locked expect mutex_ to be held already.
 */
#include "emulator/printer_state.h"

#include <algorithm>
#include <set>
#include <utility>

#include "emulator/ipsec_material.h"
#include "emulator/side_images.h"
#include "platform/codec/big_endian.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/magnetic_tracks.h"
#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::emu {

namespace {

namespace S = printer::setting;
namespace P = printer::property;
namespace St = printer::status;
using printer::ItemDefinition;

// A load or move to this position takes the card out of the printer.
constexpr std::uint8_t kEjectPosition = 4;
// Both pages end with the network page's unnamed bytes.
constexpr auto kNetworkRestBytes = static_cast<std::ptrdiff_t>(printer::kNetworkPageRestSize);

// The values a one-byte setting takes (a list, or 0..max).
struct ValueSet {
  std::uint8_t id;
  // The highest value accepted when `count` is 0. When a list is given, InValueSet ignores this
  // field.
  std::uint8_t max;
  std::array<std::uint8_t, 7> only{};  // when `count` is not 0
  std::uint8_t count = 0;
};

// The one-byte values each setting id accepts; a setting not listed here accepts any byte. For
// example, kCurlTemperature takes 0 to 5 or 10, but not 6 to 9. Ids written as plain numbers match
// the same numbers in the constructor's defaults.
constexpr std::array<ValueSet, 39> kValueSets{{
    {S::kStartupInterface, 1},     {S::kAddressMode, 1},         {S::kSessionTimeout, 4},
    {S::kIpsecOn, 1},              {S::kIpsecMode, 2},           {S::kCardKind, 2, {0, 2}, 2},
    {S::kBuzzer, 1},               {S::kPowerSaveDelay, 8},      {S::kContactIcEncoder, 2},
    {S::kContactlessIcEncoder, 3, {0, 2, 3}, 3},                 {S::kMagneticRetries, 3},
    {S::kCoercivity, 2, {1, 2}, 2}, {S::kFilmKind, 2, {0, 2}, 2}, {S::kResinKLevel, 8},
    {S::kResinKMode, 1},           {S::kUvLevel, 8},             {S::kSpecialInk2Level, 8},
    {S::kRetransferTemperature, 5}, {S::kRetransferSpeedFront, 12}, {S::kRetransferSpeedBack, 12},
    {S::kCurlTemperature, 10, {0, 1, 2, 3, 4, 5, 10}, 7},        {S::kCurlSpeed, 4},
    {S::kFilmPeelJis, 1},          {S::kLaminateStandby, 1},     {S::kCoolingWait, 15},
    {S::kKymcSaving, 3},           {S::kLowTemperatureStandby, 1}, {S::kLaminateMode, 3},
    {201, 14}, {202, 16}, {203, 16}, {204, 4}, {205, 6},
    {206, 14}, {207, 16}, {208, 16}, {209, 4}, {210, 6},
    {S::kCounterReset, 0},
}};

// The first entry with the id decides: a range 0..max when count is 0, otherwise membership among
// the first count entries of only. Ids not in the table pass.
bool InValueSet(std::uint8_t id, std::uint8_t value) {
  for (const ValueSet& v : kValueSets) {
    if (v.id != id) continue;
    if (v.count == 0) return value <= v.max;
    return std::find(v.only.begin(), v.only.begin() + v.count, value) != v.only.begin() + v.count;
  }
  return true;
}

Bytes One(std::uint8_t v) { return {v}; }
// Four bytes with the most significant first, the form in which counters are reported.
Bytes Word(std::uint32_t v) {
  Bytes b(4);
  be::Store<std::uint32_t>(b, 0, v);
  return b;
}
// Fills a fixed-size field: the text is cut to size or padded with zero bytes. For example, "ABC"
// with size 6 gives A, B, C and three zeros.
Bytes Text(std::string_view text, std::size_t size) {
  Bytes b(size, 0);
  std::copy_n(text.begin(), std::min(size, text.size()), b.begin());
  return b;
}

// Builds each item from printer::ItemLength and the offsets: the id, a size byte holding the
// length minus 2, the value length, then the value. An item that would push the body past
// net::kMaxReplyBody is dropped whole, but later smaller items may still fit.
void AppendItem(Bytes& body, std::uint8_t id, const Bytes& value) {
  const std::size_t length = printer::ItemLength(value.size());
  if (body.size() + length > net::kMaxReplyBody) return;  // what does not fit is left out
  const std::size_t at = body.size();
  body.resize(at + length, 0);
  body[at + printer::kItemIdOffset] = id;
  body[at + printer::kItemSizeOffset] = static_cast<std::uint8_t>(length - 2);
  body[at + printer::kItemValueLengthOffset] = static_cast<std::uint8_t>(value.size());
  std::copy(value.begin(), value.end(), body.begin() + at + printer::kItemValueOffset);
}

// Sense byte layout of every item: the three tables together.
template <class F>
void ForEachDefinition(F f) {
  // Visits the setting, property and status tables in that order, passing each definition with its
  // class.
  for (const auto& d : printer::kSettingItems) f(ItemClass::kSetting, d);
  for (const auto& d : printer::kPropertyItems) f(ItemClass::kProperty, d);
  for (const auto& d : printer::kStatusItems) f(ItemClass::kStatus, d);
}

// Byte 0 is not checked. Bytes 1 to 5 must not exceed 11, 30, 23, 59 and 59, and the size must be
// exactly kPrinterClockSize.
bool ClockValid(std::span<const std::uint8_t> v) {
  return v.size() == printer::kPrinterClockSize && v[1] <= 11 && v[2] <= 30 && v[3] <= 23 && v[4] <= 59 &&
         v[5] <= 59;
}

}  // namespace

// Both setting maps start from the same defaults. The card kind, IC encoders and film kind come
// from the setup, and the printer name is cut or padded to the network name size. The MAC and
// identity buffers also start from the setup.
PrinterState::PrinterState(const PrinterSetup& setup, std::string printerName)
    : setup_(setup), firmware_(setup.firmwareRefusals) {
  const std::map<std::uint8_t, Bytes> defaults{
      {S::kPrinterName, Text(printerName, printer::kNetworkNameSize)},
      {S::kStartupInterface, One(0)},
      {S::kIpAddress, {192, 168, 0, 10}},
      {S::kSubnetMask, {255, 255, 255, 0}},
      {S::kGateway, {192, 168, 0, 1}},
      {S::kAddressMode, One(1)},
      {S::kSessionTimeout, One(0)},
      {S::kIpsecOn, One(0)},
      {S::kIpsecMode, One(0)},
      {S::kCardKind, One(setup.cardKind)},
      {S::kBuzzer, One(0)},
      {S::kPowerSaveDelay, One(0)},
      {S::kContactIcEncoder, One(setup.contactIcEncoder)},
      {S::kContactlessIcEncoder, One(setup.contactlessIcEncoder)},
      {S::kMagneticRetries, One(0)},
      {S::kCoercivity, One(2)},
      {S::kFilmKind, One(setup.filmKind)},
      {S::kResinKLevel, One(3)},
      {S::kResinKMode, One(0)},
      {S::kUvLevel, One(3)},
      {S::kSpecialInk2Level, One(3)},
      {S::kRetransferTemperature, One(3)},
      {S::kRetransferSpeedFront, One(2)},
      {S::kRetransferSpeedBack, One(2)},
      {S::kCurlTemperature, One(printer::kCurlCorrectionOff)},
      {S::kCurlSpeed, One(printer::kCurlSpeedWhenOff)},
      {S::kFilmPeelJis, One(0)},
      {S::kLaminateStandby, One(0)},
      {S::kCoolingWait, One(0)},
      {S::kKymcSaving, One(0)},
      {S::kLowTemperatureStandby, One(0)},
      {S::kLaminateMode, One(2)},
      {201, One(7)}, {202, One(8)}, {203, One(8)}, {204, One(2)}, {205, One(0)},
      {206, One(7)}, {207, One(8)}, {208, One(8)}, {209, One(2)}, {210, One(0)},
  };
  current_ = defaults;
  saved_ = defaults;
  buffers_[printer::buffer::kMacAddress] = Bytes(setup.mac.begin(), setup.mac.end());
  buffers_[printer::buffer::kIdentity] = Bytes(setup.identity.begin(), setup.identity.end());
}

std::optional<Bytes> PrinterState::PropertyValue(std::uint8_t id) const {
  const auto version = [](bool fitted, std::string_view text) {
    return Text(fitted ? text : std::string_view("???"), printer::kVersionTextSize);
  };
  switch (id) {
    case P::kMacAddress: return Bytes(setup_.mac.begin(), setup_.mac.end());
    case P::kIdentity: return Bytes(setup_.identity.begin(), setup_.identity.end());
    case P::kFirmwareVersion: return version(true, setup_.firmwareVersion);
    case P::kMagneticUnitVersion: return version(setup_.magneticEncoder != 0, "1.10");
    case P::kIcUnitVersion:
      // The IC unit version is reported only for the external units: contact kind 2 or contactless
      // kind 3.
      return version(setup_.contactIcEncoder == 2 || setup_.contactlessIcEncoder == 3, "1.20");
    case P::kLaminator1Version: return version(setup_.laminator1, "1.30");
    case P::kLaminator2Version: return version(setup_.laminator2, "1.30");
    case P::kFlipperVersion: return version(setup_.flipper, "1.40");
    case P::kConfigNumber: return One(setup_.configNumber);
    case P::kTableNumber: return One(setup_.tableNumber);
    case P::kMagneticEncoderKind: return One(setup_.magneticEncoder);
    default: return std::nullopt;
  }
}

std::optional<Bytes> PrinterState::StatusValue(std::uint8_t id) const {
  switch (id) {
    // With no sense, the byte is the setup's condition, except that an error condition without a
    // sense reads as 0. With a sense, it is kConditionError followed by the sense's three bytes,
    // high first; for example, condition::kDoorOpen gives kConditionError, 0x02, 0xD1, 0x00.
    case St::kCondition: {
      const std::uint32_t sense = SenseLocked();
      if (sense == 0) return Bytes{setup_.condition == printer::kConditionError ? std::uint8_t{0} : setup_.condition, 0, 0, 0};
      return Bytes{printer::kConditionError, static_cast<std::uint8_t>(sense >> 16),
                   static_cast<std::uint8_t>(sense >> 8), static_cast<std::uint8_t>(sense)};
    }
    case St::kSupplyState: return One(setup_.supplyState);
    case St::kMediaLevel50: return One(setup_.cardLevel);
    // The 10-step level is the 50-step level divided by 5, rounded down: 37 gives 7.
    case St::kMediaLevel10: return One(static_cast<std::uint8_t>(setup_.cardLevel / 5));
    case St::kRibbonKind: return One(setup_.ribbonKind);
    // The two bytes are sent high byte first: 500 gives 0x01, 0xF4.
    case St::kRibbonRemaining: return Bytes{static_cast<std::uint8_t>(setup_.ribbonRemaining >> 8),
                                            static_cast<std::uint8_t>(setup_.ribbonRemaining)};
    case St::kRibbonBatch: return Text(setup_.ribbonBatch, printer::kRibbonBatchSize);
    case St::kCounterTotal: return Word(setup_.counters[0]);
    case St::kCounterSinceReset: return Word(setup_.counters[1]);
    case St::kCounterHead: return Word(setup_.counters[2]);
    case St::kCounterCleaning: return Word(setup_.counters[3]);
    default: return std::nullopt;
  }
}

// Ids with no value for their class, such as unknown ids, are left out rather than failing the
// read. The body follows the order of ids, duplicates included. The clock is not kept in the maps,
// so it is encoded from clock_ on each read.
Bytes PrinterState::ReadItems(ItemClass itemClass, std::span<const std::uint8_t> ids, SettingSet set) const {
  const std::lock_guard lock(mutex_);
  Bytes body;
  for (const std::uint8_t id : ids) {
    std::optional<Bytes> value;
    switch (itemClass) {
      case ItemClass::kSetting: {
        // SettingSet::kSaved reads saved_; any other set reads current_.
        const auto& values = set == SettingSet::kSaved ? saved_ : current_;
        if (id == S::kClock) {
          const auto clock = printer::EncodePrinterClock(clock_);
          value = Bytes(clock.begin(), clock.end());
        } else if (const auto found = values.find(id); found != values.end()) {
          value = found->second;
        }
        break;
      }
      case ItemClass::kProperty: value = PropertyValue(id); break;
      case ItemClass::kStatus: value = StatusValue(id); break;
    }
    if (value) AppendItem(body, id, *value);
  }
  return body;
}

// The clock is not held in either map, so kClock gives nullopt here; ReadItems and Clock build it
// from clock_.
std::optional<Bytes> PrinterState::Setting(std::uint8_t id, SettingSet set) const {
  const std::lock_guard lock(mutex_);
  const auto& values = set == SettingSet::kSaved ? saved_ : current_;
  const auto found = values.find(id);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

// Returns 0 or a sense and changes no state, so callers can check a whole batch before applying
// any of it. The printer name may be shorter than its field, but every other value must have
// exactly the defined length. kKeepPrinterValue in a one-byte value skips the range check, because
// ApplySetting then leaves that setting alone.
std::uint32_t PrinterState::CheckSetting(std::uint8_t id, std::span<const std::uint8_t> value) const {
  const ItemDefinition* d = printer::FindDefinition(printer::kSettingItems, id);
  // IPsec is switched by its buffer over USB; over the network it is read only.
  if (d == nullptr || id == S::kIpsecOn || id == S::kIpsecMode) return kSenseInvalidParameter;
  if (id == S::kPrinterName) return value.size() <= d->valueLength ? 0 : kSenseInvalidParameter;
  if (value.size() != d->valueLength) return kSenseInvalidParameter;
  if (id == S::kCounterReset) {
    // A counter reset is accepted only when every byte of its value is zero.
    return std::all_of(value.begin(), value.end(), [](std::uint8_t b) { return b == 0; }) ? 0
                                                                                          : kSenseInvalidParameter;
  }
  if (id == S::kClock) return ClockValid(value) ? 0 : kSenseInvalidParameter;
  if (value.size() == 1 && value[0] != printer::kKeepPrinterValue && !InValueSet(id, value[0])) {
    return kSenseInvalidParameter;
  }
  return 0;
}

// Expects CheckSetting to have passed. A counter reset clears only the since-reset counter. The
// clock goes to clock_ rather than the maps, so it has no separate current and saved values. A
// short printer name is padded with zeros to the size of its default.
void PrinterState::ApplySetting(std::uint8_t id, std::span<const std::uint8_t> value, bool save) {
  if (id == S::kCounterReset) {
    setup_.counters[1] = 0;
    return;
  }
  if (id == S::kClock) {
    clock_ = printer::DecodePrinterClock(value.first<printer::kPrinterClockSize>());
    return;
  }
  if (value.size() == 1 && value[0] == printer::kKeepPrinterValue) return;
  Bytes stored(value.begin(), value.end());
  if (id == S::kPrinterName) stored.resize(printer::kNetworkNameSize, 0);
  current_[id] = stored;
  // With save, both maps are written; otherwise only current_ changes, and reads of kSaved keep
  // the old value.
  if (save) saved_[id] = std::move(stored);
}

// All or nothing: the first rejected item's sense is returned before anything is applied. Accepted
// items are applied in message order, so an id that appears twice ends with its last value.
std::uint32_t PrinterState::WriteSettings(std::span<const std::uint8_t> items, bool save) {
  const std::lock_guard lock(mutex_);
  std::vector<printer::ItemView> accepted;
  printer::ItemWalker walker(items);
  while (const auto item = walker.Next()) {
    if (const std::uint32_t sense = CheckSetting(item->id, item->value); sense != 0) return sense;
    accepted.push_back(*item);
  }
  for (const auto& item : accepted) ApplySetting(item.id, item.value, save);
  return 0;
}

// The byte after the page code holds senseLength minus 6, so a 30-byte page stores 24. Every item
// whose definition places it on this page at a sense byte is copied there. A value that would run
// past the end of the page is skipped.
std::optional<Bytes> PrinterState::ModeSense(std::uint8_t page, SettingSet set) const {
  const printer::ModePageDefinition* definition = printer::FindModePage(page);
  if (definition == nullptr) return std::nullopt;
  Bytes data(definition->senseLength, 0);
  data[printer::kSensePageCodeByte] = page;
  data[printer::kSensePageCodeByte + 1] = static_cast<std::uint8_t>(definition->senseLength - 6);
  const std::lock_guard lock(mutex_);
  ForEachDefinition([&](ItemClass itemClass, const ItemDefinition& d) {
    // The definition must be placed on a USB mode page, on this page, with a sense byte of 0 or
    // more.
    if (d.usb.kind != printer::UsbPlaceKind::kModePage || d.usb.code != page || d.usb.senseByte < 0) return;
    std::optional<Bytes> value;
    if (itemClass == ItemClass::kSetting) {
      const auto& values = set == SettingSet::kSaved ? saved_ : current_;
      if (const auto found = values.find(d.id); found != values.end()) value = found->second;
    } else {
      value = itemClass == ItemClass::kProperty ? PropertyValue(d.id) : StatusValue(d.id);
    }
    const auto at = static_cast<std::size_t>(d.usb.senseByte);
    if (value && at + value->size() <= data.size()) std::copy(value->begin(), value->end(), data.begin() + at);
  });
  // The ribbon kind on this page comes straight from the setup, not from an item.
  if (page == printer::kPrintSettingsPageCode) data[printer::kPrintSettingsRibbonKindSenseByte] = setup_.ribbonKind;
  if (page == printer::kNetworkPageCode) {
    // The network page's last bytes are whatever the setup holds, which is what the last
    // ModeSelect of that page stored.
    std::copy(setup_.networkPageRest.begin(), setup_.networkPageRest.end(), data.end() - kNetworkRestBytes);
  }
  return data;
}

// The page must be known and selectable (selectLength not 0), exactly selectLength bytes long, and
// byte 1 must equal SelectPageLength. Every setting on the page is checked before any is applied,
// so a rejected value leaves all settings unchanged.
std::uint32_t PrinterState::ModeSelect(std::span<const std::uint8_t> page, bool save) {
  if (page.size() < 2) return kSenseInvalidParameter;
  const printer::ModePageDefinition* definition = printer::FindModePage(page[0]);
  if (definition == nullptr || definition->selectLength == 0 || page.size() != definition->selectLength ||
      page[1] != printer::SelectPageLength(*definition)) {
    return kSenseInvalidParameter;
  }
  const std::lock_guard lock(mutex_);
  std::vector<std::pair<std::uint8_t, std::span<const std::uint8_t>>> values;
  for (const ItemDefinition& d : printer::kSettingItems) {
    if (d.usb.kind != printer::UsbPlaceKind::kModePage || d.usb.code != page[0] || d.usb.selectByte < 0) continue;
    const auto value = page.subspan(static_cast<std::size_t>(d.usb.selectByte), d.valueLength);
    // A keep-value byte skips both the check and the apply for that setting.
    if (d.valueLength == 1 && value[0] == printer::kKeepPrinterValue) continue;
    if (const std::uint32_t sense = CheckSetting(d.id, value); sense != 0) return sense;
    values.emplace_back(d.id, value);
  }
  for (const auto& [id, value] : values) ApplySetting(id, value, save);
  // The network page's trailing bytes are stored whether or not save is set.
  if (page[0] == printer::kNetworkPageCode) std::copy(page.end() - kNetworkRestBytes, page.end(), setup_.networkPageRest.begin());
  return 0;
}

// Only the counter and status log pages exist. Byte 3 holds the size minus 4, and each status item
// placed on the page is copied to its sense byte.
std::optional<Bytes> PrinterState::LogPage(std::uint8_t page) const {
  std::size_t size = 0;
  if (page == printer::kCounterLogPageCode) size = printer::kCounterLogPageSize;
  if (page == printer::kStatusLogPageCode) size = printer::kStatusLogPageSize;
  if (size == 0) return std::nullopt;
  Bytes data(size, 0);
  data[0] = page;
  data[3] = static_cast<std::uint8_t>(size - 4);
  const std::lock_guard lock(mutex_);
  for (const ItemDefinition& d : printer::kStatusItems) {
    if (d.usb.kind != printer::UsbPlaceKind::kLogPage || d.usb.code != page) continue;
    const std::optional<Bytes> value = StatusValue(d.id);
    const auto at = static_cast<std::size_t>(d.usb.senseByte);
    if (value && at + value->size() <= data.size()) std::copy(value->begin(), value->end(), data.begin() + at);
  }
  return data;
}

// An unknown reset type gives kSenseInvalidField. Only the counter reset type clears the
// since-reset counter; other valid types are accepted with no change.
std::uint32_t PrinterState::LogSelect(std::uint8_t resetType) {
  if (!usbcmd::LogResetTypeValid(resetType)) return kSenseInvalidField;
  const std::lock_guard lock(mutex_);
  if (resetType == printer::kCounterResetType) setup_.counters[1] = 0;
  return 0;
}

// Reads are allowed only in data mode on a readable buffer. The MAC and identity come from the
// setup, and the IPsec mode comes back as its mode byte and three zeros. Job info shows the first
// queued job, zeros when the queue is empty. Any other buffer gives what was last written to it,
// or zeros of the defined length.
std::optional<Bytes> PrinterState::ReadBuffer(std::uint8_t mode, std::uint8_t id) const {
  const printer::BufferDefinition* definition = printer::FindBuffer(id);
  if (definition == nullptr || !definition->readable || mode != printer::kBufferModeData) return std::nullopt;
  const std::lock_guard lock(mutex_);
  switch (id) {
    case printer::buffer::kMacAddress: return Bytes(setup_.mac.begin(), setup_.mac.end());
    case printer::buffer::kIdentity: return Bytes(setup_.identity.begin(), setup_.identity.end());
    case printer::buffer::kIpsecMode: {
      const auto found = current_.find(S::kIpsecMode);
      return Bytes{found == current_.end() ? std::uint8_t{0} : found->second[0], 0, 0, 0};
    }
    case printer::buffer::kJobInfo: {
      // QueueLocked lists jobs holding or waiting for a turn before the setup's queue, so a
      // running job shows ahead of scripted ones.
      const std::vector<QueuedJob> jobs = QueueLocked();
      if (jobs.empty()) return Bytes(printer::kJobInfoSize, 0);
      const auto bytes = printer::EncodeJobInfo({jobs.front().user, jobs.front().document});
      return Bytes(bytes.begin(), bytes.end());
    }
    default: {
      const auto found = buffers_.find(id);
      return found == buffers_.end() ? Bytes(definition->length, 0) : found->second;
    }
  }
}

// Firmware takes download mode, and firmware_ decides the sense. Every other buffer needs data
// mode and, when its definition gives a length, exactly that length.
std::uint32_t PrinterState::WriteBuffer(std::uint8_t mode, std::uint8_t id, std::span<const std::uint8_t> data,
                                       JobOwner owner, bool* waiting) {
  const printer::BufferDefinition* definition = printer::FindBuffer(id);
  if (definition == nullptr || !definition->writable) return kSenseInvalidField;
  const std::lock_guard lock(mutex_);
  if (id == printer::buffer::kFirmware) {
    if (mode != printer::kBufferModeDownload) return kSenseInvalidParameter;
    return firmware_.Take(data);
  }
  if (mode != printer::kBufferModeData) return kSenseInvalidField;
  if (definition->length != 0 && data.size() != definition->length) return kSenseInvalidParameter;
  switch (id) {
    case printer::buffer::kIpsecMode:
      // Modes up to 2 are accepted and written to both maps at once. IPsec on follows the mode: 2
      // gives mode 2 and on 1, 0 gives 0 and 0.
      if (data[0] > 2) return kSenseInvalidParameter;
      for (auto* values : {&current_, &saved_}) {
        (*values)[S::kIpsecMode] = One(data[0]);
        (*values)[S::kIpsecOn] = One(data[0] != 0 ? 1 : 0);
      }
      return 0;
    case printer::buffer::kClock:
      if (!ClockValid(data)) return kSenseInvalidParameter;
      clock_ = printer::DecodePrinterClock(data.first<printer::kPrinterClockSize>());
      return 0;
    case printer::buffer::kJobInfo: {
      const printer::JobInfo info = printer::DecodeJobInfo(data.first<printer::kJobInfoSize>());
      bool waits = false;
      // Empty user and document names end the owner's job. Any other names ask for a turn, and
      // waiting is set when Join does not grant it now.
      if (info.userName.empty() && info.documentName.empty()) {
        EndJobLocked(owner);
      } else {
        waits = !turns_.Join(owner, {info.userName, info.documentName});
      }
      if (waiting != nullptr) *waiting = waits;
      return 0;
    }
    default:
      // For secret and certificate buffers, only the length is kept once the data is well formed;
      // MaterialLength reports it and the bytes are not stored.
      if (definition->secret || id == printer::buffer::kCertificate || id == printer::buffer::kAuthorityCertificate) {
        if (!IpsecMaterialWellFormed(id, data)) return kSenseInvalidParameter;
        materialLengths_[id] = data.size();
        return 0;
      }
      // Any other writable buffer is stored as written and read back by ReadBuffer's default
      // branch.
      buffers_[id] = Bytes(data.begin(), data.end());
      return 0;
  }
}

std::optional<std::size_t> PrinterState::MaterialLength(std::uint8_t id) const {
  const std::lock_guard lock(mutex_);
  const auto found = materialLengths_.find(id);
  if (found == materialLengths_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::uint8_t> PrinterState::FirmwareBlockNumbers() const {
  const std::lock_guard lock(mutex_);
  return firmware_.BlockNumbers();
}

std::optional<Bytes> PrinterState::Firmware() const {
  const std::lock_guard lock(mutex_);
  return firmware_.Image();
}

Bytes PrinterState::PrintingStatus() const {
  const std::lock_guard lock(mutex_);
  return printingStatus_;
}

// The record is padded with zeros or cut to kPrintingStatusSize, so PrintingStatus always returns
// that size.
void PrinterState::SetPrintingStatus(std::span<const std::uint8_t> record) {
  const std::lock_guard lock(mutex_);
  printingStatus_.assign(record.begin(), record.end());
  printingStatus_.resize(usbcmd::kPrintingStatusSize, 0);
}

// The parameters are checked before the lock is taken. A standing condition, or a scripted one
// still answering commands, refuses the run with its sense without using up one of its commands;
// otherwise the run is recorded.
std::uint32_t PrinterState::Diagnostic(std::uint8_t type, std::span<const std::uint8_t> parameters) {
  const auto run = DiagnosticRunOf(type, parameters);
  if (!run) return kSenseInvalidParameter;
  const std::lock_guard lock(mutex_);
  if (const std::uint32_t sense = SenseLocked(); sense != 0) return sense;
  diagnostics_.push_back(*run);
  return 0;
}

std::uint32_t PrinterState::DiagnosticRuns() const {
  const std::lock_guard lock(mutex_);
  return static_cast<std::uint32_t>(diagnostics_.size());
}

std::vector<DiagnosticRun> PrinterState::Diagnostics() const {
  const std::lock_guard lock(mutex_);
  return diagnostics_;
}

// Order of precedence: an active scripted condition, then an open door, then the setup's error
// condition with its sense. Returns 0 when the printer is ready.
std::uint32_t PrinterState::SenseLocked() const {
  if (conditionCommandsLeft_ != 0) return conditionSense_;
  if (setup_.doorOpen) return condition::kDoorOpen;
  if (setup_.condition == printer::kConditionError) return setup_.errorSense;
  return 0;
}

std::uint32_t PrinterState::Sense() const {
  const std::lock_guard lock(mutex_);
  return SenseLocked();
}

// Moves one film side's planes onto the card and counts a head pass. The first pass on a card face
// adds a KeptSide; beyond kKeptSides the oldest is dropped, and its planes are recycled when
// nothing else holds it. A later pass on the same face merges into the kept side.
void PrinterState::TransferLocked(bool secondSide) {
  auto film = std::move(film_[secondSide ? 1 : 0]);
  // A moved-from map is only valid but unspecified, so it is cleared. An empty second film side is
  // what kPrintOnCard tests to choose a side.
  film_[secondSide ? 1 : 0].clear();
  ++setup_.counters[2];
  // The face the card shows the film now: a later pass on the same face
  // (the overlay's own pass) lands on what is already there.
  const bool face = turned_;
  const auto same = std::find_if(printed_.begin(), printed_.end(), [&](const auto& p) {
    return p->card == cardNumber_ && p->secondSide == face;
  });
  if (same == printed_.end()) {
    printed_.push_back(std::make_shared<KeptSide>(KeptSide{cardNumber_, face, std::move(film)}));
    if (printed_.size() > kKeptSides) {
      const std::shared_ptr<KeptSide> oldest = std::move(printed_.front());
      printed_.pop_front();
      if (oldest.use_count() == 1) {
        for (auto& [bit, plane] : oldest->planes) RecycleLocked(std::move(plane));
      }
    }
    return;
  }
  // An image of the side may still be being written from it: that one keeps
  // what it has (the planes stay shared; one merged below is copied first).
  if (same->use_count() > 1) *same = std::make_shared<KeptSide>(**same);
  for (auto& [bit, data] : film) {
    HeldPlane& held = (*same)->planes[bit];
    // A plane that is missing, or of a different size, is replaced rather than merged.
    if (!held || held->size() != data->size()) {
      held = std::move(data);
      continue;
    }
    // A plane that is also held elsewhere, such as by an image writer or another kept side, is
    // copied before ink is added, so the other holder keeps the old bytes.
    if (held.use_count() > 1) held = std::make_shared<Bytes>(*held);
    Bytes& ink = *held;
    // Merging ORs the bytes: 0x0F already on the card and 0xF0 from the film give 0xFF.
    for (std::size_t i = 0; i < data->size(); ++i) ink[i] |= (*data)[i];
  }
  std::rotate(same, same + 1, printed_.end());  // the side just printed is the last one
}

// The folder is read under the lock so that it matches the side taken in the same step. A failed
// image write only extends the note and leaves the sense unchanged.
DeviceOutcome PrinterState::Execute(const DeviceRequest& request) {
  std::shared_ptr<const KeptSide> printed;
  std::filesystem::path folder;
  DeviceOutcome out;
  {
    const std::lock_guard lock(mutex_);
    out = ExecuteLocked(request, printed);
    folder = imageFolder_;
  }
  // The image is written outside the lock: other fronts go on meanwhile.
  if (printed) {
    if (const auto problem = WritePrintedSide(folder, *printed)) out.note += ", image not written: " + *problem;
  }
  return out;
}

// LastPrintedCard reads the folder before the lock is taken. The card number only moves forward,
// so the next loaded card gets a number above the one found there.
void PrinterState::SetImageFolder(std::filesystem::path folder) {
  const std::uint32_t last = folder.empty() ? 0 : LastPrintedCard(folder);
  const std::lock_guard lock(mutex_);
  imageFolder_ = std::move(folder);
  cardNumber_ = std::max(cardNumber_, last);
}

// Counts this command's occurrences from 1 and arms any scripted condition that matches the
// command and count; a later match in the list overrides an earlier one. While armed, each device
// command of any kind is answered with the sense and uses up one count. Example: load:2:card-jam*3
// answers the second load and the next two device commands with kCardJam, and the command after
// those runs normally.
std::uint32_t PrinterState::ConditionLocked(std::uint8_t command) {
  const std::uint32_t seen = ++commandsSeen_[command];
  for (const ScriptedCondition& c : setup_.conditions) {
    if (c.command != command || c.occurrence != seen) continue;
    conditionSense_ = c.sense;
    conditionCommandsLeft_ = c.commands;
  }
  // A rezero wakes the printer from power save.
  if (command == static_cast<std::uint8_t>(net::DeviceCommand::kRezeroUnit) && conditionSense_ == condition::kPowerSave) {
    conditionCommandsLeft_ = 0;
  }
  if (conditionCommandsLeft_ == 0) return 0;
  --conditionCommandsLeft_;
  return conditionSense_;
}

DeviceOutcome PrinterState::ExecuteLocked(const DeviceRequest& r, std::shared_ptr<const KeptSide>& printed) {
  using net::DeviceCommand;
  DeviceOutcome out;
  // The scripted check comes first so that its occurrence count and remaining commands advance
  // even when a standing condition also applies.
  if (const std::uint32_t sense = ConditionLocked(r.command); sense != 0) {
    out.sense = sense;
    out.note = ConditionName(sense);
    return out;
  }
  if (const std::uint32_t sense = SenseLocked(); sense != 0) {
    out.sense = sense;
    out.note = "not ready";
    return out;
  }
  // Sets the no-card sense and note when there is no card, and reports whether a card is in.
  const auto needCard = [&] {
    if (!cardIn_) {
      out.sense = kSenseNoCard;
      out.note = "no card";
    }
    return cardIn_;
  };
  const bool turn = (r.option & net::kOptionTurn) != 0;
  switch (static_cast<DeviceCommand>(r.command)) {
    case DeviceCommand::kTestUnitReady: out.note = "ready"; break;
    case DeviceCommand::kReadPosition:
      // The reply is laid out as the card-position code, 0, the no-card bit, then the position;
      // the position reads 0 when there is no card.
      out.positionBody = Bytes{net::kDeviceReplyCardPosition, 0,
                               cardIn_ ? std::uint8_t{0} : printer::kNoCardBit, cardIn_ ? position_ : std::uint8_t{0}};
      out.note = cardIn_ ? "card at " + std::to_string(position_) : "no card";
      break;
    case DeviceCommand::kRezeroUnit:
      cardIn_ = false;
      out.note = "rezero";
      break;
    case DeviceCommand::kLoadCard:
    case DeviceCommand::kMoveCard:
      // Positions above kMaxCardPosition are refused for both load and move.
      if (r.parameter > net::kMaxCardPosition) {
        out.sense = kSenseInvalidField;
        break;
      }
      if (!cardIn_) {
        // A move needs a card already in. A load with no card takes a new one: its number goes up,
        // its tracks are cleared and its first face is up. A load with a card in only moves it.
        if (static_cast<DeviceCommand>(r.command) == DeviceCommand::kMoveCard) {
          needCard();
          break;
        }
        cardIn_ = true;
        ++cardNumber_;
        cardTracks_.clear();
        turned_ = false;
      }
      position_ = r.parameter;
      // Turning flips which face is up, and TransferLocked uses that face to choose the kept side.
      if (turn) turned_ = !turned_;
      out.note = "card to " + std::to_string(position_) + (turn ? ", turned" : "");
      if (position_ == kEjectPosition) {
        cardIn_ = false;
        out.note += ", ejected";
      }
      break;
    case DeviceCommand::kPrintOnFilm:
    case DeviceCommand::kSecurityPrint: {
      const int side = (r.option & net::kOptionSecondSide) != 0 ? 1 : 0;
      const std::uint8_t panels = r.parameter;
      // Each requested panel that has a received plane puts the same shared plane on the film;
      // received_ keeps it too, so one received plane can be printed again. The film's old plane
      // is recycled if nothing else holds it.
      for (const std::uint8_t bit : {net::kPlaneYellow, net::kPlaneMagenta, net::kPlaneCyan, net::kPlaneBlack,
                                     net::kPlaneMask, net::kPlaneOverlay}) {
        if ((panels & bit) == 0) continue;
        const auto found = received_[side].find(bit);
        if (found == received_[side].end()) continue;
        HeldPlane& panel = film_[side][bit];
        RecycleLocked(std::exchange(panel, found->second));
      }
      // The ribbon count goes down once per film print, whatever the panels, and stops at 0.
      if (setup_.ribbonRemaining > 0) --setup_.ribbonRemaining;
      out.note = "film side " + std::to_string(side) + " panels " + std::to_string(panels);
      break;
    }
    case DeviceCommand::kPrintOnCard: {
      if (!needCard()) break;
      // The film holds what the last film print laid down: the second side's
      // when there is one waiting, else the first's.
      const bool second = !film_[1].empty();
      TransferLocked(second);
      // printed_.back() is the side just printed, whether TransferLocked added it or moved it to
      // the end.
      if (!imageFolder_.empty()) printed = printed_.back();
      if (turn) turned_ = !turned_;
      // Only the retransfer-and-eject variant ejects the card and counts a finished card. The head
      // counter has already gone up in TransferLocked.
      if (r.parameter == net::kTransferRetransferEject) {
        cardIn_ = false;
        ++setup_.counters[0];
        ++setup_.counters[1];
      }
      out.note = std::string("transfer") + (r.parameter == net::kTransferRetransferEject ? ", eject" : "");
      break;
    }
    case DeviceCommand::kReadMagnetic: {
      if (!needCard()) break;
      // Up to three track codes are read, and 0 skips a slot. Each code gets the characters of a
      // held track on the same physical track, else empty characters; an unknown code also gets
      // empty characters. When several held tracks match, the last one wins.
      for (const std::uint8_t code : {r.parameter, r.extra[0], r.extra[1]}) {
        if (code == 0) continue;
        const net::TrackCode* wanted = net::FindTrackCode(code);
        MagneticTrack track{code, {}};
        for (const MagneticTrack& held : cardTracks_) {
          const net::TrackCode* t = net::FindTrackCode(held.code);
          if (wanted != nullptr && t != nullptr && t->track == wanted->track) track.characters = held.characters;
        }
        out.tracks.push_back(std::move(track));
      }
      out.note = "read " + std::to_string(out.tracks.size()) + " tracks";
      break;
    }
    case DeviceCommand::kWriteMagnetic:
      if (!needCard()) break;
      // Writing a track replaces any held track on the same physical track. Unknown codes are
      // skipped but still counted in the note.
      for (const MagneticTrack& track : r.tracks) {
        const net::TrackCode* t = net::FindTrackCode(track.code);
        if (t == nullptr) continue;
        std::erase_if(cardTracks_, [&](const MagneticTrack& held) {
          const net::TrackCode* h = net::FindTrackCode(held.code);
          return h != nullptr && h->track == t->track;
        });
        cardTracks_.push_back(track);
      }
      out.note = "wrote " + std::to_string(r.tracks.size()) + " tracks";
      break;
    case DeviceCommand::kIcControl:
      // The IC command changes no state; only the note records the station and phase.
      out.note = std::string((r.option & net::kOptionIcStation) ? "contactless" : "contact") +
                 ((r.option & net::kOptionIcPhase) ? " after" : " before");
      break;
    default:
      out.sense = kSenseInvalidField;
      out.note = "unknown command";
  }
  return out;
}

void PrinterState::ReceivePlane(std::uint8_t plane, bool secondSide, Bytes data) {
  // The shared plane is allocated before the lock is taken. The plane it replaces for that side
  // and bit is recycled.
  auto held = std::make_shared<Bytes>(std::move(data));
  const std::lock_guard lock(mutex_);
  RecycleLocked(std::exchange(received_[secondSide ? 1 : 0][plane], std::move(held)));
}

void PrinterState::RecycleLocked(HeldPlane plane) {
  // Only this call holds it once the count is 1: every other holder is
  // reached through the lock held here.
  if (!plane || plane.use_count() != 1 || sparePlanes_.size() >= kSparePlaneBuffers) return;
  sparePlanes_.push_back(std::move(*plane));
}

// Reuses a spare buffer of exactly the requested size, which still holds its old bytes. Otherwise
// the count of buffers made goes up and a new zeroed buffer is allocated outside the lock.
Bytes PrinterState::PlaneBuffer(std::size_t size) {
  {
    const std::lock_guard lock(mutex_);
    const auto fits = std::find_if(sparePlanes_.begin(), sparePlanes_.end(),
                                   [&](const Bytes& spare) { return spare.size() == size; });
    if (fits != sparePlanes_.end()) {
      Bytes buffer = std::move(*fits);
      sparePlanes_.erase(fits);
      return buffer;
    }
    ++planeBuffersMade_;
  }
  return Bytes(size);
}

// received_, film_ and kept sides share planes, so each distinct plane's capacity is counted once.
// Spare buffers are added to the total as well.
PlaneBufferUse PrinterState::PlaneBuffers() const {
  const std::lock_guard lock(mutex_);
  PlaneBufferUse use{.buffersMade = planeBuffersMade_};
  std::set<const Bytes*> counted;
  const auto count = [&](const HeldPlane& plane) {
    if (plane && counted.insert(plane.get()).second) use.bytesHeld += plane->capacity();
  };
  for (const auto* planes : {&received_, &film_}) {
    for (const auto& side : *planes) {
      for (const auto& [bit, plane] : side) count(plane);
    }
  }
  for (const auto& side : printed_) {
    for (const auto& [bit, plane] : side->planes) count(plane);
  }
  for (const Bytes& spare : sparePlanes_) use.bytesHeld += spare.capacity();
  return use;
}

void PrinterState::ReceiveTable(std::uint8_t plane, Bytes data) {
  const std::lock_guard lock(mutex_);
  tables_[plane] = std::move(data);
}

std::uint32_t PrinterState::Password(std::uint8_t operation) {
  const std::lock_guard lock(mutex_);
  if (!net::PasswordOperationKnown(operation)) return kSenseInvalidField;
  ++passwordOperations_;
  return 0;
}

JobOwner PrinterState::NewJobOwner() {
  const std::lock_guard lock(mutex_);
  // Owner ids start at 1 and increase with each call.
  return ++lastOwner_;
}

bool PrinterState::StartJob(JobOwner owner, QueuedJob job) {
  const std::lock_guard lock(mutex_);
  return turns_.Join(owner, std::move(job));
}

bool PrinterState::HoldsPrinter(JobOwner owner) const {
  const std::lock_guard lock(mutex_);
  return turns_.Holds(owner);
}

void PrinterState::EndJob(JobOwner owner) {
  const std::lock_guard lock(mutex_);
  EndJobLocked(owner);
}

void PrinterState::EndJobLocked(JobOwner owner) {
  // Listeners run only when Leave reports that the owner left, and they run with mutex_ held, so
  // they must not call back into methods that lock it.
  if (!turns_.Leave(owner)) return;
  for (const auto& [id, listener] : turnListeners_) listener();
}

std::uint64_t PrinterState::AddTurnListener(std::function<void()> listener) {
  const std::lock_guard lock(mutex_);
  // Listener ids increase from 1; the returned id is the key RemoveTurnListener takes.
  turnListeners_.emplace(++lastListener_, std::move(listener));
  return lastListener_;
}

void PrinterState::RemoveTurnListener(std::uint64_t id) {
  const std::lock_guard lock(mutex_);
  turnListeners_.erase(id);
}

std::vector<QueuedJob> PrinterState::QueueLocked() const {
  // Jobs from turns_ come first, then the setup's scripted queue.
  std::vector<QueuedJob> jobs = turns_.Jobs();
  jobs.insert(jobs.end(), setup_.queue.begin(), setup_.queue.end());
  return jobs;
}

std::vector<QueuedJob> PrinterState::Queue() const {
  const std::lock_guard lock(mutex_);
  return QueueLocked();
}
std::vector<PrintedSide> PrinterState::PrintedSides() const {
  const std::lock_guard lock(mutex_);
  std::vector<PrintedSide> sides;
  for (const auto& side : printed_) {
    PrintedSide& copy = sides.emplace_back(PrintedSide{side->card, side->secondSide, {}});
    // The planes are copied out, so callers get bytes that later prints cannot change.
    for (const auto& [bit, plane] : side->planes) copy.planes.emplace(bit, *plane);
  }
  return sides;
}
std::map<std::uint8_t, Bytes> PrinterState::Tables() const {
  const std::lock_guard lock(mutex_);
  return tables_;
}
std::map<std::uint8_t, Bytes> PrinterState::PlanesOnFilm(bool secondSide) const {
  const std::lock_guard lock(mutex_);
  std::map<std::uint8_t, Bytes> planes;
  for (const auto& [bit, plane] : film_[secondSide ? 1 : 0]) planes.emplace(bit, *plane);
  return planes;
}
std::array<std::uint32_t, 4> PrinterState::Counters() const {
  const std::lock_guard lock(mutex_);
  return setup_.counters;
}
printer::PrinterClock PrinterState::Clock() const {
  const std::lock_guard lock(mutex_);
  return clock_;
}
printer::CardPosition PrinterState::Position() const {
  const std::lock_guard lock(mutex_);
  // The first field is true when there is no card.
  return {!cardIn_, 0, position_};
}
std::vector<MagneticTrack> PrinterState::CardTracks() const {
  const std::lock_guard lock(mutex_);
  return cardTracks_;
}
std::uint32_t PrinterState::PasswordOperations() const {
  const std::lock_guard lock(mutex_);
  return passwordOperations_;
}
void PrinterState::SetDoorOpen(bool open) {
  const std::lock_guard lock(mutex_);
  setup_.doorOpen = open;
}

void PrinterState::ScriptCondition(ScriptedCondition condition) {
  const std::lock_guard lock(mutex_);
  // The occurrence is taken from now on: if three loads have been seen, occurrence 1 becomes 4,
  // the next load.
  condition.occurrence += commandsSeen_[condition.command];
  setup_.conditions.push_back(condition);
}

void PrinterState::SetErrorSense(std::uint32_t sense) {
  const std::lock_guard lock(mutex_);
  // A sense of 0 sets the condition back to 0; any other sense sets the error condition with that
  // sense.
  setup_.condition = sense == 0 ? std::uint8_t{0} : printer::kConditionError;
  setup_.errorSense = sense;
}

}  // namespace zk::emu
