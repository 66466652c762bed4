// The names the emulator's command log gives the USB commands: the USB
// library's log names where its table has one, and names of their own for
// the magnetic-track commands, which that table leaves as "Unknown". Every
// command the emulator serves is named; any other code logs as "Unknown".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/command_names.h"

namespace zk::emu {

inline constexpr std::array<usb::CommandName, 2> kEmulatorOnlyCommandNames{{
    {usbcmd::kReadTracks, "MagTracksRead"},
    {usbcmd::kWriteTracks, "MagTracksWrite"},
}};

constexpr std::string_view UsbCommandLogName(std::uint8_t code) {
  for (const usb::CommandName& row : kEmulatorOnlyCommandNames) {
    if (row.code == code) return row.name;
  }
  return usb::CommandNameOf(code);
}

}  // namespace zk::emu
