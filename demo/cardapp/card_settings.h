// The print settings of the member card: the printer's own settings, as its
// printing preferences hand them to an application, with the choices this
// card needs: both sides printed, the magnetic stripe encoded, and text of
// the overlay colour on the front printed with the overlay panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"

namespace zk::cardapp {

struct CardSettings {
  // The device mode for CreateDCW: public part and the driver's private part.
  std::vector<std::uint8_t> devmode;
  // Text of this colour on the front goes into the overlay panel.
  COLORREF overlayTextColour = 0;

  const DEVMODEW* Devmode() const { return reinterpret_cast<const DEVMODEW*>(devmode.data()); }
};

// None when the printer cannot be opened or its settings cannot be read.
std::optional<CardSettings> ReadCardSettings(const std::u16string& printer);

}  // namespace zk::cardapp
