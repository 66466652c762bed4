/*
 * Answers an application's request to read or change one job setting, or to read the printer's
 * port address. DeviceSettingEscape decodes the request and hands it to Get or Set. Both find the
 * item in the fixed kItems table, except the port address, which is answered apart from the table.
 * Reply writes the header, and for a read the value, into the caller's output. A set changes the
 * device's record in place: for copies and orientation the derived settings change too, and
 * orientation also recomputes the geometry.
 */
#include "driver/graphics/core/device_setting.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "driver/graphics/core/escape_records.h"
#include "driver/graphics/core/port_address.h"
#include "driver/settings/model_tables.h"

namespace zk::graphics {

namespace {

using settings::PrivateDevmode;

// Set as a side mode: both sides, the back one first.
constexpr std::uint32_t kSideModeBothBackFirst = 33;

// One item of the table: how it reads, which values a set takes and what a
// set changes. A set stores the value's low byte in byte fields.
struct SettingItem {
  // The item number requests use; FindItem matches on it.
  std::uint16_t item;
  // Reads the current value, widened to 32 bits.
  std::int32_t (*get)(const DriverPdev&);
  // Checked before set is called, so set only ever sees accepted values.
  bool (*accepts)(std::uint32_t value);
  void (*set)(DriverPdev&, std::uint32_t value);
};

// Example: OneOf<1, 2>(2) is true and OneOf<1, 2>(3) is false.
template <std::uint32_t... Values>
bool OneOf(std::uint32_t value) {
  return ((value == Values) || ...);
}

BYTE LowByte(std::uint32_t value) { return static_cast<BYTE>(value & 0xFF); }

// Zero is rejected; the upper limit comes from the settings.
bool CopiesAccepted(std::uint32_t value) { return value >= 1 && value <= settings::GetMaxCopies(); }

// All four copies fields are written so that the public, job, option and derived values agree.
void SetCopies(DriverPdev& pdev, std::uint32_t value) {
  PrivateDevmode& dm = pdev.settings.devmode;
  dm.pub.dmCopies = static_cast<SHORT>(value);
  dm.job.copies = value;
  dm.options.copies = value;
  pdev.derived.copies = value;
}

void SetOrientation(DriverPdev& pdev, std::uint32_t value) {
  PrivateDevmode& dm = pdev.settings.devmode;
  dm.pub.dmOrientation = static_cast<SHORT>(value);
  dm.job.orientation = value;
  dm.options.orientation = value;
  pdev.derived.orientation = value;
  // The geometry depends on the orientation, so it is recomputed after the change.
  ComputeDeviceGeometry(pdev);
}

std::int32_t GetSideMode(const DriverPdev& pdev) {
  const auto& job = pdev.settings.devmode.job;
  const bool backFirst = job.sideMode == settings::kSidesBoth && (job.cardFlags & settings::kCardBackSideFirst) != 0;
  // With both sides and the back-first flag set, the value reported is one above sideMode.
  return job.sideMode + (backFirst ? 1 : 0);
}

void SetSideMode(DriverPdev& pdev, std::uint32_t value) {
  auto& job = pdev.settings.devmode.job;
  if (value == kSideModeBothBackFirst) {
    job.sideMode = settings::kSidesBoth;
    // The handling bits are kept, every other bit of cardFlags is dropped, and the back-first flag
    // is added.
    job.cardFlags = static_cast<BYTE>((job.cardFlags & settings::kCardHandlingBits) + settings::kCardBackSideFirst);
    return;
  }
  // Other values only replace sideMode; cardFlags stays as it is.
  job.sideMode = LowByte(value);
}

// Twelve items; the port address item is not among them.
const std::array<SettingItem, 12> kItems{{
    {kItemCopies, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.pub.dmCopies; },
     CopiesAccepted, SetCopies},
    {kItemOrientation, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.pub.dmOrientation; },
     OneOf<1, 2>, SetOrientation},
    {kItemCardFlags, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.job.cardFlags & settings::kCardHandlingBits; },
     OneOf<0, 1, 2, 3>,
     [](DriverPdev& p, std::uint32_t v) {
       auto& flags = p.settings.devmode.job.cardFlags;
       // Only the handling bits are replaced; the other bits of cardFlags keep their values.
       flags = static_cast<BYTE>((flags & ~settings::kCardHandlingBits) | LowByte(v));
     }},
    {kItemSideMode, GetSideMode, OneOf<0, 16, 32, kSideModeBothBackFirst>, SetSideMode},
    {kItemPrintModeFront, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.front.printMode; },
     OneOf<1, 2, 3, 17, 18, 19>, [](DriverPdev& p, std::uint32_t v) { p.settings.devmode.front.printMode = LowByte(v); }},
    {kItemPrintModeBack, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.back.printMode; },
     OneOf<1, 2, 3, 17, 18, 19>, [](DriverPdev& p, std::uint32_t v) { p.settings.devmode.back.printMode = LowByte(v); }},
    {kItemResinKFront, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.front.resinKUse; },
     OneOf<16, 17, 32, 33, 64>, [](DriverPdev& p, std::uint32_t v) { p.settings.devmode.front.resinKUse = LowByte(v); }},
    {kItemResinKBack, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.back.resinKUse; },
     OneOf<16, 17, 32, 33, 64>, [](DriverPdev& p, std::uint32_t v) { p.settings.devmode.back.resinKUse = LowByte(v); }},
    {kItemRotateFront,
     [](const DriverPdev& p) -> std::int32_t { return static_cast<std::int32_t>(p.settings.devmode.front.rotate180); },
     OneOf<0, 1>, [](DriverPdev& p, std::uint32_t v) { p.settings.devmode.front.rotate180 = v; }},
    {kItemRotateBack,
     [](const DriverPdev& p) -> std::int32_t { return static_cast<std::int32_t>(p.settings.devmode.back.rotate180); },
     OneOf<0, 1>, [](DriverPdev& p, std::uint32_t v) { p.settings.devmode.back.rotate180 = v; }},
    {kItemMagneticOption, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.job.magneticOption; },
     OneOf<0, 16, 17>, [](DriverPdev& p, std::uint32_t v) { p.settings.devmode.job.magneticOption = LowByte(v); }},
    {kItemIcOption, [](const DriverPdev& p) -> std::int32_t { return p.settings.devmode.job.icOption; },
     OneOf<0, 16, 17, 32, 33, 48, 49>,
     [](DriverPdev& p, std::uint32_t v) { p.settings.devmode.job.icOption = LowByte(v); }},
}};

