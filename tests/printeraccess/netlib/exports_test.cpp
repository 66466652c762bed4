// Both builds of the network library as their callers see them: loaded by
// name, exactly the session exports, a whole job start against the emulated
// printer, and invalid arguments that leave every output untouched.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/loader/loader.h"
#include "platform/win32/last_error.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/netlib_exports.h"
#include "product/product_build.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/exported_names.h"

namespace zk::net {
namespace {

// Sentinel stored in every output before the refused calls, so a write by any refused call would
// change it; the same bits, cast to unsigned, serve for the request id.
constexpr std::int32_t kUntouched = 0x5A5A5A5A;

// Holds the six session entry points that SetUp looks up by name; each stays null until found, and
// SetUp fails the test if any is missing.
struct Exports {
  P_ConnectFn connect = nullptr;
  P_CloseFn close = nullptr;
  P_SendPrintJobFn sendPrintJob = nullptr;
  P_CheckGoAheadFn checkGoAhead = nullptr;
  P_KeepAliveFn keepAlive = nullptr;
  P_CheckReplyFn checkReply = nullptr;
};

// Maps the test parameter to a build's base name: 0 gives the x64 library and any other value the
// x86 one. The same name is loaded with a ".DLL" suffix and listed as "lib<name>.so" under
// ZK_NETLIB_DIR.
std::u16string Builds(int i) {
  const auto& files = product::CurrentBuild().files;
  return std::u16string(i == 0 ? files.networkLibraryX64 : files.networkLibraryX86);
}

// Each test loads the chosen build afresh in SetUp and frees it in TearDown; the test body itself
// starts the emulated printer through StartPrinter, after the library is loaded.
class NetlibExportsTest : public test::EmulatorTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    const std::u16string name = Builds(GetParam()) + u".DLL";
    // The library is found by its name alone, the way a caller loads it, not by a path.
    module_ = LoadLibraryW(name.c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    const auto get = [&](const char* symbol) { return GetProcAddress(module_, symbol); };
    e_.connect = reinterpret_cast<P_ConnectFn>(get("P_Connect"));
    e_.close = reinterpret_cast<P_CloseFn>(get("P_Close"));
    e_.sendPrintJob = reinterpret_cast<P_SendPrintJobFn>(get("P_SendPrintJob"));
    e_.checkGoAhead = reinterpret_cast<P_CheckGoAheadFn>(get("P_CheckGoAhead"));
    e_.keepAlive = reinterpret_cast<P_KeepAliveFn>(get("P_KeepAlive"));
    e_.checkReply = reinterpret_cast<P_CheckReplyFn>(get("P_CheckReply"));
    // A failed assertion here ends the test before its body runs, so the bodies can call every
    // member of e_ without a null check.
    ASSERT_TRUE(e_.connect && e_.close && e_.sendPrintJob && e_.checkGoAhead && e_.keepAlive && e_.checkReply);
  }
  void TearDown() override {
    // Guarded because a failed load leaves module_ null.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  Exports e_;
};

TEST_P(NetlibExportsTest, NmListsExactlyTheLibrarysExports) {
  const std::u16string build = Builds(GetParam());
  // The build name is narrowed one unit at a time from char16_t to char to form the shared
  // object's file name.
  const std::string file = std::string(ZK_NETLIB_DIR) + "/lib" + std::string(build.begin(), build.end()) + ".so";
  // Set equality makes an extra export fail just as a missing one does.
  EXPECT_EQ(test::ExportedNames(file), (std::set<std::string>{
                       "P_Connect", "P_Close", "P_SendPrintJob", "P_CheckGoAhead", "P_KeepAlive", "P_CheckReply",
                       "U_Set1stPrinterInfo", "U_SetNextPrinterInfo", "U_InitializeSettingValue",
                       "U_Set1stSettingValue", "U_SetNextSettingValue", "P_FlushSettingReq", "P_FlushPropertyReq",
                       "P_FlushStatusReq", "P_FlushSettingValue", "P_TestUnitReady", "P_ReadPosition",
                       "P_RezeroUnit", "P_LoadCard", "P_MoveCard", "P_PrintOnFilm", "P_PrintOnCard",
                       "P_SecurityPrint", "P_ICControl", "P_ReadMG", "P_WriteMG", "P_ImageOut", "P_LUTOut",
                       "P_WhoAreYou", "P_QueryQueueStatus", "P_PasswordSet", "U_OpenPrinterList",
                       "U_FreePrinterList", "U_GetPrinterListSize", "U_GetPrinterListData", "P_RefreshPrinterList",
                       "P_GetLogMessageAsFile"}));
}

TEST_P(NetlibExportsTest, StatusMonitorExchangeThroughTheExports) {
  emu::PrinterOptions options;
  // This setup value is the 4 that ends the status body checked below.
  options.setup.ribbonKind = 4;
  StartPrinter(options);
  using SetFirst = std::int32_t (*)(std::int32_t, std::uint8_t*);
  using FlushStatus = std::int32_t (*)(NetConnectionHandle, std::int32_t*, std::uint32_t*, std::uint8_t*, std::int32_t);
  using OpenList = std::int32_t (*)(void**);
  using LogFile = std::int32_t (*)(void*, void*, void*);
  const auto setFirst = reinterpret_cast<SetFirst>(GetProcAddress(module_, "U_Set1stPrinterInfo"));
  const auto flushStatus = reinterpret_cast<FlushStatus>(GetProcAddress(module_, "P_FlushStatusReq"));
  const auto openList = reinterpret_cast<OpenList>(GetProcAddress(module_, "U_OpenPrinterList"));
  const auto freeList = reinterpret_cast<OpenList>(GetProcAddress(module_, "U_FreePrinterList"));
  const auto logFile = reinterpret_cast<LogFile>(GetProcAddress(module_, "P_GetLogMessageAsFile"));
  // These five exports are not part of Exports, so they are looked up here with the signatures
  // declared just above.
  ASSERT_TRUE(setFirst && flushStatus && openList && freeList && logFile);

  std::array<std::uint8_t, kPrinterRecordSize> record{};
  NetConnectionHandle connection = nullptr;
  std::int32_t error = 0;
  ASSERT_EQ(e_.connect(&connection, 1, &error, Address(), record.data(), 0), kNetSuccess);
  std::array<std::uint8_t, 512> buffer{};
  // The request number sent with the flush; the reply must echo it as its request id.
  std::uint32_t number = 77;
  // Starts a request buffer that asks for item 13 only; the reply body repeats that id, followed
  // by the size, length and value bytes.
  ASSERT_EQ(setFirst(13, buffer.data()), kNetSuccess);
  ASSERT_EQ(flushStatus(connection, &error, &number, buffer.data(), 0), kNetSuccess);
  std::array<std::uint8_t, 496> body{};
  std::int32_t errorWord = 0, kind = 0, length = 0;
  std::uint32_t requestId = 0;
  // The 30-second timeout only bounds a broken test.
  ASSERT_EQ(e_.checkReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 30'000), kNetSuccess);
  EXPECT_EQ(requestId, 77u);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.begin() + length), (std::vector<std::uint8_t>{13, 2, 1, 4}));
  EXPECT_EQ(e_.close(connection, &error), kNetSuccess);

