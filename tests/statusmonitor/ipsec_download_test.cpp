// The IPsec download against the emulated USB printer through the USB
// library and the real certificate converter: what lands in buffers 0x80 to
// 0x84 (lengths and prefixes), the mode, the clock and the read-back, the
// limits and the failure texts, and the retry rule of the small procedures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/usb_printer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"
#include "statusmonitor/ipsec_download.h"
#include "statusmonitor/buffer_write.h"
#include "statusmonitor/ipsec_mode.h"
#include "statusmonitor/printer_clock.h"
#include "platform/text/utf.h"
#include "statusmonitor/status_table.h"
#include "tests/statusmonitor/ipsec_fixture.h"
#include "tests/support/fifo_reader.h"

namespace zk::statmon {
namespace {

using certconv::test::ToBytes;
namespace b = printer::buffer;

// Uses the shared IPsec fixture unchanged under its own suite name.
class IpsecDownloadTest : public IpsecTest {};

// Each key size, including an empty file and the 8192-byte maximum, must produce exactly three
// writes in order: the key plus a zero byte, the mode {1,0,0,0} and the clock. The read-back must
// then mark IPsec as enabled with auth 1 on the printer.
TEST_F(IpsecDownloadTest, PresharedKeysLandInBuffer80WithTheirZeroByteThenModeClockAndReadBack) {
  Start();
  struct KeyCase {
    const char* what;
    std::size_t size;
  };
  for (const KeyCase& c : {KeyCase{"empty file", 0}, KeyCase{"short key", 17}, KeyCase{"longest key", 8192}}) {
    SCOPED_TRACE(c.what);
    Bytes key(c.size);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>('a' + i % 26);
    // The emulator keeps every command across iterations, so only the writes after this count
    // belong to the current case.
    const std::size_t before = Writes().size();
    // Cleared so the record fields checked below come from this download's read-back alone.
    values_ = {};
    ASSERT_EQ(Download(IpsecFileKind::kPresharedKey, Place("psk.key", key)), 0);
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), before + 3);
    Bytes expected = key;
    expected.push_back(0);
    EXPECT_EQ(writes[before].id, b::kPresharedKey);
    EXPECT_EQ(writes[before].data, expected);
    EXPECT_EQ(writes[before + 1].id, b::kIpsecMode);
    EXPECT_EQ(writes[before + 1].data, (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(writes[before + 2].id, b::kClock);
    EXPECT_EQ(values_.record.ipsecEnabled, 1);
    EXPECT_EQ(values_.record.ipsecAuth, 1);
    EXPECT_TRUE(values_.ipsecOnPrinter);
  }
  // The last case's key, 8192 bytes plus its zero, is what the printer holds, so 8193 is the
  // largest stored length.
  EXPECT_EQ(*printer_->State().MaterialLength(b::kPresharedKey), 8193u);
  // A preshared key never asks for a password.
  EXPECT_EQ(passwordQuestions_, 0);
  EXPECT_TRUE(failures_.empty());
}

// An 8193-byte key leaves no room for its zero, and 9000 bytes is simply too long; both fail with
// the preshared-key text plus the invalid-parameter detail. An authority certificate of 8194 bytes
// fails with the DER text instead. None of the three sends any command.
TEST_F(IpsecDownloadTest, AKeyWithNoRoomForItsZeroOrAnOverLongFileWritesNothingAndSaysWhy) {
  Start();
  const std::u16string expected = std::u16string(ipsec_text::kPresharedKeyFailed) + std::u16string(kDetailInvalid);
  EXPECT_EQ(Download(IpsecFileKind::kPresharedKey, Place("full.key", Bytes(8193, 'k'))), kLibraryInvalidArgument);
  EXPECT_EQ(Download(IpsecFileKind::kPresharedKey, Place("over.key", Bytes(9000, 'k'))), kLibraryInvalidArgument);
  EXPECT_EQ(Download(IpsecFileKind::kAuthorityCertificate, Place("over.cer", Bytes(8194, 'k'))),
            kLibraryInvalidArgument);
  EXPECT_TRUE(Writes().empty());
  ASSERT_EQ(failures_.size(), 3u);
  EXPECT_EQ(failures_[0], expected);
  EXPECT_EQ(failures_[1], expected);
  EXPECT_EQ(failures_[2], std::u16string(ipsec_text::kDerFailed) + std::u16string(kDetailInvalid));
}

// A FIFO at the key's path must be rejected as invalid without the download blocking while waiting
// for a writer to open it.
TEST_F(IpsecDownloadTest, AFifoIsAnUnreadableFileAndIsNeverWaitedFor) {
  Start();
  const auto fifo = sysroot_.Path() / "c" / "keys" / "fifo.key";
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_TRUE(test::MakeFifo(fifo));
  ResultCode result = 0;
  ASSERT_TRUE(test::EndsWithoutAWriter(
      fifo, [&] { result = Download(IpsecFileKind::kPresharedKey, u"C:\\keys\\fifo.key"); }));
  EXPECT_EQ(result, kLibraryInvalidArgument);
  EXPECT_TRUE(Writes().empty());
}

// A PKCS#12 file yields five writes in order: certificate, private key, password, mode and clock.
// The certificate and key each carry a two-byte big-endian length in front of them (see
// `WithLength`). The password goes with its zero byte, and the mode value is 2. The password is
// asked for once.
TEST_F(IpsecDownloadTest, APkcs12FileSplitsIntoCertificateKeyAndPasswordWithTheirLengths) {
  Start();
  MakeCertificate("printer");
  const Bytes file = MakePkcs12("printer", "secret");
  // What the converter itself makes of the file, to compare with.
  const certconv::test::Pkcs12Outcome direct = Pkcs12(file, std::string_view("secret\0", 7));
  ASSERT_EQ(direct.result, certconv::kConverted);

  // Spaces at either end are not part of the password.
  ASSERT_EQ(Download(IpsecFileKind::kPrinterCertificate, Place("printer.p12", file), u"  secret "), 0);
  const auto writes = Writes();
  ASSERT_EQ(WrittenIds(), (std::vector<std::uint8_t>{b::kCertificate, b::kPrivateKey, b::kCertificatePassword,
                                                     b::kIpsecMode, b::kClock}));
  EXPECT_EQ(writes[0].data, WithLength(direct.certificate));
  EXPECT_EQ(writes[1].data, WithLength(direct.key));
  EXPECT_EQ(writes[2].data, ToBytes(std::string_view("secret\0", 7)));
  EXPECT_EQ(writes[3].data, (Bytes{2, 0, 0, 0}));
  EXPECT_EQ(values_.record.ipsecAuth, 2);
  EXPECT_EQ(values_.record.ipsecEnabled, 1);
  EXPECT_EQ(passwordQuestions_, 1);
  EXPECT_TRUE(failures_.empty());
}

// An empty password is sent as 256 zero bytes. A 255-character password is sent as its 255 bytes
// plus a zero, so both writes are 256 bytes long.
TEST_F(IpsecDownloadTest, AnEmptyPasswordGoesAs256ZeroBytesAndTheLongestWithItsZero) {
  Start();
  MakeCertificate("printer");
  ASSERT_EQ(Download(IpsecFileKind::kPrinterCertificate, Place("open.p12", MakePkcs12("printer", "")), u""), 0);
  const std::string longest(255, 'p');
  ASSERT_EQ(Download(IpsecFileKind::kPrinterCertificate, Place("long.p12", MakePkcs12("printer", longest)),
                     std::u16string(255, u'p')),
            0);
  std::vector<Bytes> passwords;
  for (const auto& w : Writes()) {
    if (w.id == b::kCertificatePassword) passwords.push_back(w.data);
  }
  ASSERT_EQ(passwords.size(), 2u);
  EXPECT_EQ(passwords[0], Bytes(256, 0));
  Bytes expected(longest.begin(), longest.end());
  expected.push_back(0);
  EXPECT_EQ(passwords[1], expected);
}

TEST_F(IpsecDownloadTest, AWrongPasswordShowsTheConversionTextAndWritesNothing) {
  Start();
  MakeCertificate("printer");
  const std::u16string path = Place("printer.p12", MakePkcs12("printer", "secret"));
  EXPECT_EQ(Download(IpsecFileKind::kPrinterCertificate, path, u"wrong"), kLibraryInvalidArgument);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0],
            u"プリンタ用の証明書の鍵変換(DLL)に失敗しました。\r詳細：DLLで障害が発生しました。パラメータが不正です。");
  EXPECT_TRUE(Writes().empty());
}

