// Finding the printer's USB device among the devices the platform's device
// installer knows, and removing its device nodes together with the kernel
// driver's files and the platform's copies of its INF.
#pragma once

#include "platform/setupapi/setupapi.h"
#include "setup/wizard/file_removal.h"
#include "setup/wizard/setup_support_calls.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zk::setup {

// The driver files of one USB driver row; empty texts count as absent.
// Points at texts the setup-information model owns.
struct DriverFileSet {
  Text sourceFolder = nullptr;
  Text driverFile = nullptr;
  Text infFile = nullptr;
  Text dependFolder = nullptr;
  Text dependFiles = nullptr;  // multi-string
};

// Turns each empty text into an absent one.
void NormalizeFileSet(DriverFileSet& files);

// One device registry property, in a buffer of exactly the size the
// platform reports; nullopt when it cannot be read.
std::optional<std::vector<BYTE>> GetDeviceProperty(HDEVINFO list, SP_DEVINFO_DATA& device, DWORD property);

// The description test (equal ignoring case), when a description is given;
// with a hardware id that alone decides: an entry of the device's hardware
// ids equal to it, or starting with "USB\" and it, ignoring case. Empty
// texts are absent.
int DeviceMatches(HDEVINFO list, SP_DEVINFO_DATA& device, std::u16string_view description,
                  std::u16string_view hardwareId);

// 1 when a device of the list built with `flags` (class and enumerator may
// be null) passes both the description and the hardware-id test.
int FindDevice(std::u16string_view description, std::u16string_view hardwareId, DWORD flags, const GUID* setupClass,
               const WCHAR* enumerator);

// FindDevice over the plugged-in devices: of every class when `allClasses`
// is 1, else those exposing the USB device interface.
int IsUsbDevicePresent(std::u16string_view description, std::u16string_view hardwareId, int allClasses);

// Removes every matching node (plugged in or not), then, when `files` is
// given, the driver's files from the drivers folder and, with
// kRemoveOemInf, the platform's copies of its INF.
int RemoveUsbDevices(std::u16string_view description, const DriverFileSet* files, std::u16string_view hardwareId,
                     DeleteOptions options, int allClasses);

}  // namespace zk::setup