  void* list = nullptr;
  ASSERT_EQ(openList(&list), kNetSuccess);
  // Freeing the list also resets the caller's pointer to null, which the next check needs.
  ASSERT_EQ(freeList(&list), kNetSuccess);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(logFile(nullptr, nullptr, nullptr), 0);
}

TEST_P(NetlibExportsTest, JobStartThroughTheExports) {
  emu::PrinterOptions options;
  // With one wait configured, the printer answers the job announcement with a wait before its
  // go-ahead. The sequence below therefore sees kNetWait first, then kNetGo after a keep-alive.
  options.goAheadWaits = 1;
  StartPrinter(options);
  std::array<std::uint8_t, kPrinterRecordSize> record{};
  NetConnectionHandle connection = nullptr;
  std::int32_t error = 0;
  ASSERT_EQ(e_.connect(&connection, 0, &error, Address(), record.data(), 2000), kNetSuccess);
  ASSERT_NE(connection, nullptr);
  ASSERT_EQ(e_.sendPrintJob(connection, &error, u"user", u"document"), kNetSuccess);
  int reserved = 0;
  // The two writes are the answer to the connect and the wait for the job, so the check that
  // follows finds the wait already there.
  ASSERT_TRUE(AwaitWrites(2));
  EXPECT_EQ(e_.checkGoAhead(connection, &error, &reserved), kNetWait);
  ASSERT_EQ(e_.keepAlive(connection, &error), kNetSuccess);
  // The third write is the go-ahead the printer sends in answer to the keep-alive.
  ASSERT_TRUE(AwaitWrites(3));
  EXPECT_EQ(e_.checkGoAhead(connection, &error, &reserved), kNetGo);
  std::array<std::uint8_t, 496> body{};
  std::int32_t errorWord = 0, kind = 0, length = 0;
  std::uint32_t requestId = 0;
  // A zero timeout returns at once; because the printer has sent nothing further, the call reports
  // kNetTimeout.
  EXPECT_EQ(e_.checkReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 0), kNetTimeout);
  EXPECT_EQ(e_.close(connection, &error), kNetSuccess);
  EXPECT_EQ(printer_->JobsAccepted(), 1u);
}