// A question answered with `nullopt` (the window closed without OK) ends the download quietly,
// with no failure shown. A password with characters that have no single-byte code fails with the
// PKCS#12 text.
TEST_F(IpsecDownloadTest, APasswordQuestionClosedWithoutOkOrAPasswordWithoutSingleByteCodeWritesNothing) {
  Start();
  MakeCertificate("printer");
  const std::u16string path = Place("printer.p12", MakePkcs12("printer", "secret"));
  // Closed: nothing written, nothing said.
  EXPECT_EQ(Download(IpsecFileKind::kPrinterCertificate, path, std::nullopt), kLibraryInvalidArgument);
  EXPECT_TRUE(failures_.empty());
  // A character of two bytes in the code page has no single-byte code.
  EXPECT_EQ(Download(IpsecFileKind::kPrinterCertificate, path, u"秘密"), kLibraryInvalidArgument);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], std::u16string(ipsec_text::kPkcs12Failed) + std::u16string(kDetailInvalid));
  EXPECT_TRUE(Writes().empty());
}

// A DER authority certificate is converted to PEM and sent with its length prefix as the only
// write. There is no mode write and no read-back, so the preset auth value of 1 survives.
TEST_F(IpsecDownloadTest, ADerCertificateLandsInBuffer84AsPemAndNothingElseIsWritten) {
  Start();
  MakeCertificate("authority");
  const Bytes der = Der("authority");
  Bytes pem;
  ASSERT_EQ(DerToPem(der, pem), certconv::kConverted);
  values_.record.ipsecEnabled = 1;
  values_.record.ipsecAuth = 1;
  ASSERT_EQ(Download(IpsecFileKind::kAuthorityCertificate, Place("authority.cer", der)), 0);
  const auto writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].id, b::kAuthorityCertificate);
  EXPECT_EQ(writes[0].data, WithLength(pem));
  EXPECT_EQ(printer_->Commands(usbcmd::kReadBuffer), 0u);
  EXPECT_EQ(values_.record.ipsecAuth, 1);
}