// A linear search that returns the first match, or null for an unknown item.
const SettingItem* FindItem(std::uint16_t item) {
  const auto it = std::find_if(kItems.begin(), kItems.end(), [&](const SettingItem& s) { return s.item == item; });
  return it != kItems.end() ? &*it : nullptr;
}

class Reply {
 public:
  // Header writes the first kSettingReplyHeaderSize bytes, so the output must hold at least that
  // many; DeviceSettingEscape checks this before it makes a Reply.
  explicit Reply(std::span<std::uint8_t> output) : output_(output) {}

  // neededLength tells the caller how many data bytes the failed reply would have needed.
  ULONG Failure(std::uint16_t code, std::uint16_t neededLength = 0) {
    Header({kReplyFailure, code, neededLength});
    return 1;
  }
  ULONG SetDone() {
    Header({kReplySuccess, 0, 0});
    return 1;
  }
  // The data when the output holds it, else the size it would need.
  ULONG Data(std::uint16_t item, std::span<const std::uint8_t> data) {
    const auto length = static_cast<std::uint16_t>(data.size());
    // Example: a 4-byte value needs the header size plus 4 bytes; a shorter output gets a failure
    // that carries length 4.
    if (output_.size() < kSettingReplyHeaderSize + data.size()) return Failure(kCodeOutputTooSmall, length);
    Header({kReplySuccess, item, length});
    std::copy(data.begin(), data.end(), output_.begin() + kSettingReplyHeaderSize);
    return 1;
  }

 private:
  void Header(const DeviceSettingReplyHeader& header) {
    EncodeDeviceSettingReplyHeader(header, output_.first<kSettingReplyHeaderSize>());
  }
  std::span<std::uint8_t> output_;
};

ULONG Get(DriverPdev& pdev, std::uint16_t item, Reply& reply) {
  // The port address is checked before the table, and an empty block is reported as its own
  // failure code.
  if (item == kItemPortAddress) {
    const auto block = GetPortAddressBlock(pdev.printerName);
    if (block.empty()) return reply.Failure(kCodeNoPortAddress);
    return reply.Data(item, block);
  }
  const SettingItem* setting = FindItem(item);
  if (setting == nullptr) return reply.Failure(kCodeInvalidRequest);
  std::array<std::uint8_t, kSettingValueSize> value{};
  // Signed fields are widened with their sign.
  be::Store<std::int32_t>(value, 0, setting->get(pdev));
  return reply.Data(item, value);
}

ULONG Set(DriverPdev& pdev, const DeviceSettingRequest& request, std::size_t inputSize, Reply& reply) {
  const SettingItem* setting = FindItem(request.item);
  // A short input, an unknown item and a value that is not accepted all give the same failure
  // code.
  if (inputSize < kSetRequestMinSize || setting == nullptr || !setting->accepts(request.value)) {
    return reply.Failure(kCodeInvalidRequest);
  }
  setting->set(pdev, request.value);
  return reply.SetDone();
}

}  // namespace

ULONG DeviceSettingEscape(DriverPdev& pdev, std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  // Too small for even a header: the result is still 1, but nothing is written.
  if (output.size() < kSettingReplyHeaderSize) return 1;
  Reply reply(output);
  const auto request = DecodeDeviceSettingRequest(input);
  // Input that cannot be decoded is answered as an invalid request.
  if (!request) return reply.Failure(kCodeInvalidRequest);
  switch (request->operation) {
    case kSettingGet:
      return Get(pdev, request->item, reply);
    case kSettingSet:
      return Set(pdev, *request, input.size(), reply);
    default:
      return reply.Failure(kCodeInvalidRequest);
  }
}

}  // namespace zk::graphics
