// A private sysroot with printers added through the setup calls, and small
// helpers over the C-shaped client calls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/support/temp_sysroot.h"

namespace zk::spooler::testing {

class SpoolerTest : public zk::test::TempSysrootTest {
 protected:
  static PrinterSetup Printer(std::u16string name) {
    PrinterSetup s;
    s.name = std::move(name);
    s.driver = u"ZK Card Driver";
    s.port = u"ZK-710N Port1";
    return s;
  }

  static HANDLE Open(const std::u16string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.c_str(), &h, &defaults)) << GetLastError();
    return h;
  }

  // A level's information, asked for its size first as callers do.
  static std::vector<BYTE> Level(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> info(needed);
    EXPECT_TRUE(GetPrinterW(printer, level, info.data(), needed, &needed));
    return info;
  }

  template <class Info>
  static Info As(const std::vector<BYTE>& bytes) {
    Info info{};
    std::memcpy(&info, bytes.data(), sizeof info);
    return info;
  }

  static std::optional<std::u16string> Text(const WCHAR* text) {
    if (text == nullptr) return std::nullopt;
    return std::u16string(text);
  }
};

}  // namespace zk::spooler::testing