TEST_F(IpsecDownloadTest, AMissingConverterKeepsTheWindowWithTheConversionText) {
  Start();
  MakeCertificate("authority");
  // A separate access object shares the fixture's waiter but names a converter library that is not
  // installed. Loading it fails, which the download reports like a failed conversion.
  PrinterAccess noConverter(waiter_, [] {
    LibraryNames names = LibraryNames::Installed();
    names.certConverter = u"GMN12XX";
    return names;
  }());
  const IpsecDownloadUser user{.askPassword = [] { return std::optional<std::u16string>(u"x"); },
                               .showFailure = [&](const std::u16string& text) { failures_.push_back(text); }};
  EXPECT_EQ(IpsecDownload({noConverter, state_, values_}, IpsecFileKind::kAuthorityCertificate,
                          Place("authority.cer", Der("authority")), user),
            kLibraryInvalidArgument);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], std::u16string(ipsec_text::kDerFailed) + std::u16string(kDetailInvalid));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(IpsecDownloadTest, AClockRefusedAfterTheKeyStopsBeforeTheReadBackWithTheClockText) {
  // The fault refuses the third WRITE BUFFER, which for a preshared key is the clock.
  Start({{usbcmd::kWriteBuffer, 3, emu::UsbFaultAction::kSense, 0x052600}});
  EXPECT_EQ(Download(IpsecFileKind::kPresharedKey, Place("psk.key", ToBytes("key"))), SenseError(0x052600));
  EXPECT_EQ(WrittenIds(), (std::vector<std::uint8_t>{b::kPresharedKey, b::kIpsecMode, b::kClock}));
  EXPECT_EQ(printer_->Commands(usbcmd::kReadBuffer), 0u);
  ASSERT_EQ(failures_.size(), 1u);
  // The comparison covers the clock text and the four UTF-16 units that follow it (carriage
  // return, two characters and a colon), so the trailing detail may vary.
  EXPECT_EQ(failures_[0].substr(0, ipsec_text::kClockFailed.size() + 4),
            std::u16string(ipsec_text::kClockFailed) + u"\r詳細：");
  // `values_` was never filled because the read-back did not run.
  EXPECT_EQ(values_.record.ipsecEnabled, 0);
}

