// An application's view of the driver's escapes: the graphics driver
// installed into the test's sysroot, the card printer on it, a device
// context made with CreateDCW, and ExtEscape calls with their reply.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/graphics/core/escape_records.h"
#include "driver_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_host.h"
#include "platform/sysroot/sysroot.h"
#include "product/port_values.h"
#include "product/product_build.h"

namespace zk::graphics::test {

inline constexpr std::uint8_t kUntouched = 0xCC;

struct EscapeAnswer {
  INT result = -1;
  Bytes output;  // the caller's output buffer afterwards, kUntouched where not written
};

// Bytes of a text, without terminator.
inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class EscapeTest : public DriverTest {
 protected:
  void SetUp() override {
    InstallGraphicsDriver();
    settings_ = DefaultSettings();
  }
  void TearDown() override {
    if (dc_ != nullptr) DeleteDC(dc_);
    DriverTest::TearDown();
  }

  // Adds the printer with settings_ on `port` and makes the DC.
  void OpenDc(std::u16string port = std::u16string(kNetworkPort)) {
    AddCardPrinter({.settings = settings_.get(), .port = std::move(port)});
    dc_ = CreateDCW(nullptr, kPrinterName.data(), nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
  }

  EscapeAnswer Escape(std::uint32_t escape, const Bytes& input, std::size_t outputSize = 0) const {
    EscapeAnswer answer;
    answer.output.assign(outputSize, kUntouched);
    answer.result = ExtEscape(dc_, static_cast<INT>(escape), static_cast<INT>(input.size()),
                              input.empty() ? nullptr : reinterpret_cast<const char*>(input.data()),
                              static_cast<INT>(outputSize),
                              outputSize == 0 ? nullptr : reinterpret_cast<char*>(answer.output.data()));
    return answer;
  }

  INT Query(std::uint32_t escape) const {
    Bytes asked(4);
    le::Store<std::uint32_t>(asked, 0, escape);
    return Escape(QUERYESCSUPPORT, asked).result;
  }

  // Escape 9100.
  EscapeAnswer Get(std::uint16_t item, std::size_t outputSize = 32) const {
    const auto request = EncodeDeviceSettingRequest({.operation = kSettingGet, .item = item});
    return Escape(ESC_DEVICE_SETTING, Bytes(request.begin(), request.begin() + kGetRequestMinSize), outputSize);
  }
  EscapeAnswer Set(std::uint16_t item, std::uint32_t value, std::size_t outputSize = 5) const {
    const auto request = EncodeDeviceSettingRequest({.operation = kSettingSet, .item = item, .value = value});
    return Escape(ESC_DEVICE_SETTING, Bytes(request.begin(), request.end()), outputSize);
  }

  // The document around `inPage`, which runs after the first page began;
  // the job's spool stream.
  template <class F>
  Bytes PrintPage(F inPage) {
    const DOCINFOW doc{sizeof(DOCINFOW), u"Escapes", nullptr, nullptr, 0};
    const INT job = StartDocW(dc_, &doc);
    EXPECT_GT(job, 0);
    EXPECT_GT(StartPage(dc_), 0);
    inPage();
    EXPECT_GT(EndPage(dc_), 0);
    EXPECT_GT(EndDoc(dc_), 0);
    return SpoolFileOf(static_cast<DWORD>(job));
  }

  // A port of the USB monitor as that monitor keeps it, with this "ScsiId".
  static std::u16string UsbPort(std::uint8_t scsiId, std::u16string name = u"USB001") {
    WritePortValue(product::CurrentBuild().usb.monitorName, name, portvalues::kScsiIdValue, Bytes{scsiId});
    return name;
  }

  static void WritePortValue(std::u16string_view monitor, std::u16string_view port, std::u16string_view value,
                             const Bytes& data) {
    registry::RegKey key;
    const std::u16string path = std::u16string(spooler::kMonitorsKey) + u"\\" + std::u16string(monitor) + u"\\" +
                                std::u16string(portvalues::kPortsKey) + u"\\" + std::u16string(port);
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, path), ERROR_SUCCESS);
    ASSERT_EQ(registry::SetBinary(key.Get(), value, data), ERROR_SUCCESS);
  }

  std::unique_ptr<settings::DriverSettingsRecord> settings_;
  HDC dc_ = nullptr;
};

}  // namespace zk::graphics::test
