// Each build of the port manager, loaded by name, over its device layer and
// the emulated printer's USB front.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/usbdev/low_memory.h"
#include "platform/usbdev/request_block.h"
#include "platform/win32/errors.h"
#include "platform/windows/device_change.h"
#include "product/other_product.h"
#include "product/product_build.h"
#include "tests/printeraccess/usblib/usb_emulator_fixture.h"

namespace zk::usb {
namespace {

// One parameter set per port manager build: the library file to load, the request-block layout
// that build reads, the window class it registers, and whether it exports the three buffer
// functions (only the x86 entry sets this).
struct Build {
  const char* name;
  std::u16string_view file;
  const RequestBlockLayout* layout;
  std::string_view windowClass;
  bool bufferExports;
};

// Each entry becomes its own instantiation of every PortManager test; its `name` becomes the
// test-name suffix through the generator at the end of the file.
const Build kBuilds[] = {
    {"ThisProductX64", product::CurrentBuild().files.usbPortManagerX64, &kX64Layout,
     product::CurrentBuild().usbPortManager.windowClass, false},
    {"ThisProductX86", product::CurrentBuild().files.usbPortManagerX86, &kX86Layout,
     product::CurrentBuild().usbPortManager.windowClass, true},
    {"OtherProductX64", product::kOtherProductUsbPortManager.file, &kX64Layout,
     product::kOtherProductUsbPortManager.names.windowClass, false},
};

using SupportInfoProc = DWORD (*)();
using SendProc = DWORD (*)(void*);

class PortManager : public test::UsbEmulatorTest, public ::testing::WithParamInterface<Build> {
 protected:
  // An ASSERT inside a void helper only leaves the helper, so every caller wraps Load in
  // ASSERT_NO_FATAL_FAILURE to stop the test when the module or either entry point is missing.
  void Load() {
    const std::u16string file(GetParam().file);
    module_ = LoadPortManager(file.c_str());
    ASSERT_NE(module_, nullptr);
    supportInfo_ = reinterpret_cast<SupportInfoProc>(GetProcAddress(module_, "GetASPI32SupportInfo"));
    send_ = reinterpret_cast<SendProc>(GetProcAddress(module_, "SendASPI32Command"));
    ASSERT_NE(supportInfo_, nullptr);
    ASSERT_NE(send_, nullptr);
  }

  // A TEST UNIT READY block for `hostAdapter`, target 0, in the build's
  // layout and in memory its address fields can hold.
  RequestBlockView TestUnitReady(std::uint8_t hostAdapter) {
    const RequestBlockLayout& layout = *GetParam().layout;
    // The returned view points into memory_, a fixture member, so the block stays valid after this
    // returns and while the request is in flight.
    memory_ = LowMemory::Allocate(layout.size, true);
    RequestBlockView block = ExecuteView(memory_.Data(), layout);
    block.SetByte(kCommandOffset, kCommandExecute);
    block.SetByte(kHostAdapterOffset, hostAdapter);
    // With event notification set, the post-routine field carries the event handle instead of a
    // routine, so completion signals event_.
    block.SetByte(kFlagsOffset, kFlagEventNotify);
    block.SetByte(layout.senseLength, kSenseRequested);
    // TEST UNIT READY uses a six-byte command block.
    block.SetByte(layout.cdbLength, 6);
    block.SetAddress(layout.postRoutine, reinterpret_cast<std::uintptr_t>(event_.Handle()));
    return block;
  }

  // Sends and waits for completion; the block's final status.
  std::uint8_t SendAndWait(RequestBlockView block) {
    const DWORD answer = send_(block.Bytes().data());
    // Only a pending answer needs the wait; any other answer is already final. If the event is not
    // signalled within 30 s, a failure is recorded and the status is still returned.
    if (answer == kStatusPending) {
      EXPECT_EQ(event_.Wait(30000), WAIT_OBJECT_0);
    }
    return block.Status();
  }

  // Both builds share their window class, so one left loaded would refuse
  // the other's load in a later test of the same process.
  void TearDown() override {
    // module_ is null here when the test already freed it through std::exchange, so the library is
    // never freed twice.
    if (module_ != nullptr) FreeLibrary(module_);
    UsbEmulatorTest::TearDown();
  }