// Each step's refusal ends the download with the step's own text and code.
TEST_F(IpsecDownloadTest, EachRefusedStepShowsItsOwnTextAndReturnsItsCode) {
  MakeCertificate("printer");
  const std::u16string pkcs12 = Place("printer.p12", MakePkcs12("printer", "secret"));
  const std::u16string der = Place("printer.cer", Der("printer"));
  const std::u16string key = Place("psk.key", ToBytes("key"));
  struct StepCase {
    std::u16string_view text;
    IpsecFileKind kind;
    std::uint8_t opcode;
    std::uint32_t occurrence;
  };
  const StepCase cases[] = {
      {ipsec_text::kPresharedKeyFailed, IpsecFileKind::kPresharedKey, usbcmd::kWriteBuffer, 1},
      {ipsec_text::kModeWriteFailed, IpsecFileKind::kPresharedKey, usbcmd::kWriteBuffer, 2},
      {ipsec_text::kModeReadFailed, IpsecFileKind::kPresharedKey, usbcmd::kReadBuffer, 1},
      {ipsec_text::kCertificateFailed, IpsecFileKind::kPrinterCertificate, usbcmd::kWriteBuffer, 1},
      {ipsec_text::kPrivateKeyFailed, IpsecFileKind::kPrinterCertificate, usbcmd::kWriteBuffer, 2},
      {ipsec_text::kPasswordFailed, IpsecFileKind::kPrinterCertificate, usbcmd::kWriteBuffer, 3},
      {ipsec_text::kModeWriteFailed, IpsecFileKind::kPrinterCertificate, usbcmd::kWriteBuffer, 4},
      {ipsec_text::kClockFailed, IpsecFileKind::kPrinterCertificate, usbcmd::kWriteBuffer, 5},
      {ipsec_text::kAuthorityFailed, IpsecFileKind::kAuthorityCertificate, usbcmd::kWriteBuffer, 1},
  };
  constexpr std::uint32_t kRefused = 0x052600;
  for (const StepCase& c : cases) {
    SCOPED_TRACE(text::Narrow(c.text));
    // The previous case's printer is stopped before a new one starts; on the first pass there is
    // none.
    if (printer_) printer_->Stop();
    ASSERT_NO_FATAL_FAILURE(Start({{c.opcode, c.occurrence, emu::UsbFaultAction::kSense, kRefused}}));
    failures_.clear();
    // The file is chosen by kind. The password is only asked for with the PKCS#12 file.
    const std::u16string& path = c.kind == IpsecFileKind::kPresharedKey          ? key
                                 : c.kind == IpsecFileKind::kPrinterCertificate ? pkcs12
                                                                                : der;
    EXPECT_EQ(Download(c.kind, path, u"secret"), SenseError(kRefused));
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0], std::u16string(c.text) + u"\r詳細：" + MessageOf(SenseError(kRefused), 0));
    // Nothing after the refused step.
    EXPECT_EQ(printer_->Commands(usbcmd::kWriteBuffer), c.opcode == usbcmd::kWriteBuffer ? c.occurrence : 3u);
  }
}

