// A side the emulated printer laid on a card, as a PNG image: the planes on
// the film at the transfer, composited the way the printer lays them down.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "emulator/printer_state.h"

namespace zk::emu {

// "card-0001-side-1.png" (side 2 for the second side printed).
std::string PrintedSideFileName(const KeptSide& side);

// The highest card number among the pictures in `folder` (0: none), so a
// printer writing there again numbers its cards on instead of overwriting.
std::uint32_t LastPrintedCard(const std::filesystem::path& folder);

// Writes the side into `folder`, reading its planes where they are; nullopt
// on success, else what went wrong.
std::optional<std::string> WritePrintedSide(const std::filesystem::path& folder, const KeptSide& side);

}  // namespace zk::emu
