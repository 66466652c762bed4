// A job's printer settings as the three MODE SELECT pages the USB port
// monitor sends before a card: every byte the job leaves to the printer is
// 255. The select place of each setting comes from the item table.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"

namespace zk::printer {

inline constexpr std::size_t kPrintSettingsSelectSize = 23;
inline constexpr std::size_t kMagneticSelectSize = 10;
inline constexpr std::size_t kLaminatorSelectSize = 24;

struct JobModePages {
  std::array<std::uint8_t, kPrintSettingsSelectSize> printSettings{};
  std::array<std::uint8_t, kMagneticSelectSize> magnetic{};
  std::array<std::uint8_t, kLaminatorSelectSize> laminator{};
};

// The settings of each page that a job carries.
inline constexpr std::array<std::uint8_t, 12> kJobPrintSettingsItems{
    setting::kRetransferTemperature, setting::kRetransferSpeedFront, setting::kRetransferSpeedBack,
    setting::kCurlTemperature,       setting::kCurlSpeed,            setting::kKymcSaving,
    setting::kCoolingWait,           setting::kFilmPeelJis,          setting::kResinKLevel,
    setting::kResinKMode,            setting::kUvLevel,              setting::kSpecialInk2Level};
inline constexpr std::array<std::uint8_t, 1> kJobMagneticItems{setting::kCoercivity};
inline constexpr std::array<std::uint8_t, 11> kJobLaminatorItems{200, 201, 202, 203, 204, 205,
                                                                 206, 207, 208, 209, 210};

namespace detail {
template <std::size_t N, std::size_t M>
constexpr void FillSelectPage(std::array<std::uint8_t, N>& page, std::uint8_t code,
                              const std::array<std::uint8_t, M>& ids, std::span<const std::uint8_t> record) {
  page.fill(kKeepPrinterValue);
  page[kSelectPageCodeByte] = code;
  page[kSelectPageLengthByte] = static_cast<std::uint8_t>(N - 2);
  for (const std::uint8_t id : ids) {
    const ItemDefinition* definition = FindDefinition(kSettingItems, id);
    const auto value = FindByteItem(record, id);
    if (definition != nullptr && value && definition->usb.selectByte >= 0 &&
        static_cast<std::size_t>(definition->usb.selectByte) < N) {
      page[static_cast<std::size_t>(definition->usb.selectByte)] = *value;
    }
  }
}
}  // namespace detail

// The three pages from the items of a job's printer-settings record (empty
// when the job has none).
constexpr JobModePages BuildJobModePages(std::span<const std::uint8_t> record) {
  JobModePages pages;
  detail::FillSelectPage(pages.printSettings, kPrintSettingsPageCode, kJobPrintSettingsItems, record);
  detail::FillSelectPage(pages.magnetic, kMagneticPageCode, kJobMagneticItems, record);
  detail::FillSelectPage(pages.laminator, kLaminatorPageCode, kJobLaminatorItems, record);
  return pages;
}

static_assert(kPrintSettingsSelectSize == kModePages[1].selectLength);
static_assert(kMagneticSelectSize == kModePages[2].selectLength);
static_assert(kLaminatorSelectSize == kModePages[3].selectLength);

}  // namespace zk::printer