// Target status 8 is SCSI BUSY. Each of the three busy answers is followed by a one-second wait,
// which `IpsecClock` counts, and then the call returns `kResultBusy`.
TEST_F(IpsecDownloadTest, ABusyPrinterGetsThreeTriesWithAWaitAfterEach) {
  Start({{usbcmd::kWriteBuffer, 1, emu::UsbFaultAction::kTargetStatus, 8},
         {usbcmd::kWriteBuffer, 2, emu::UsbFaultAction::kTargetStatus, 8},
         {usbcmd::kWriteBuffer, 3, emu::UsbFaultAction::kTargetStatus, 8}});
  const Transfer t{access_, state_, values_};
  EXPECT_EQ(IpsecModeWrite(t, 0), kResultBusy);
  EXPECT_EQ(clock_.secondWaits_, 3);
  EXPECT_EQ(printer_->Commands(usbcmd::kWriteBuffer), 3u);
  // The fourth is taken at once.
  EXPECT_EQ(IpsecModeWrite(t, 0), 0);
  EXPECT_EQ(clock_.secondWaits_, 3);
}

// TZ is set to UTC so local time equals the wall time set below. The eight bytes are years since
// 1900 (124), the zero-based month (11), the day, hour, minute and second, and then two zeros. The
// emulator decodes these back to 2024-12-31 23:59:58.
TEST_F(IpsecDownloadTest, TheClockGoesAsLocalTimeInOneReading) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  Start();
  clock_.wallMs_ = 1'735'689'598'000;  // 2024-12-31 23:59:58 UTC
  ASSERT_EQ(ClockWrite({access_, state_, values_}), 0);
  const auto writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].id, b::kClock);
  EXPECT_EQ(writes[0].data, (Bytes{124, 11, 30, 23, 59, 58, 0, 0}));
  EXPECT_EQ(printer_->State().Clock(), (printer::PrinterClock{2024, 12, 31, 23, 59, 58}));
  ::unsetenv("TZ");
  ::tzset();
}

// The fault hits only the second READ BUFFER. The first read shows mode 2 on the printer. The
// second read fails and leaves the record as it was, with auth still 2. The third read succeeds
// and clears all three fields after mode 0 was written.
TEST_F(IpsecDownloadTest, TheModeReadFillsTheRecordAndAFailedReadChangesNothing) {
  Start({{usbcmd::kReadBuffer, 2, emu::UsbFaultAction::kSense, 0x052400}});
  const Transfer t{access_, state_, values_};
  ASSERT_EQ(IpsecModeWrite(t, 2), 0);
  ASSERT_EQ(IpsecModeRead(t), 0);
  EXPECT_EQ(values_.record.ipsecAuth, 2);
  EXPECT_TRUE(values_.ipsecOnPrinter);
  ASSERT_EQ(IpsecModeWrite(t, 0), 0);
  EXPECT_NE(IpsecModeRead(t), 0);
  EXPECT_EQ(values_.record.ipsecAuth, 2);
  ASSERT_EQ(IpsecModeRead(t), 0);
  EXPECT_EQ(values_.record.ipsecEnabled, 0);
  EXPECT_EQ(values_.record.ipsecAuth, 0);
  EXPECT_FALSE(values_.ipsecOnPrinter);
}

// With a printer count of zero, every procedure returns 0 without sending a command.
TEST_F(IpsecDownloadTest, WithoutAPrinterNothingIsTouched) {
  Start();
  state_.printerCount = 0;
  const Transfer t{access_, state_, values_};
  EXPECT_EQ(ClockWrite(t), 0);
  EXPECT_EQ(IpsecModeWrite(t, 1), 0);
  EXPECT_EQ(IpsecModeRead(t), 0);
  EXPECT_EQ(BufferWrite(t, Bytes{1}, b::kPresharedKey), 0);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(printer_->Commands(usbcmd::kReadBuffer), 0u);
}

// The network counterpart keeps the same counted clock and its own printer values.
class NetClockTest : public NetPrinterTest {
 protected:
  IpsecClock clock_;
  ScopedClock scoped_{clock_};
  PrinterValues values_;
};

TEST_F(NetClockTest, OverTheNetworkTheClockIsSettingItemTenInOneExchange) {
  Start();
  clock_.wallMs_ = 1'735'689'598'000;
  ASSERT_EQ(ClockWrite({access_, state_, values_}), 0);
  EXPECT_EQ(printer_->State().Clock(), LocalClockNow());
  // A request number of 1 shows that the clock was set in a single exchange.
  EXPECT_EQ(state_.requestNumber, 1u);
}

}  // namespace
}  // namespace zk::statmon
