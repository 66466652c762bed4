#include "driver/graphics/core/job_records.h"

#include <array>

#include "driver/graphics/core/card_pages.h"

namespace zk::graphics {

namespace {

// cardFlags bits.
constexpr BYTE kCardReverseBeforeEject = 0x01;
constexpr BYTE kCardTurnOverAfterLoad = 0x02;
constexpr BYTE kCardBackSideFirst = 0x10;

constexpr BYTE kPrinterKeepsValue = 255;
constexpr DWORD kPrinterSettingsOn = 1;
constexpr BYTE kSpeedScale = 12;  // speeds are stored as 12 - the printer's value

enum class ItemRule {
  kPrintSetting,  // printing on and the printer settings switched on
  kMagnetic,      // a magnetic option is set
  kAlways,
  kLaminateA,     // laminate mode 0 or 1
  kLaminateB,     // laminate mode 1 or 3
};

struct ItemSource {
  BYTE itemNumber;  // the network protocol's setting item
  BYTE settings::PrinterSettingBytes::*field;
  ItemRule rule;
  bool speed = false;
};

using P = settings::PrinterSettingBytes;
constexpr std::array<ItemSource, 23> kItems{{
    {'F', &P::kLevel, ItemRule::kPrintSetting},
    {'J', &P::sp1Level, ItemRule::kPrintSetting},
    {'K', &P::sp2Level, ItemRule::kPrintSetting},
    {'G', &P::kFine, ItemRule::kPrintSetting},
    {'W', &P::coolTime, ItemRule::kPrintSetting},
    {'U', &P::mgPrint, ItemRule::kPrintSetting},
    {'L', &P::rtTemp, ItemRule::kPrintSetting},
    {'M', &P::rtSpeedA, ItemRule::kPrintSetting, true},
    {'N', &P::rtSpeedB, ItemRule::kPrintSetting, true},
    {'O', &P::cdTemp, ItemRule::kPrintSetting},
    {'P', &P::cdSpeed, ItemRule::kPrintSetting},
    {'*', &P::coercivity, ItemRule::kMagnetic},
    {200, &P::laminateMode, ItemRule::kAlways},
    {201, &P::posiA, ItemRule::kLaminateA},
    {202, &P::tempA, ItemRule::kLaminateA},
    {203, &P::speedA, ItemRule::kLaminateA},
    {204, &P::fanA, ItemRule::kLaminateA},
    {205, &P::timeA, ItemRule::kLaminateA},
    {206, &P::posiB, ItemRule::kLaminateB},
    {207, &P::tempB, ItemRule::kLaminateB},
    {208, &P::speedB, ItemRule::kLaminateB},
    {209, &P::fanB, ItemRule::kLaminateB},
    {210, &P::timeB, ItemRule::kLaminateB},
}};
static_assert(kItems.size() == spool::kMaxPrinterSettingItems);

bool RuleHolds(ItemRule rule, const settings::PrivateDevmode& devmode) {
  const BYTE laminate = devmode.printerSettings.laminateMode;
  switch (rule) {
    case ItemRule::kPrintSetting:
      return PrintedSideMode(devmode.job) != spool::kSideModeNoPrinting &&
             devmode.printerSettings.printerSettingsEnabled == kPrinterSettingsOn;
    case ItemRule::kMagnetic:
      return devmode.job.magneticOption != 0;
    case ItemRule::kAlways:
      return true;
    case ItemRule::kLaminateA:
      return laminate == 0 || laminate == 1;
    case ItemRule::kLaminateB:
      return laminate == 1 || laminate == 3;
  }
  return false;
}

}  // namespace

spool::JobParameters MakeJobParameters(const settings::PrivateDevmode& devmode) {
  const settings::JobSettings& job = devmode.job;
  spool::JobParameters p;
  p.copies = devmode.options.copies;
  p.sideMode = static_cast<std::uint8_t>(
      PrintedSideMode(job) + ((job.cardFlags & kCardReverseBeforeEject) ? spool::kSideModeReverseBeforeEject : 0));
  p.jobHeaderByte = job.jobHeaderByte;
  p.magneticOption = job.magneticOption;
  p.icOption = job.icOption;
  p.flags = ((job.cardFlags & kCardTurnOverAfterLoad) ? spool::kJobFlagTurnOverAfterLoad : 0) |
            ((job.cardFlags & kCardBackSideFirst) ? spool::kJobFlagBackSideFirst : 0);
  return p;
}

std::vector<spool::PrinterSettingItem> MakePrinterSettingItems(const settings::PrivateDevmode& devmode) {
  std::vector<spool::PrinterSettingItem> items;
  for (const ItemSource& source : kItems) {
    const BYTE stored = devmode.printerSettings.*source.field;
    if (stored == kPrinterKeepsValue || !RuleHolds(source.rule, devmode)) continue;
    const auto value = static_cast<std::uint8_t>(source.speed ? kSpeedScale - stored : stored);
    items.push_back({.itemNumber = source.itemNumber, .value = value});
  }
  return items;
}

}  // namespace zk::graphics
