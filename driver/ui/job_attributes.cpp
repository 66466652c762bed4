// FillJobAttributes and the block's copies.
#include "driver/ui/job_attributes.h"

#include <algorithm>
#include <cstring>

#include "driver/settings/model_tables.h"
#include "driver/settings/windows_version.h"
#include "platform/codec/little_endian.h"

namespace zk::ui {

namespace {

using namespace zk::settings;

// Short local names for the three providers a feature can have, as FeatureValue reports them.
constexpr DWORD kNotOffered = kFeatureNotOffered;
constexpr DWORD kByProcessor = kFeatureByPrintProcessor;
constexpr DWORD kByDriver = kFeatureByDriver;

// The level-4 values from Windows Vista on.
constexpr DWORD kVistaNupDirection = 1;
constexpr DWORD kVistaDuplexFlags = 2;
constexpr DWORD kVistaScaling = 100;
constexpr DWORD kBookletPageOrder = 2;

// Reads a T at offset only when the caller's bytes reach its last byte; otherwise nullopt, so
// JobDevmode falls back to the working record.
template <class T>
std::optional<T> Field(const std::optional<std::span<std::uint8_t>>& bytes, std::size_t offset) {
  if (!bytes || bytes->size() < offset + sizeof(T)) return std::nullopt;
  return le::Load<T>(*bytes, offset);
}

// The border flag starts at 1 and drops to 0 only when N-up is applied and the first page-order
// value is set.
void Nup(ATTRIBUTE_INFO_4& b, DWORD provider, const DriverOptions& o, DWORD jobNup, const ProcCapsInfo& caps) {
  b.dwNupBorderFlags = 1;
  if (provider == kNotOffered) {
    b.dwJobNumberOfPagesPerSide = b.dwDrvNumberOfPagesPerSide = 1;
  } else if (provider == kByProcessor) {
    // N-up needs a non-zero setting, a job that is not one-up and a processor that offers that
    // count; otherwise one page per side.
    if (o.nupValue != 0 && jobNup != DMNUP_ONEUP && caps.OffersNup(o.nupValue)) {
      b.dwJobNumberOfPagesPerSide = o.nupValue;
      if (o.pageOrder[0] != 0) b.dwNupBorderFlags = 0;
    } else {
      b.dwJobNumberOfPagesPerSide = 1;
    }
    b.dwDrvNumberOfPagesPerSide = 1;
  }
}

// A kByDriver provider leaves both page-order flags as the block already had them.
void PageOrder(ATTRIBUTE_INFO_4& b, DWORD provider, const DriverSettingsRecord& r, const ProcCapsInfo& caps) {
  if (provider == kNotOffered) {
    b.dwJobPageOrderFlags = b.dwDrvPageOrderFlags = 0;
  } else if (provider == kByProcessor) {
    const auto& order = r.devmode.options.pageOrder;
    if (order[2] == 0) {
      // With no third value, the second one is the flags themselves, except that 1 takes only the
      // processor's low flag bit.
      b.dwJobPageOrderFlags = order[1] == 1 ? (caps.pageOrderFlags & 1) : order[1];
    } else {
      // Duplex counts only when the record marks the duplex field as set and it is not simplex.
      const bool duplex = (r.devmode.pub.dmFields & DM_DUPLEX) != 0 && r.devmode.pub.dmDuplex != DMDUP_SIMPLEX;
      b.dwJobPageOrderFlags = duplex && caps.booklet != 0 ? kBookletPageOrder : 0;
    }
    b.dwDrvPageOrderFlags = 0;
  }
}

// As with page order, a kByDriver N-up leaves the page counts unset, and only copies handles all
// three providers.
void Copies(ATTRIBUTE_INFO_4& b, DWORD provider, const DriverOptions& o, JobDevmode& job, const ProcCapsInfo& caps) {
  const auto collate = static_cast<SHORT>(o.collate);
  if (provider == kNotOffered) {
    b.dwJobNumberOfCopies = b.dwDrvNumberOfCopies = 1;
    job.SetCollate(0);
  } else if (provider == kByProcessor) {
    job.SetCollate(collate);
    // Zero, negative or one copy all give a single copy on both sides.
    if (o.copies <= 1) {
      b.dwJobNumberOfCopies = b.dwDrvNumberOfCopies = 1;
    } else if (caps.copies <= o.copies) {
      b.dwJobNumberOfCopies = b.dwDrvNumberOfCopies = o.copies;
    } else if (o.collate == 1) {
      b.dwJobNumberOfCopies = o.copies;
      b.dwDrvNumberOfCopies = 1;
    } else {
      // Uncollated copies below the processor value: the driver takes GetMaxCopies and the job is
      // capped at it.
      b.dwDrvNumberOfCopies = GetMaxCopies();
      b.dwJobNumberOfCopies = std::min(o.copies, GetMaxCopies());
    }
  } else if (provider == kByDriver) {
    b.dwJobNumberOfCopies = b.dwDrvNumberOfCopies = o.copies;
    job.SetCollate(collate);
  }
}

}  // namespace

// Reads the job's own bytes when they reach the field, else the working record's public value.
DWORD JobDevmode::Nup() const { return Field<DWORD>(bytes_, dm::kNup).value_or(fallback_.dmNup); }
SHORT JobDevmode::PrintQuality() const {
  return Field<SHORT>(bytes_, dm::kPrintQuality).value_or(fallback_.dmPrintQuality);
}
SHORT JobDevmode::YResolution() const {
  return Field<SHORT>(bytes_, dm::kYResolution).value_or(fallback_.dmYResolution);
}
// The collate value is written only into bytes that reach the field; the fallback record is never
// changed.
void JobDevmode::SetCollate(SHORT collate) {
  if (Field<SHORT>(bytes_, dm::kCollate)) le::Store<SHORT>(*bytes_, dm::kCollate, collate);
}

bool FillJobAttributes(ATTRIBUTE_INFO_4& block, const DriverSettingsRecord& record, JobDevmode& job,
                       const std::function<std::optional<ProcCapsInfo>()>& readCaps, int versionCode) {
  const FeatureSelectors& selectors = record.privateData.featureSelectors;
  const DWORD nup = FeatureValue(Feature::kNup, selectors.nup);
  const DWORD pageOrder = FeatureValue(Feature::kPageOrder, selectors.pageOrder);
  const DWORD copies = FeatureValue(Feature::kCopies, selectors.copies);
  // The processor's capabilities are read only when at least one of the three features is its;
  // otherwise false without calling readCaps.
  if (nup != kByProcessor && pageOrder != kByProcessor && copies != kByProcessor) return false;
  const auto caps = readCaps();
  if (!caps) return false;
  const DriverOptions& options = record.devmode.options;
  Nup(block, nup, options, job.Nup(), *caps);
  PageOrder(block, pageOrder, record, *caps);
  Copies(block, copies, options, job, *caps);
  // The level-4 values are set only for Vista or later; before that they stay as the block had
  // them.
  if (!IsBeforeVista(versionCode)) {
    block.dwNupDirection = kVistaNupDirection;
    block.dwBookletFlags = 0;
    block.dwDuplexFlags = kVistaDuplexFlags;
    block.dwScalingPercentX = block.dwScalingPercentY = kVistaScaling;
  }
  return true;
}

void StoreJobAttributes(const ATTRIBUTE_INFO_4& block, const JobDevmode& job, DWORD level,
                        std::span<std::uint8_t> callerBlock) {
  ATTRIBUTE_INFO_4 out = block;
  out.dwColorOptimization = 0;
  out.dmPrintQuality = job.PrintQuality();
  out.dmYResolution = job.YResolution();
  // Copies no more than the level's size and no more than the caller's span holds, whichever is
  // smaller.
  const std::size_t size = std::min(AttributeInfoSize(level), callerBlock.size());
  std::memcpy(callerBlock.data(), &out, size);
}

}  // namespace zk::ui
