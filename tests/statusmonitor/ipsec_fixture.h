// The IPsec set-up's tests: the emulated USB printer keeping every
// command's data, the real certificate converter with certificates made at
// test time, files placed on the sysroot's C: drive, and a clock whose
// waits are quick and counted.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/usb_printer.h"
#include "printeraccess/common/usb_commands.h"
#include "statusmonitor/ipsec_download.h"
#include "tests/printeraccess/certconv/certconv_fixture.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/quick_clock.h"

namespace zk::statmon {

using certconv::test::Bytes;

inline constexpr std::u16string_view kDetailInvalid = u"\r詳細：DLLで障害が発生しました。パラメータが不正です。";

// Quick waits, a wall clock the test sets, and the one-second waits counted.
class IpsecClock final : public Clock {
 public:
  std::uint64_t TickMs() override { return quick_.TickMs(); }
  std::int64_t WallMs() override { return wallMs_ ? *wallMs_ : quick_.WallMs(); }
  void Sleep(std::uint32_t ms) override {
    if (ms == 1000) ++secondWaits_;
    quick_.Sleep(ms);
  }
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) override { return quick_.Poll(fds, deadline); }

  std::optional<std::int64_t> wallMs_;
  int secondWaits_ = 0;

 private:
  test::QuickClock quick_;
};

// One WRITE BUFFER as the printer took it.
struct BufferWritten {
  std::uint8_t id;
  Bytes data;
};

class IpsecTest : public certconv::test::CertConvTest {
 protected:
  void Start(std::vector<emu::UsbFault> faults = {}) {
    std::string problem;
    emu::UsbOptions options;
    options.keepReceived = true;
    options.faults = std::move(faults);
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
    SelectScannedUsbPrinter(access_, state_);
  }
  void TearDown() override {
    if (printer_) printer_->Stop();
    CertConvTest::TearDown();
  }

  // `bytes` as C:\keys\<name>; its Windows path.
  std::u16string Place(const std::string& name, const Bytes& bytes) {
    const auto folder = sysroot_.Path() / "c" / "keys";
    std::filesystem::create_directories(folder);
    certconv::test::WriteBytes(folder / name, bytes);
    return u"C:\\keys\\" + std::u16string(name.begin(), name.end());
  }

  ResultCode Download(IpsecFileKind kind, std::u16string_view path, std::optional<std::u16string> password = {}) {
    const IpsecDownloadUser user{
        .askPassword = [&] {
          ++passwordQuestions_;
          return password;
        },
        .showFailure = [&](const std::u16string& text) { failures_.push_back(text); },
    };
    return IpsecDownload({access_, state_, values_}, kind, path, user);
  }

  std::vector<BufferWritten> Writes() const {
    std::vector<BufferWritten> writes;
    for (const auto& command : printer_->Received()) {
      if (command.cdb[0] == usbcmd::kWriteBuffer) writes.push_back({command.cdb[2], command.dataOut});
    }
    return writes;
  }
  std::vector<std::uint8_t> WrittenIds() const {
    std::vector<std::uint8_t> ids;
    for (const auto& w : Writes()) ids.push_back(w.id);
    return ids;
  }
  static Bytes WithLength(const Bytes& pem) {
    Bytes framed{static_cast<std::uint8_t>(pem.size() >> 8), static_cast<std::uint8_t>(pem.size() & 0xFF)};
    framed.insert(framed.end(), pem.begin(), pem.end());
    return framed;
  }

  IpsecClock clock_;
  ScopedClock scoped_{clock_};
  std::unique_ptr<emu::UsbPrinter> printer_;
  ClockWaiter waiter_;
  PrinterAccess access_{waiter_};
  MonitorState state_;
  PrinterValues values_;
  std::vector<std::u16string> failures_;
  int passwordQuestions_ = 0;
};

}  // namespace zk::statmon
