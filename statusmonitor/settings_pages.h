// The USB forms of the settings record: the mode pages as MODE SENSE
// answers them and as MODE SELECT takes them, the counter log page, the
// INQUIRY data's unit versions and the job-information buffer. Pure: no
// printer is touched. A field whose bytes lie outside the data given keeps
// its value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "printeraccess/common/job_info_buffer.h"
#include "printeraccess/common/printer_items.h"
#include "statusmonitor/settings_record.h"

namespace zk::statmon {

// The mode pages the record is read from, and those it is written to.
bool IsReadPage(std::uint8_t page);
bool IsWritePage(std::uint8_t page);

// A MODE SENSE answer of `page` (its 4-byte header, then the page) into the
// record; the network page's unset bytes into `kept`. False, nothing
// changed, when the answer is of another page.
bool DecodeModePage(std::uint8_t page, std::span<const std::uint8_t> reply, SettingsRecord& record,
                    NetworkPageKept& kept);

// After a failed read of `page`: its fields as `backup` has them.
void RestorePageFields(std::uint8_t page, SettingsRecord& record, const SettingsBackup& backup);

// The MODE SELECT data of `page` from the record: a byte of 255 where the
// printer keeps its own value. Empty for a page that is not written.
std::vector<std::uint8_t> EncodeSelectPage(std::uint8_t page, const SettingsRecord& record,
                                           const NetworkPageKept& kept);

// A counter as the record holds it: values that do not fit a signed 32-bit
// number count as 0.
std::int32_t CounterValue(std::uint32_t raw);

// The counter log page into the four counters. False, nothing changed, for
// another page.
bool DecodeCounterLog(std::span<const std::uint8_t> data, SettingsRecord& record);

// The characters of `bytes` up to the first zero byte.
std::string TextUpToNul(std::span<const std::uint8_t> bytes);

// A version text: at most 4 characters, up to the first zero byte.
std::string VersionText(std::span<const std::uint8_t> bytes);

// The unit version texts and the property items that carry them.
inline constexpr std::pair<std::string UnitVersions::*, std::uint8_t> kVersionTextItems[] = {
    {&UnitVersions::printer, printer::property::kFirmwareVersion},
    {&UnitVersions::magUnit, printer::property::kMagneticUnitVersion},
    {&UnitVersions::icUnit, printer::property::kIcUnitVersion},
    {&UnitVersions::laminator1, printer::property::kLaminator1Version},
    {&UnitVersions::laminator2, printer::property::kLaminator2Version},
    {&UnitVersions::flipper, printer::property::kFlipperVersion},
};

// The INQUIRY data's unit versions.
void DecodeInquiry(std::span<const std::uint8_t> data, UnitVersions& versions);

// The job lists the job-information buffer gives: one entry, counted when
// either name is there.
JobLists JobListsOf(const printer::JobInfo& info);

}  // namespace zk::statmon
