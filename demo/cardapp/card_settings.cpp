/*
 * Reads the printer's stored driver settings record, decodes it, sets the job and front-side
 * choices the member card needs, and encodes the private device mode an application passes to
 * CreateDCW, together with the overlay text colour. The printer handle is closed right after the
 * read, before decoding. A failed open or a read of zero bytes gives no settings.
 */
#include "demo/cardapp/card_settings.h"

#include <memory>
#include <span>

#include "spoolstream/spool_record.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/printer_access.h"
#include "driver/settings/printer_settings.h"

namespace zk::cardapp {

namespace {

// The settings' values this card chooses.
constexpr BYTE kEncodeMagneticStripe = 16;  // magneticOption
constexpr BYTE kColourBlackAndOverlay = 19;  // printMode: YMC, resin K and the overlay panel
constexpr BYTE kOverlayFromText = 17;        // uvMode: text of the overlay colour forms the overlay

}  // namespace

std::optional<CardSettings> ReadCardSettings(const std::u16string& printer) {
  HANDLE handle = nullptr;
  if (!settings::OpenPrinterByName(printer, settings::kOpenWithoutDefaults, handle)) return std::nullopt;
  std::vector<std::uint8_t> bytes(settings::kDriverSettingsRecordSize);
  const DWORD done = settings::GetDriverSettings(std::span<std::uint8_t>(bytes), std::nullopt, handle, printer,
                                                 settings::GDS_COPY_RECORD, false);
  settings::ClosePrinterHandle(handle);
  if (done == 0) return std::nullopt;

  auto record = std::make_unique<settings::DriverSettingsRecord>();
  settings::DecodeDriverSettingsRecord(std::span<const std::uint8_t, settings::kDriverSettingsRecordSize>(bytes),
                                       *record);
  settings::PrivateDevmode& dm = record->devmode;
  // These four values replace what the printer holds; every other field keeps the printer's value.
  dm.job.sideMode = spool::kSideModeBothSides;
  dm.job.magneticOption = kEncodeMagneticStripe;
  dm.front.printMode = kColourBlackAndOverlay;
  dm.front.uvMode = kOverlayFromText;

  CardSettings card;
  card.devmode = settings::EncodePrivateDevmode(dm);
  // Read from the record after the changes above, none of which set it.
  card.overlayTextColour = dm.front.uvTextColor;
  return card;
}

}  // namespace zk::cardapp
