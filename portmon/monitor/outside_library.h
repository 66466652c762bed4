// The outside libraries a card may need (IC encoders, the user hook): loaded
// for one call by absolute path from the monitor's own folder, and refused
// when other users could have written the file.
#pragma once

#include "platform/loader/loader.h"
#include "printeraccess/common/result_code.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zk::portmon {

// The printer name buffer handed to the libraries: 10 characters of name,
// zero-filled to 12 bytes.
inline constexpr std::size_t kPrinterNameBufferSize = 12;
using PrinterNameBuffer = std::array<std::uint8_t, kPrinterNameBufferSize>;

// What every outside entry (Encode, UserPort) looks like.
using OutsideEntry = std::int32_t (*)(void* printer, std::int32_t* value, std::uint8_t* printerName,
                                      const std::uint8_t* payload, std::uint32_t length);

// Answers of the outside entries beyond 0.
inline constexpr std::int32_t kOutsideAskAgain = 4097;
inline constexpr std::int32_t kOutsideCancelJob = 4098;

class OutsideLibrary {
 public:
  // Loads "<monitor folder>\<file>" and looks up `entry`; Loaded() is false
  // when the file is missing, writable by others, or lacks the entry.
  OutsideLibrary(std::u16string_view file, const char* entry);
  ~OutsideLibrary();
  OutsideLibrary(const OutsideLibrary&) = delete;
  OutsideLibrary& operator=(const OutsideLibrary&) = delete;

  bool Loaded() const { return entry_ != nullptr; }
  std::int32_t Call(void* printer, PrinterNameBuffer& name, std::span<const std::uint8_t> payload) const;

 private:
  HMODULE module_ = nullptr;
  OutsideEntry entry_ = nullptr;
};

// Windows form of the folder the monitor library was loaded from.
std::u16string MonitorFolder();

}  // namespace zk::portmon