TEST_P(NetlibExportsTest, InvalidArgumentsLeaveEveryOutputUntouched) {
  StartPrinter();
  std::array<std::uint8_t, kPrinterRecordSize> record{};
  const std::array<std::uint8_t, 4> address{127, 0, 0, 1};
  std::int32_t error = kUntouched;
  // A non-null stale handle, so a refused connect that wrote null or anything else into it would
  // show in the check after the connect cases.
  NetConnectionHandle connection = &record;  // a caller's stale value
  // Connect: each null pointer, and a mode out of range.
  EXPECT_EQ(e_.connect(nullptr, 0, &error, address.data(), record.data(), 0), kLibraryInvalidArgument);
  EXPECT_EQ(e_.connect(&connection, 0, nullptr, address.data(), record.data(), 0), kLibraryInvalidArgument);
  EXPECT_EQ(e_.connect(&connection, 0, &error, nullptr, record.data(), 0), kLibraryInvalidArgument);
  EXPECT_EQ(e_.connect(&connection, 1, &error, address.data(), nullptr, 0), kLibraryInvalidArgument);
  // Modes 0 and 1 connect in these tests, while 2 and -1 lie on either side of them. Like the
  // other refusals, they must send nothing to the printer, which the log check at the end
  // confirms.
  EXPECT_EQ(e_.connect(&connection, 2, &error, address.data(), record.data(), 0), kLibraryInvalidArgument);
  EXPECT_EQ(e_.connect(&connection, -1, &error, address.data(), record.data(), 0), kLibraryInvalidArgument);
  EXPECT_EQ(connection, static_cast<NetConnectionHandle>(&record));
  EXPECT_EQ(error, kUntouched);

  // A null handle closes as done without touching the error output.
  EXPECT_EQ(e_.close(nullptr, &error), kNetSuccess);
  // Even a null error pointer is accepted when the handle is null.
  EXPECT_EQ(e_.close(nullptr, nullptr), kNetSuccess);
  EXPECT_EQ(error, kUntouched);

  // The check of error further down also covers this successful connect, so the connect must leave
  // error as it was.
  ASSERT_EQ(e_.connect(&connection, 0, &error, Address(), record.data(), 0), kNetSuccess);
  int reserved = 0;
  std::array<std::uint8_t, 496> body{};
  std::int32_t errorWord = kUntouched, kind = kUntouched, length = kUntouched;
  std::uint32_t requestId = kUntouched;
  EXPECT_EQ(e_.sendPrintJob(nullptr, &error, u"u", u"d"), kLibraryInvalidArgument);
  EXPECT_EQ(e_.sendPrintJob(connection, nullptr, u"u", u"d"), kLibraryInvalidArgument);
  EXPECT_EQ(e_.sendPrintJob(connection, &error, nullptr, u"d"), kLibraryInvalidArgument);
  EXPECT_EQ(e_.sendPrintJob(connection, &error, u"u", nullptr), kLibraryInvalidArgument);
  // The reserved pointer is checked even though no job was sent on this connection.
  EXPECT_EQ(e_.checkGoAhead(connection, &error, nullptr), kLibraryInvalidArgument);
  EXPECT_EQ(e_.checkGoAhead(nullptr, &error, &reserved), kLibraryInvalidArgument);
  EXPECT_EQ(e_.keepAlive(connection, nullptr), kLibraryInvalidArgument);
  EXPECT_EQ(e_.keepAlive(nullptr, &error), kLibraryInvalidArgument);
  EXPECT_EQ(e_.checkReply(nullptr, &errorWord, &requestId, &kind, body.data(), &length, 0), kLibraryInvalidArgument);
  EXPECT_EQ(e_.checkReply(connection, nullptr, &requestId, &kind, body.data(), &length, 0), kLibraryInvalidArgument);
  EXPECT_EQ(e_.checkReply(connection, &errorWord, nullptr, &kind, body.data(), &length, 0), kLibraryInvalidArgument);
  EXPECT_EQ(e_.checkReply(connection, &errorWord, &requestId, nullptr, body.data(), &length, 0),
            kLibraryInvalidArgument);
  EXPECT_EQ(e_.checkReply(connection, &errorWord, &requestId, &kind, nullptr, &length, 0), kLibraryInvalidArgument);
  EXPECT_EQ(e_.checkReply(connection, &errorWord, &requestId, &kind, body.data(), nullptr, 0),
            kLibraryInvalidArgument);
  // A null error pointer makes the close of a live handle fail, which leaves the connection open
  // for the real close below.
  EXPECT_EQ(e_.close(connection, nullptr), kLibraryInvalidArgument);
  EXPECT_EQ(error, kUntouched);
  EXPECT_EQ(errorWord, kUntouched);
  EXPECT_EQ(requestId, static_cast<std::uint32_t>(kUntouched));
  EXPECT_EQ(kind, kUntouched);
  EXPECT_EQ(length, kUntouched);
  // Nothing was sent by the refused calls: the printer saw no message.
  EXPECT_EQ(e_.close(connection, &error), kNetSuccess);
  // The log holds what the printer receives as well as what it writes, so one entry in all means
  // none of the refused calls reached it.
  ASSERT_TRUE(AwaitWrites(1));
  const auto log = printer_->Log().Entries();
  ASSERT_EQ(log.size(), 1u);  // the connect reply
  EXPECT_EQ(log[0].direction, emu::LogEntry::Direction::kOut);
}

TEST_P(NetlibExportsTest, FailedConnectLeavesTheHandleNull) {
  StartPrinter();
  // Once the emulator has stopped, the connect is refused; the call reports kNetSocketError and
  // puts the system code in error.
  printer_->Stop();  // nobody listens on the port any more
  std::array<std::uint8_t, kPrinterRecordSize> record{};
  NetConnectionHandle connection = &record;
  std::int32_t error = 0;
  EXPECT_EQ(e_.connect(&connection, 0, &error, Address(), record.data(), 0), kNetSocketError);
  EXPECT_EQ(error, WSAECONNREFUSED);
  // Unlike the refusals of bad arguments, a real connect failure overwrites the caller's stale
  // handle with null.
  EXPECT_EQ(connection, nullptr);
}

// The name generator turns parameter 0 into the suffix "x64" and 1 into "x86" in the test names.
INSTANTIATE_TEST_SUITE_P(BothBuilds, NetlibExportsTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& build) { return build.param == 0 ? "x64" : "x86"; });

}  // namespace
}  // namespace zk::net
