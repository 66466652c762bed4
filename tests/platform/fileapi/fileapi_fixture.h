// The file calls' tests: each in a sysroot of its own.
#pragma once

#include "platform/fileapi/fileapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/last_error.h"
#include "tests/support/sysroot_files.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <string>

namespace zk::test {

using FileApiTest = TempSysrootTest;

}  // namespace zk::test
