/*
 * Builds two payloads from a job's private devmode: the job-start parameters and the
 * printer-settings items. MakeJobParameters copies the copies and option bytes and folds the card
 * flags into the side mode and the job flag bits. MakePrinterSettingItems walks a fixed table that
 * pairs each protocol item number with one setting byte and a rule that decides whether the item
 * is sent. A byte left at the printer's own value is skipped, and the table order is the order the
 * items are written.
 */
#include "driver/graphics/core/job_records.h"

#include <array>

#include "driver/graphics/core/card_pages.h"
#include "printeraccess/common/printer_items.h"

namespace zk::graphics {

namespace {

constexpr BYTE kPrinterKeepsValue = printer::kKeepPrinterValue;
constexpr DWORD kPrinterSettingsOn = 1;
constexpr BYTE kSpeedScale = printer::kRetransferSpeedScale;  // speeds are stored as 12 - the printer's value

// Decides from the devmode whether an item is sent at all; RuleHolds evaluates it per item.
enum class ItemRule {
  kPrintSetting,  // printing on and the printer settings switched on
  kMagnetic,      // a magnetic option is set
  kAlways,
  kLaminateA,     // laminate mode 0 or 1
  kLaminateB,     // laminate mode 1 or 3
};

struct ItemSource {
  BYTE itemNumber;  // the network protocol's setting item
  // Pointer to member that selects the setting byte read for this item.
  BYTE settings::PrinterSettingBytes::*field;
  ItemRule rule;
  // When set, the stored byte is converted back to the printer's speed before sending.
  bool speed = false;
};

using P = settings::PrinterSettingBytes;
namespace S = printer::setting;
// Laminate entries use consecutive item numbers counted from each group's first item.
constexpr std::array<ItemSource, 23> kItems{{
    {S::kResinKLevel, &P::kLevel, ItemRule::kPrintSetting},
    {S::kUvLevel, &P::sp1Level, ItemRule::kPrintSetting},
    {S::kSpecialInk2Level, &P::sp2Level, ItemRule::kPrintSetting},
    {S::kResinKMode, &P::kFine, ItemRule::kPrintSetting},
    {S::kCoolingWait, &P::coolTime, ItemRule::kPrintSetting},
    {S::kFilmPeelJis, &P::mgPrint, ItemRule::kPrintSetting},
    {S::kRetransferTemperature, &P::rtTemp, ItemRule::kPrintSetting},
    {S::kRetransferSpeedFront, &P::rtSpeedA, ItemRule::kPrintSetting, true},
    {S::kRetransferSpeedBack, &P::rtSpeedB, ItemRule::kPrintSetting, true},
    {S::kCurlTemperature, &P::cdTemp, ItemRule::kPrintSetting},
    {S::kCurlSpeed, &P::cdSpeed, ItemRule::kPrintSetting},
    {S::kCoercivity, &P::coercivity, ItemRule::kMagnetic},
    {S::kLaminateMode, &P::laminateMode, ItemRule::kAlways},
    {S::kLaminateAFirst, &P::posiA, ItemRule::kLaminateA},
    {S::kLaminateAFirst + 1, &P::tempA, ItemRule::kLaminateA},
    {S::kLaminateAFirst + 2, &P::speedA, ItemRule::kLaminateA},
    {S::kLaminateAFirst + 3, &P::fanA, ItemRule::kLaminateA},
    {S::kLaminateAFirst + 4, &P::timeA, ItemRule::kLaminateA},
    {S::kLaminateBFirst, &P::posiB, ItemRule::kLaminateB},
    {S::kLaminateBFirst + 1, &P::tempB, ItemRule::kLaminateB},
    {S::kLaminateBFirst + 2, &P::speedB, ItemRule::kLaminateB},
    {S::kLaminateBFirst + 3, &P::fanB, ItemRule::kLaminateB},
    {S::kLaminateBFirst + 4, &P::timeB, ItemRule::kLaminateB},
}};
// The table holds exactly the record's maximum item count, so the returned vector can never exceed
// it.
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
      // Laminate mode 1 sends both the A and B groups, 0 sends only A, 3 sends only B, and any
      // other mode sends neither.
      return laminate == 0 || laminate == 1;
    case ItemRule::kLaminateB:
      return laminate == 1 || laminate == 3;
  }
  // Reached only for a value outside the enum; such an item is skipped.
  return false;
}

}  // namespace

spool::JobParameters MakeJobParameters(const settings::PrivateDevmode& devmode) {
  const settings::JobSettings& job = devmode.job;
  spool::JobParameters p;
  p.copies = devmode.options.copies;
  p.sideMode = static_cast<std::uint8_t>(
      PrintedSideMode(job) + ((job.cardFlags & settings::kCardReverseBeforeEject) ? spool::kSideModeReverseBeforeEject : 0));
  p.jobHeaderByte = job.jobHeaderByte;
  p.magneticOption = job.magneticOption;
  p.icOption = job.icOption;
  // Each of the two card flags maps to its own job flag bit; other card bits are not carried over.
  p.flags = ((job.cardFlags & settings::kCardTurnOverAfterLoad) ? spool::kJobFlagTurnOverAfterLoad : 0) |
            ((job.cardFlags & settings::kCardBackSideFirst) ? spool::kJobFlagBackSideFirst : 0);
  return p;
}

std::vector<spool::PrinterSettingItem> MakePrinterSettingItems(const settings::PrivateDevmode& devmode) {
  std::vector<spool::PrinterSettingItem> items;
  for (const ItemSource& source : kItems) {
    const BYTE stored = devmode.printerSettings.*source.field;
    // A kept value drops the item before its rule is checked; a failing rule drops it too.
    if (stored == kPrinterKeepsValue || !RuleHolds(source.rule, devmode)) continue;
    // Using the scale of 12 from the constant's comment, a stored speed of 5 is sent as 7.
    const auto value = static_cast<std::uint8_t>(source.speed ? kSpeedScale - stored : stored);
    items.push_back({.itemNumber = source.itemNumber, .value = value});
  }
  return items;
}

}  // namespace zk::graphics
