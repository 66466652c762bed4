/*
 * Decides whether the print processor can do the N-up, page order and copies the job leaves to it,
 * and stores the answer in processorMismatch. CheckPrintProcessor passes gates in order: a usable
 * processor, at least one feature left to it, and its capabilities read into pdev.procCaps. Only
 * then does ProcessorFailsJob compare the job with those capabilities. A failed gate leaves
 * processorMismatch as it was, which is zero after ResetProcessorCheck.
 */
#include "driver/graphics/core/print_processor.h"

#include "driver/graphics/core/printer_access.h"
#include "driver/settings/model_tables.h"
#include "platform/spooler/spooler_types.h"
#include "platform/text/case_fold.h"

namespace zk::graphics {

namespace {

constexpr DWORD kDmDuplex = 0x00001000;  // dmFields: dmDuplex is set
constexpr DWORD kPageOrderReverse = 0x1;  // the processor prints in reverse order
constexpr DWORD kPageOrderBooklet = settings::kBookletPageOrderBit;
constexpr std::u16string_view kFilePort = u"FILE:";

// A feature is left to the processor when its selector maps to kFeatureByPrintProcessor.
bool LeftToProcessor(settings::Feature feature, DWORD selector) {
  return settings::FeatureValue(feature, selector) == settings::kFeatureByPrintProcessor;
}

bool AnyLeftToProcessor(const settings::FeatureSelectors& s) {
  return LeftToProcessor(settings::Feature::kNup, s.nup) ||
         LeftToProcessor(settings::Feature::kPageOrder, s.pageOrder) ||
         LeftToProcessor(settings::Feature::kCopies, s.copies);
}

bool NupFails(const settings::PrivateDevmode& dm, const settings::ProcCapsInfo& caps) {
  // A zero nupValue or a one-up dmNup asks for no N-up, so neither can fail.
  return dm.options.nupValue != 0 && dm.pub.dmNup != settings::DMNUP_ONEUP && !caps.OffersNup(dm.options.nupValue);
}

bool PageOrderFails(const settings::PrivateDevmode& dm, const settings::ProcCapsInfo& caps) {
  // A booklet fails without duplex set in dmFields, with a simplex duplex value, or when the
  // processor lacks the booklet bit.
  const bool booklet = dm.options.pageOrder[2] != 0;
  if (booklet) {
    return (dm.pub.dmFields & kDmDuplex) == 0 || dm.pub.dmDuplex == settings::DMDUP_SIMPLEX ||
           (caps.pageOrderFlags & kPageOrderBooklet) == 0;
  }
  // Reverse order is asked for when pageOrder[1] is 1, and fails only if the processor lacks the
  // reverse bit.
  return dm.options.pageOrder[1] == 1 && (caps.pageOrderFlags & kPageOrderReverse) == 0;
}

bool CopiesFail(const settings::PrivateDevmode& dm, const settings::ProcCapsInfo& caps) {
  // Zero copies never fails; 5 copies against caps.copies = 1 does.
  return dm.options.copies != 0 && dm.options.copies > caps.copies;
}

// The printer hands the job to a print processor whose capabilities can be read.
bool IsPrintProcessorCapsUsable(const DriverPdev& pdev) {
  const auto attributes = QueryPrinterAttributes5(pdev);
  // Printers that print directly or take raw data only are not checked.
  if (!attributes || (*attributes & (PRINTER_ATTRIBUTE_DIRECT | PRINTER_ATTRIBUTE_RAW_ONLY)) != 0) return false;
  const auto port = QueryPortName(pdev);
  // The port is compared with "FILE:" ignoring case.
  if (!port || text::EqualsNoCase(*port, kFilePort)) return false;
  return QueryPrintProcessorName(pdev).has_value() && ProcessorCapsValueReadable(pdev);
}

}  // namespace

bool ProcessorFailsJob(const settings::DriverSettingsRecord& record, const settings::ProcCapsInfo& caps) {
  // A feature the driver does itself, or does not offer, is none of the
  // processor's business; its capabilities are read only for the others.
  const settings::FeatureSelectors& s = record.privateData.featureSelectors;
  const settings::PrivateDevmode& dm = record.devmode;
  // Each feature's comparison runs only when that feature is left to the processor.
  return (LeftToProcessor(settings::Feature::kNup, s.nup) && NupFails(dm, caps)) ||
         (LeftToProcessor(settings::Feature::kPageOrder, s.pageOrder) && PageOrderFails(dm, caps)) ||
         (LeftToProcessor(settings::Feature::kCopies, s.copies) && CopiesFail(dm, caps));
}

void ResetProcessorCheck(DriverPdev& pdev) { pdev.processorMismatch = 0; }

void CheckPrintProcessor(DriverPdev& pdev) {
  if (!IsPrintProcessorCapsUsable(pdev)) return;
  if (!AnyLeftToProcessor(pdev.settings.privateData.featureSelectors)) return;
  // If the capabilities cannot be read, processorMismatch keeps its value.
  if (!ReadProcessorCaps(pdev)) return;
  pdev.processorMismatch = ProcessorFailsJob(pdev.settings, pdev.procCaps) ? 1 : 0;
}

}  // namespace zk::graphics
