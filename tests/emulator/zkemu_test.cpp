// zkemu as a program: its help, its ports line, a session against it, its
// command log file, and a clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <string>

#include "platform/net/net_settings.h"
#include "platform/usbdev/usb_wire.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/printer_record.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/request_buffer.h"
#include "printeraccess/netlib/request_messages.h"
#include "printeraccess/netlib/requests.h"
#include "printeraccess/netlib/session.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/emulator/usb_layer_client.h"
#include "tests/emulator/zkemu_process.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

namespace zk::emu {
namespace {

// Gives each test the sysroot_ folder that its files are written under.
class ZkemuTest : public test::TempSysrootTest {};

TEST_F(ZkemuTest, HelpExplainsTheOptions) {
  const auto result = test::RunChild(ZKEMU_PATH, {"--help"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
  // Every listed option and the fault form must appear in the help text. The streamed option names
  // the one that is missing.
  for (const char* option : {"--address", "--tcp-port", "--udp-port", "--name", "--serial", "--refuse", "--waits",
                             "--log", "--fault", "KIND:OCCURRENCE:ACTION"}) {
    EXPECT_NE(result->output.find(option), std::string::npos) << option;
  }
}

TEST_F(ZkemuTest, RefusesBadOptionsAndAddressesOffLoopback) {
  // Each set must make zkemu exit non-zero: an address off loopback, a port above 65535, a fault
  // spec it refuses, or an unknown option.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--address", "10.0.0.1"}, {"--tcp-port", "70000"}, {"--fault", "connect:1:explode"}, {"--bogus", "1"}}) {
    const auto result = test::RunChild(ZKEMU_PATH, args);
    ASSERT_TRUE(result);
    EXPECT_NE(result->exitCode, 0) << args[0];
  }
}

// A log or a picture folder it cannot write is refused at the start, as a
// setup file it cannot read is, before it serves anyone.
TEST_F(ZkemuTest, RefusesALogOrPictureFolderItCannotWrite) {
  // A plain file, so the picture folder "printed" cannot be made under it.
  const auto file = sysroot_.Path() / "plain-file";
  std::ofstream(file) << "x";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {"log in a missing folder", {"--log", (sysroot_.Path() / "missing" / "emu.log").string()},
       "zkemu: cannot write the log " + (sysroot_.Path() / "missing" / "emu.log").string()},
      {"log that is a folder", {"--log", sysroot_.Path().string()},
       "zkemu: cannot write the log " + sysroot_.Path().string()},
      {"pictures under a file", {"--images", (file / "printed").string()},
       "zkemu: cannot write pictures into " + (file / "printed").string()},
      {"setup file missing", {"--setup", (sysroot_.Path() / "missing.txt").string()}, "zkemu: cannot read "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the child's standard error in stderr.txt so its message can be checked, and waits up
    // to 20 seconds.
    const auto result = test::RunChildKeepingError(ZKEMU_PATH, c.arguments, sysroot_.Path() / "stderr.txt", {},
                                                   std::chrono::seconds(20));
    ASSERT_TRUE(result) << "zkemu did not start or end";
    EXPECT_EQ(result->exitCode, 2);
    EXPECT_EQ(result->output, "");  // no ports line: it never served
    // rfind from position 0 checks that the error text starts with the expected words. The missing
    // setup file checks only the "cannot read" prefix.
    EXPECT_EQ(result->error.rfind(c.said, 0), 0u) << result->error;
  }
}

TEST_F(ZkemuTest, ServesASessionLogsItAndStopsOnSigterm) {
  const auto log = sysroot_.Path() / "zkemu.log";
  // The name is chosen so the printer record that Connect fills can be checked against it.
  auto emulator = test::ZkemuProcess::Start({"--name", "PROC-EMU", "--log", log.string(), "--waits", "0"});
  ASSERT_TRUE(emulator);
  net::NetSettings settings;
  settings.printerTcpPort = emulator->TcpPort();
  settings.printerUdpPort = emulator->UdpPort();
  // The client is pointed at the ports zkemu reported, so Connect reaches this process.
  ASSERT_TRUE(net::SetNetSettings(settings));

  const std::array<std::uint8_t, 4> address{127, 0, 0, 1};
  std::array<std::uint8_t, net::kPrinterRecordSize> record{};
  net::PrinterConnection* connection = nullptr;
  std::int32_t error = 0;
  ASSERT_EQ(net::Connect(&connection, net::kModeSession, &error, address.data(), record.data(), 0), kNetSuccess);
  EXPECT_EQ(net::PrinterRecord(record).Name(), "PROC-EMU");
  // The user name contains "secret" so the log check below can show that user text is never
  // logged.
  ASSERT_EQ(net::SendPrintJob(connection, &error, u"secret user", u"doc"), kNetSuccess);
  std::array<std::uint8_t, net::kMaxReplyBody> body{};
  std::int32_t errorWord = 0, kind = 0, length = 0;
  std::uint32_t requestId = 0;
  ASSERT_EQ(net::CheckReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 30'000), kNetSuccess);
  // The first reply is the printer's announcement, known by its fixed request id.
  EXPECT_EQ(requestId, net::kAnnouncementRequestId);
  EXPECT_EQ(net::Close(connection, &error), kNetSuccess);

  // An exit code of 0 shows zkemu handled SIGTERM and exited itself. A child killed by the signal
  // would give 143, and one needing SIGKILL gives nullopt.
  EXPECT_EQ(emulator->Terminate(), 0);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);  // connect reply, announcement, go-ahead
  // The first logged message is the one zkemu sent out.
  EXPECT_NE(lines[0].find("\"dir\":\"out\""), std::string::npos);
  EXPECT_NE(lines[1].find("\"class\":\"0xF2\",\"code\":3,\"length\":124"), std::string::npos);
  EXPECT_NE(lines[2].find("\"code\":4"), std::string::npos);
  // Each line is a single brace-delimited object, and none of them holds the user name.
  for (const auto& line : lines) {
    EXPECT_EQ(line.front(), '{');
    EXPECT_EQ(line.back(), '}');
    EXPECT_EQ(line.find("secret"), std::string::npos);
  }
}

TEST_F(ZkemuTest, LogsTheUsbCommandsBesideTheNetworkMessages) {
  const auto log = sysroot_.Path() / "zkemu.log";
  // With USB on, the test reaches zkemu through the USB wire socket rather than the network ports.
  auto emulator = test::ZkemuProcess::Start({"--usb", "1", "--log", log.string()});
  ASSERT_TRUE(emulator);
  const auto layer = test::ConnectUsbLayer(usb::wire::SocketPath());
  ASSERT_TRUE(layer);
  // The 0x51 passed here is the request id that the log must show on the incoming line, and 96 is
  // the length the outgoing line must show.
  ASSERT_TRUE(test::RunUsbCommand(layer.Get(), {0x12, 0, 0, 0, 96, 0}, {}, 0x51, 96));  // INQUIRY
  EXPECT_EQ(emulator->Terminate(), 0);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line in with no data (length 0) and one line out with the 96 bytes.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(R"("dir":"in","transport":"usb","opcode":"0x12","length":0,"request_id":"0x00000051")"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(R"("dir":"out","transport":"usb","opcode":"0x12","length":96)"), std::string::npos)
      << lines[1];
}

TEST_F(ZkemuTest, RunsSeveralPrintersFromAStartUpFile) {
  const auto setupFile = sysroot_.Path() / "printer.setup";
  // The setup file gives every printer this ribbon and an open door, which the expected reply
  // bytes below reflect.
  std::ofstream(setupFile) << "ribbon = 3\ndoor = open\n";
  auto emulator = test::ZkemuProcess::Start(
      {"--setup", setupFile.string(), "--address", "127.0.0.2", "--address", "127.0.0.3", "--name", "TWIN"});
  ASSERT_TRUE(emulator);
  net::NetSettings settings;
  settings.printerTcpPort = emulator->TcpPort();
  settings.printerUdpPort = emulator->UdpPort();
  // The datagram connections below are given a free local UDP port.
  settings.localUdpPort = test::FreeUdpPort();
  ASSERT_TRUE(net::SetNetSettings(settings));
  for (const std::uint8_t host : {2, 3}) {
    SCOPED_TRACE(host);
    const std::array<std::uint8_t, 4> address{127, 0, 0, host};
    std::array<std::uint8_t, net::kPrinterRecordSize> record{};
    net::PrinterConnection* connection = nullptr;
    std::int32_t error = 0;
    ASSERT_EQ(net::Connect(&connection, net::kModeDatagram, &error, address.data(), record.data(), 0), kNetSuccess);
    std::array<std::uint8_t, net::kRequestBufferSize> buffer{};
    // The request number is the host byte, so each reply's requestId shows which printer's request
    // it answers.
    std::uint32_t number = host;
    // Asks for the condition and then the ribbon kind in one status request.
    net::SetFirstPrinterInfo(printer::status::kCondition, buffer.data());
    net::SetNextPrinterInfo(printer::status::kRibbonKind, buffer.data());
    ASSERT_EQ(net::FlushStatusReq(connection, &error, &number, buffer.data(), 0), kNetSuccess);
    std::array<std::uint8_t, net::kMaxReplyBody> body{};
    std::int32_t errorWord = 0, kind = 0, length = 0;
    std::uint32_t requestId = 0;
    ASSERT_EQ(net::CheckReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 30'000), kNetSuccess);
    EXPECT_EQ(requestId, host);
    // Door open: condition 255 and the door's sense (02/D1/00, the one the
    // error tables know); the K ribbon.
    EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.begin() + length),
              (std::vector<std::uint8_t>{1, 6, 4, 255, 0x02, 0xD1, 0x00, 0, 13, 2, 1, 3}));
    EXPECT_EQ(net::Close(connection, &error), kNetSuccess);
  }
  EXPECT_EQ(emulator->Terminate(), 0);
}

}  // namespace
}  // namespace zk::emu
