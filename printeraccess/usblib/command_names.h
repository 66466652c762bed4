// The operation names the command log file prints for a command block's
// first byte; the last row's name also stands for every code not listed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zk::usb {

struct CommandName {
  std::uint8_t code;
  std::string_view name;
};

inline constexpr std::uint8_t kUnknownCommandCode = 0xFF;

inline constexpr std::array<CommandName, 22> kCommandNameTable{{
    {0x00, "TestUnitReady"},   {0x01, "RezeroUnit"},     {0x03, "RequestSense"},
    {0x12, "Inquiry"},         {0x15, "ModeSelect"},     {0x1A, "ModeSense"},
    {0x1D, "SendDiagnostic"},  {0x24, "DefinePrintFormat"}, {0x2A, "ImageOut"},
    {0x2E, "MagDataRead"},     {0x2F, "MagDataWrite"},   {0x31, "MediumControl"},
    {0x32, "ICCardControl"},   {0x34, "ReadPosition"},   {0x3B, "WriteBuffer"},
    {0x3C, "ReadBuffer"},      {0x3D, "PasswordControl"}, {0x3E, "ReadVendorID"},
    {0x3F, "WriteVendorID"},   {0x4C, "LogSelect"},      {0x4D, "LogSense"},
    {kUnknownCommandCode, "Unknown"},
}};

constexpr std::string_view CommandNameOf(std::uint8_t code) {
  for (const CommandName& row : kCommandNameTable) {
    if (row.code == code) return row.name;
  }
  return kCommandNameTable.back().name;
}

}  // namespace zk::usb
