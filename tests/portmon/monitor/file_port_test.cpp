// FILE port names, the reduced version code, the port status and the
// throughput text.
#include <gtest/gtest.h>

#include "platform/osversion/osversion.h"
#include "platform/text/utf.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_types.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/file_port.h"
#include "portmon/monitor/monitor_calls_internal.h"
#include "portmon/monitor/throughput_report.h"
#include "portmon/monitor/version_code.h"
#include "tests/support/temp_sysroot.h"

namespace zk::portmon::test {
namespace {

// Builds a port property from the three fields that OutputFileName reads.
PortProperty Property(std::u16string_view folder, std::u16string_view prefix, std::u16string_view extension) {
  PortProperty p;
  p.SetOutputFolder(folder);
  p.SetFilePrefix(prefix);
  p.SetFileExtension(extension);
  return p;
}

TEST(FilePortName, FollowsTheLocalTimeAndRefusesNamesThatLeaveTheFolder) {
  // Each time field is zero-padded to two digits, so 9:07:02 appears as 090702 after the date part
  // of the name.
  const LocalTime t{2013, 3, 5, 9, 7, 2};
  struct Case {
    std::u16string folder, prefix, extension;
    int suffix;
    std::optional<std::u16string> name;
  };
  // Names are built as folder\prefix plus the timestamp, then "-n" for a nonzero suffix and ".ext"
  // for a non-empty extension; a trailing backslash on the folder is not doubled. Refused
  // (nullopt): separators, a drive colon or ".." in the prefix or extension, and a relative, UNC
  // or empty folder.
  const std::vector<Case> cases{
      {u"C:\\Out", u"ZOZ", u"PRN", 0, u"C:\\Out\\ZOZ20130305-090702.PRN"},
      {u"C:\\Out", u"ZOZ", u"", 0, u"C:\\Out\\ZOZ20130305-090702"},
      {u"C:\\Out\\", u"ZOZ", u"PRN", 0, u"C:\\Out\\ZOZ20130305-090702.PRN"},
      {u"C:\\Out", u"ZOZ", u"PRN", 2, u"C:\\Out\\ZOZ20130305-090702-2.PRN"},
      {u"C:\\Out", u"", u"PRN", 0, u"C:\\Out\\20130305-090702.PRN"},
      {u"C:\\Out", u"..\\x", u"PRN", 0, std::nullopt},
      {u"C:\\Out", u"a/b", u"PRN", 0, std::nullopt},
      {u"C:\\Out", u"C:", u"PRN", 0, std::nullopt},
      {u"C:\\Out", u"ZOZ", u"P\\N", 0, std::nullopt},
      {u"C:\\Out", u"ZOZ", u"..", 0, std::nullopt},
      {u"Out", u"ZOZ", u"PRN", 0, std::nullopt},
      {u"\\\\server\\share", u"ZOZ", u"PRN", 0, std::nullopt},
      {u"", u"ZOZ", u"PRN", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputFileName(Property(c.folder, c.prefix, c.extension), t, c.suffix), c.name)
        << text::Narrow(c.folder) << " " << text::Narrow(c.prefix) << " " << text::Narrow(c.extension);
  }
  // A field without its terminator is refused, not read past.
  auto bytes = Property(u"C:\\Out", u"ZOZ", u"PRN").bytes();
  // Writes 'Z' into the low byte of every unit of the prefix field, so no terminator is left
  // inside it.
  for (std::size_t i = 0; i < PortProperty::kFilePrefixUnits; ++i) bytes[PortProperty::kFilePrefixOffset + 2 * i] = 'Z';
  EXPECT_EQ(OutputFileName(PortProperty(bytes), t), std::nullopt);
}

class VersionCodeTest : public zk::test::TempSysrootTest {};

TEST_F(VersionCodeTest, ReducedCodes) {
  struct Case {
    DWORD major, minor;
    BYTE productType;
    int code;
  };
  // Version 5.2 depends on the product type (workstation 201, server or domain controller 202,
  // unknown type 7 gives -1); 3.51 and 4.0 give -1, while 2.0, 6.1 and 10.0 all give 207.
  const std::vector<Case> cases{
      {2, 0, VER_NT_WORKSTATION, 207}, {3, 51, VER_NT_WORKSTATION, -1}, {4, 0, VER_NT_WORKSTATION, -1},
      {5, 0, VER_NT_WORKSTATION, 103}, {5, 1, VER_NT_WORKSTATION, 104}, {5, 3, VER_NT_SERVER, 104},
      {5, 2, VER_NT_WORKSTATION, 201}, {5, 2, VER_NT_SERVER, 202},      {5, 2, VER_NT_DOMAIN_CONTROLLER, 202},
      {5, 2, 7, -1},                   {6, 1, VER_NT_SERVER, 207},      {10, 0, VER_NT_WORKSTATION, 207},
  };
  for (const auto& c : cases) {
    os::OsVersion v;
    v.major = c.major;
    v.minor = c.minor;
    v.productType = c.productType;
    ASSERT_TRUE(os::SetOsVersion(v));
    // Called before every read so that ReducedVersionCode sees the version just set rather than a
    // result kept from an earlier case.
    ForgetVersionCode();
    EXPECT_EQ(ReducedVersionCode(), c.code) << c.major << "." << c.minor << " " << int(c.productType);
  }
}

class PortStatusTest : public zk::test::TempSysrootTest {};

TEST_F(PortStatusTest, RunsAsTheSpoolerAndRefusesUnknownCodes) {
  // Clears the recorded calls so that only this test's events are compared.
  spooler::ClearMonitorEvents();
  PortRecord port;
  port.name = u"ZKPRN1";
  EXPECT_TRUE(SetPortStatus(port, 3, PORT_STATUS_TYPE_ERROR));
  EXPECT_TRUE(SetPortStatus(port, 0, PORT_STATUS_TYPE_INFO));
  // A code past PORT_STATUS_LAST is refused before any call is made; the expected events hold only
  // the two accepted calls.
  EXPECT_FALSE(SetPortStatus(port, PORT_STATUS_LAST + 1, PORT_STATUS_TYPE_ERROR));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // After both calls, the port holds no saved token.
  EXPECT_EQ(port.savedToken, nullptr);
  // Each accepted call switches to the spooler's own identity, calls SetPortW, then goes back to
  // impersonating the client; the error type maps to severity 1 and the info type to 3.
  EXPECT_EQ(spooler::ReadMonitorEvents(), (std::vector<std::string>{
                                              "RevertToPrinterSelf",
                                              "SetPortW port=ZKPRN1 status=3 text=(null) severity=1",
                                              "ImpersonatePrinterClient",
                                              "RevertToPrinterSelf",
                                              "SetPortW port=ZKPRN1 status=0 text=(null) severity=3",
                                              "ImpersonatePrinterClient",
                                          }));
}

TEST(ThroughputText, ShowsSizeAndElapsedTimeInItsParentheses) {
  // 3,723,004 ms is 1 h, 2 min, 3 s and 4 ms, shown as 01:02:03:004; 999 ms is shown as
  // 00:00:00:999.
  EXPECT_EQ(ThroughputText(u"P", u"D", 123, 3'723'004),
            u"PrinterName : P\nDocumentName : D\nJobSize : 123\nTime : 3723004 milliseconds(01:02:03:004)\n");
  EXPECT_EQ(ThroughputText(u"P", u"D", 0, 999),
            u"PrinterName : P\nDocumentName : D\nJobSize : 0\nTime : 999 milliseconds(00:00:00:999)\n");
}

}  // namespace
}  // namespace zk::portmon::test
