/*
 * Runs the printer driver's document-properties dialog on the card's stored device mode and asks
 * the driver for its device-mode size first, so both buffers fit what it writes. When the user
 * confirms, only the first kPrivateDevmodeSize bytes of the result are kept as the new settings,
 * and the overlay text colour is taken from the decoded front section.
 */
#include "demo/cardapp/print_setup.h"

#include <memory>
#include <span>
#include <vector>

#include "driver/settings/devmode_codec.h"
#include "platform/spooler/driver_ui_calls.h"
#include "platform/spooler/opened_printer.h"
#include "platform/spooler/spooler.h"
#include "platform/windows/dialogs.h"

namespace zk::cardapp {

SetupOutcome ChoosePrintSettings(HWND owner, const std::u16string& printer, CardSettings& settings) {
  const spooler::OpenedPrinter opened(printer, PRINTER_ACCESS_USE);
  const HANDLE handle = opened.Get();
  if (handle == nullptr) return SetupOutcome::kFailed;
  std::u16string name = printer;
  // The driver says how large its device mode is.
  const LONG size = DocumentPropertiesW(owner, handle, name.data(), nullptr, nullptr, 0);
  // A driver whose device mode is smaller than the private record cannot hold these settings, and
  // a negative size from a failed call also ends here.
  if (size < static_cast<LONG>(settings::kPrivateDevmodeSize)) return SetupOutcome::kFailed;
  std::vector<std::uint8_t> input = settings.devmode;
  input.resize(static_cast<std::size_t>(size));
  std::vector<std::uint8_t> output(static_cast<std::size_t>(size));
  const LONG answer = DocumentPropertiesW(owner, handle, name.data(), reinterpret_cast<DEVMODEW*>(output.data()),
                                          reinterpret_cast<DEVMODEW*>(input.data()), DM_PROMPT | DM_COPY | DM_MODIFY);
  if (answer == IDCANCEL) return SetupOutcome::kCancelled;
  if (answer != IDOK) return SetupOutcome::kFailed;
  auto chosen = std::make_unique<settings::PrivateDevmode>();
  settings::DecodePrivateDevmode(std::span<const std::uint8_t, settings::kPrivateDevmodeSize>(
                                     output.data(), settings::kPrivateDevmodeSize),
                                 *chosen);
  output.resize(settings::kPrivateDevmodeSize);
  settings.devmode = std::move(output);
  settings.overlayTextColour = chosen->front.uvTextColor;
  return SetupOutcome::kChosen;
}

}  // namespace zk::cardapp
