// The answers of DrvDeviceCapabilities and DrvSplDeviceCaps over a working
// record: the DWORD answer and the bytes the caller's buffer receives.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "driver/settings/devmode_layout.h"

namespace zk::settings {

inline constexpr WORD DC_FIELDS = 1;
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_MINEXTENT = 4;
inline constexpr WORD DC_MAXEXTENT = 5;
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_DUPLEX = 7;
inline constexpr WORD DC_SIZE = 8;
inline constexpr WORD DC_EXTRA = 9;
inline constexpr WORD DC_VERSION = 10;
inline constexpr WORD DC_DRIVER = 11;
inline constexpr WORD DC_BINNAMES = 12;
inline constexpr WORD DC_ENUMRESOLUTIONS = 13;
inline constexpr WORD DC_FILEDEPENDENCIES = 14;
inline constexpr WORD DC_TRUETYPE = 15;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_ORIENTATION = 17;
inline constexpr WORD DC_COPIES = 18;
inline constexpr WORD DC_BINADJUST = 19;
inline constexpr WORD DC_EMF_COMPLIANT = 20;
inline constexpr WORD DC_DATATYPE_PRODUCED = 21;
inline constexpr WORD DC_COLLATE = 22;
inline constexpr WORD DC_MANUFACTURER = 23;
inline constexpr WORD DC_MODEL = 24;
inline constexpr WORD DC_PERSONALITY = 25;
inline constexpr WORD DC_PRINTRATE = 26;
inline constexpr WORD DC_PRINTRATEUNIT = 27;
inline constexpr WORD DC_PRINTERMEM = 28;
inline constexpr WORD DC_MEDIAREADY = 29;
inline constexpr WORD DC_STAPLE = 30;
inline constexpr WORD DC_PRINTRATEPPM = 31;
inline constexpr WORD DC_COLORDEVICE = 32;
inline constexpr WORD DC_NUP = 33;
inline constexpr WORD DC_MEDIATYPENAMES = 34;
inline constexpr WORD DC_MEDIATYPES = 35;

inline constexpr DWORD DCTT_BITMAP = 1;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;  // the failure answer of both queries

struct CapabilityAnswer {
  DWORD value = GDI_ERROR;
  std::vector<std::uint8_t> output;  // written to the caller's buffer when one is given
};

// DrvDeviceCapabilities by the low 16 bits of `index`. The caller passes no
// buffer size: it asks first for the count, so the output is the full list.
CapabilityAnswer DeviceCapability(const DriverSettingsRecord& record, DWORD index);

// DrvSplDeviceCaps. `bufferChars` is the size of the caller's buffer in
// characters, absent when it passed no buffer; the output never exceeds it.
CapabilityAnswer SplDeviceCapability(const DriverSettingsRecord& record, WORD capability,
                                     std::optional<DWORD> bufferChars);

}  // namespace zk::settings
