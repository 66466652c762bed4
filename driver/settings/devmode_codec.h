// Byte form of the settings records: little-endian, every field at its fixed
// offset. Decoding then encoding gives back the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver/settings/devmode_layout.h"

namespace zk::settings {

// The fixed extent makes a caller hand over exactly the 220-byte public part; shorter foreign
// headers are read through the dm offsets instead.
void DecodePublicDevmode(std::span<const std::uint8_t, kPublicDevmodeSize> bytes, PublicDevmode& out);
void EncodePublicDevmode(const PublicDevmode& in, std::span<std::uint8_t, kPublicDevmodeSize> bytes);

void DecodePrivateDevmode(std::span<const std::uint8_t, kPrivateDevmodeSize> bytes, PrivateDevmode& out);
void EncodePrivateDevmode(const PrivateDevmode& in, std::span<std::uint8_t, kPrivateDevmodeSize> bytes);
// Returns a new buffer of exactly kPrivateDevmodeSize bytes.
std::vector<std::uint8_t> EncodePrivateDevmode(const PrivateDevmode& in);

// This is the 160-byte per-printer value, encoded on its own with offsets from 0.
void DecodePrinterPrivateData(std::span<const std::uint8_t, kPrinterPrivateDataSize> bytes, PrinterPrivateData& out);
void EncodePrinterPrivateData(const PrinterPrivateData& in, std::span<std::uint8_t, kPrinterPrivateDataSize> bytes);
std::vector<std::uint8_t> EncodePrinterPrivateData(const PrinterPrivateData& in);

void DecodeDriverSettingsRecord(std::span<const std::uint8_t, kDriverSettingsRecordSize> bytes,
                                DriverSettingsRecord& out);
void EncodeDriverSettingsRecord(const DriverSettingsRecord& in,
                                std::span<std::uint8_t, kDriverSettingsRecordSize> bytes);
// Returns the 23,444-byte record: the device mode at 0 and the per-printer value at 23284, in one
// buffer.
std::vector<std::uint8_t> EncodeDriverSettingsRecord(const DriverSettingsRecord& in);

}  // namespace zk::settings
