// The spooler's bidirectional interface on a printer of the port monitor:
// requests reach the monitor on an open port, unless a test gave the printer
// a schema.
#include "platform/spooler/bidi.h"
#include "tests/portmon/monitor/monitor_fixture.h"

namespace zk::portmon::test {
namespace {

// Each test starts with printer kPrinter on file port ZKFILE1 and an empty event log, so BidiLines
// shows only that test's requests.
class BidiRouteTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty()), ERROR_SUCCESS);
    AddPrinterOn(u"ZKFILE1");
    spooler::ClearMonitorEvents();
  }
  void TearDown() override {
    // Clears any schema a test set, so it cannot answer requests in a later test.
    spooler::ClearBidiSchema(kPrinter);
    MonitorTest::TearDown();
  }

  // Keeps only the monitor events that record a bidi request reaching the port.
  static std::vector<std::string> BidiLines() {
    std::vector<std::string> lines;
    for (const auto& line : spooler::ReadMonitorEvents()) {
      if (line.starts_with("SendRecvBidiDataFromPort")) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(BidiRouteTest, RequestsReachTheMonitorWhichAnswersNone) {
  spooler::BidiSpl bidi;
  ASSERT_EQ(bidi.BindDevice(kPrinter, BIDI_ACCESS_ADMINISTRATOR), ERROR_SUCCESS);
  spooler::BidiRequest request;
  // With no schema the request reaches the monitor on ZKFILE1, which does not support it and
  // returns no results.
  EXPECT_EQ(bidi.SendRecv(BIDI_ACTION_ENUM_SCHEMA, request), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(request.ResultCount(), 0u);
  EXPECT_EQ(BidiLines(), std::vector<std::string>({"SendRecvBidiDataFromPort port=ZKFILE1 action=EnumSchema error=50"}));
  EXPECT_EQ(bidi.UnbindDevice(), ERROR_SUCCESS);
  // After unbinding, every request is refused as an invalid handle.
  EXPECT_EQ(bidi.SendRecv(BIDI_ACTION_GET, request), ERROR_INVALID_HANDLE);
}

TEST_F(BidiRouteTest, ATestSchemaAnswersInsteadOfTheMonitor) {
  const spooler::BidiValue tray{BIDI_INT, 4, {}, {}};
  spooler::SetBidiSchema(kPrinter, {{u"\\Printer.Configuration.Paper:Tray1", tray},
                                    {u"\\Printer.Status:Online", spooler::BidiValue{BIDI_BOOL, 1, {}, {}}}});
  spooler::BidiSpl bidi;
  ASSERT_EQ(bidi.BindDevice(u"card printer", BIDI_ACCESS_USER), ERROR_SUCCESS);
  spooler::BidiRequest request;
  // The schema answers itself: its two paths come back as results, and no line reaches the
  // monitor.
  ASSERT_EQ(bidi.SendRecv(BIDI_ACTION_ENUM_SCHEMA, request), ERROR_SUCCESS);
  ASSERT_EQ(request.ResultCount(), 2u);
  // Result 1 is the second path set, given as a string value.
  EXPECT_EQ(request.Result(1)->value, (spooler::BidiValue{BIDI_STRING, 0, u"\\Printer.Status:Online", {}}));
  // An index past the last result yields nothing.
  EXPECT_FALSE(request.Result(2));

  request.SetSchema(u"\\Printer.Configuration.Paper:Tray1");
  ASSERT_EQ(bidi.SendRecv(BIDI_ACTION_GET, request), ERROR_SUCCESS);
  ASSERT_EQ(request.ResultCount(), 1u);
  EXPECT_EQ(request.Result(0)->value, tray);
  // Schema paths must match exactly: the lowercase path is not found.
  request.SetSchema(u"\\printer.configuration.paper:tray1");
  EXPECT_EQ(bidi.SendRecv(BIDI_ACTION_GET, request), ERROR_INVALID_DATA);
  // An unknown action is not supported.
  EXPECT_EQ(bidi.SendRecv(u"Set", request), ERROR_NOT_SUPPORTED);
  EXPECT_TRUE(BidiLines().empty());

  spooler::ClearBidiSchema(kPrinter);
  // Once the schema is cleared, the same get reaches the monitor, which logs one line.
  EXPECT_EQ(bidi.SendRecv(BIDI_ACTION_GET, request), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(BidiLines().size(), 1u);
}

TEST_F(BidiRouteTest, BindingChecksThePrinterAndTheCaller) {
  spooler::BidiSpl bidi;
  EXPECT_EQ(bidi.BindDevice(u"No Such Printer", BIDI_ACCESS_USER), ERROR_INVALID_PRINTER_NAME);
  // An access value of 0 is refused.
  EXPECT_EQ(bidi.BindDevice(kPrinter, 0), ERROR_INVALID_PARAMETER);
  spooler::SetCallerIsAdministrator(false);
  // A caller who is not an administrator cannot bind with administrator access, but can bind with
  // user access.
  EXPECT_EQ(bidi.BindDevice(kPrinter, BIDI_ACCESS_ADMINISTRATOR), ERROR_ACCESS_DENIED);
  ASSERT_EQ(bidi.BindDevice(kPrinter, BIDI_ACCESS_USER), ERROR_SUCCESS);
  // A second bind while one is already held reports busy.
  EXPECT_EQ(bidi.BindDevice(kPrinter, BIDI_ACCESS_USER), ERROR_BUSY);
}

}  // namespace
}  // namespace zk::portmon::test