  HMODULE module_ = nullptr;
  SupportInfoProc supportInfo_ = nullptr;
  SendProc send_ = nullptr;
  // Manual reset keeps the event signalled once set, and nothing in this fixture resets it, so
  // each test relies on at most one completion.
  Event event_{ResetMode::Manual};
  LowMemory memory_;
};

// Loading registers the window class, and freeing unregisters it. Each build either has all three
// buffer exports or none of them.
TEST_P(PortManager, ExportsAndItsDeviceChangeWindow) {
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_TRUE(windows::IsWindowClassRegistered(GetParam().windowClass));
  for (const char* name : {"GetASPI32Buffer", "FreeASPI32Buffer", "TranslateASPI32Address"}) {
    const auto proc = GetProcAddress(module_, name);
    EXPECT_EQ(proc != nullptr, GetParam().bufferExports) << name;
  }
  if (GetParam().bufferExports) {
    const auto buffer = reinterpret_cast<DWORD (*)(void*)>(GetProcAddress(module_, "GetASPI32Buffer"));
    EXPECT_EQ(buffer(nullptr), 0u);
  }
  EXPECT_EQ(FreeLibrary(std::exchange(module_, nullptr)), TRUE);
  EXPECT_FALSE(windows::IsWindowClassRegistered(GetParam().windowClass));
}

TEST_P(PortManager, NoAdapterRefusesEveryRequest) {
  StartPrinter({.adapters = 0});
  ASSERT_NO_FATAL_FAILURE(Load());
  // With one adapter the answer is 0x0101 and with two it is 0x0102, so the low byte follows the
  // adapter count; here it is zero.
  EXPECT_EQ(supportInfo_(), 0xE800u);
  const RequestBlockView block = TestUnitReady(0);
  // The refusal is returned directly, with no pending phase, and the printer never counts the
  // command.
  EXPECT_EQ(send_(block.Bytes().data()), kStatusInvalidHostAdapter);
  EXPECT_EQ(block.Status(), kStatusInvalidHostAdapter);
  EXPECT_EQ(printer_->Commands(emu::kOpTestUnitReady), 0u);
}

// No printer is started at all, which the port manager reports the same way as zero adapters.
TEST_P(PortManager, NoDeviceAtAllIsNoAdapter) {
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_EQ(supportInfo_(), 0xE800u);
}

TEST_P(PortManager, SecondAdapterIsRefusedWithoutReachingTheDevice) {
  StartPrinter({.adapters = 1});
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(supportInfo_(), 0x0101u);
  // Adapter 1 is out of range with one adapter present, so it is refused synchronously; adapter 0
  // then reaches the printer exactly once.
  EXPECT_EQ(send_(TestUnitReady(1).Bytes().data()), kStatusInvalidHostAdapter);
  EXPECT_EQ(printer_->Commands(emu::kOpTestUnitReady), 0u);
  EXPECT_EQ(SendAndWait(TestUnitReady(0)), kStatusCompleted);
  EXPECT_EQ(printer_->Commands(emu::kOpTestUnitReady), 1u);
}

TEST_P(PortManager, HostAdapterInquiryCarriesTheCount) {
  StartPrinter({.adapters = 2});
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(supportInfo_(), 0x0102u);
  // A 16-byte inquiry block with only its first byte set; the adapter count is read back at the
  // offset this build's layout names.
  std::uint8_t inquiry[16] = {kCommandHostAdapterInquiry};
  EXPECT_EQ(send_(inquiry), kStatusCompleted);
  EXPECT_EQ(inquiry[kStatusOffset], kStatusCompleted);
  EXPECT_EQ(inquiry[GetParam().layout->adapterCount], 2);
}

TEST_P(PortManager, PlugAndUnplugRefreshTheCountThroughTheWindow) {
  StartPrinter({.adapters = 1});
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(supportInfo_(), 0x0101u);
  printer_->Unplug();
  // The window hears of it only when this thread dispatches its messages.
  ASSERT_EQ(windows::DispatchDeviceChanges(std::chrono::seconds(30)), 1u);
  EXPECT_EQ(send_(TestUnitReady(0).Bytes().data()), kStatusInvalidHostAdapter);
  printer_->Plug(1);
  ASSERT_EQ(windows::DispatchDeviceChanges(std::chrono::seconds(30)), 1u);
  EXPECT_EQ(SendAndWait(TestUnitReady(0)), kStatusCompleted);
}

// Once the port manager knows the adapter is gone it refuses the abort of a
// request on it; the layer must have let go of that request first.
TEST_P(PortManager, UnplugEndsPendingRequestsBeforeTheCountDrops) {
  // The never-complete fault leaves the request pending, so only the unplug handling can end it.
  StartPrinter({.adapters = 1,
                .faults = {{.opcode = emu::kOpTestUnitReady, .action = emu::UsbFaultAction::kNeverComplete}}});
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(supportInfo_(), 0x0101u);
  const RequestBlockView block = TestUnitReady(0);
  ASSERT_EQ(send_(block.Bytes().data()), kStatusPending);
  printer_->Unplug();
  ASSERT_EQ(windows::DispatchDeviceChanges(std::chrono::seconds(30)), 1u);
  // A zero timeout just polls: the event must already have been signalled by the time the device
  // change was dispatched.
  EXPECT_EQ(event_.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(block.Status(), kStatusCompletedWithError);
  EXPECT_EQ(block.Byte(GetParam().layout->hostStatus), kHostSelectionTimeout);
}

INSTANTIATE_TEST_SUITE_P(Builds, PortManager, ::testing::ValuesIn(kBuilds),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zk::usb
