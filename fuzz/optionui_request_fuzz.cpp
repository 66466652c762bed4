// Questions as the option-UI listener receives them: any payload, of any
// length, handed over directly or in a delivery block of this build's size,
// of the other build's, or of a size no build uses. Input: one selector
// byte, then the payload; selector bit 0 pads or cuts the payload to a
// request's length so the fuzzer reaches the commands, bits 1-2 pick the
// route, bits 3-7 the odd block size. Shows open real dialogs; the slot
// table must hold whatever arrives.
#include "fuzz/fuzz_sysroot.h"
#include "platform/process/process_identity.h"
#include "platform/sysroot/sysroot.h"
#include "portmon/common/opt_ui_records.h"
#include "portmon/optionui/sample_dll_dlg.h"
#include "portmon/runtime/window_block.h"

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

void Store(std::uint8_t* bytes, std::size_t offset, std::size_t width, std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

zk::optionui::CSampleDLLDlg& Listener() {
  static auto* listener = [] {
    // A sysroot of its own without a manager service: registration fails
    // and the listener works on without questions from outside.
    zk::fuzz::UseFuzzSysroot("optui-fuzz");
    auto* object = new zk::optionui::CSampleDLLDlg(u"FuzzListener");
    object->Create(nullptr);
    return object;
  }();
  return *listener;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  std::vector<std::uint8_t> payload(data + 1, data + size);
  if ((selector & 1) != 0) payload.resize(zk::optui::kRequestSize);
  // The payload in a buffer exactly as long as it is, so ASan sees any read
  // past it.
  auto owned = std::make_unique<std::uint8_t[]>(payload.size() + 1);
  std::copy(payload.begin(), payload.end(), owned.get());
  auto* message = reinterpret_cast<HANDLE>(std::uintptr_t{0x10});
  const int route = (selector >> 1) & 3;
  if (route == 0) {
    // Polls and withdrawals reach the questions this process showed.
    static const zk::optionui::Asker self{static_cast<std::uint32_t>(::getpid()), static_cast<std::uint32_t>(::getuid()),
                                          zk::process::CurrentProcessIdentity().startTime};
    Listener().OnQuestion(message, self, {owned.get(), payload.size()});
    return 0;
  }
  std::uint8_t block[kRtouWindowBlockX64] = {};
  WPARAM blockSize = kRtouWindowBlockX64;
  if (route == 1) {
    Store(block, 0, 8, 0x10);
    Store(block, 8, 8, reinterpret_cast<std::uintptr_t>(owned.get()));
    Store(block, 16, 4, payload.size());
  } else if (route == 2) {
    // This build's block, whose payload address has 32 bits.
    void* low = ::mmap(nullptr, payload.size() + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT,
                       -1, 0);
    if (low == MAP_FAILED) return 0;
    std::copy(payload.begin(), payload.end(), static_cast<std::uint8_t*>(low));
    Store(block, 0, 4, 0x10);
    Store(block, 4, 4, reinterpret_cast<std::uintptr_t>(low));
    Store(block, 8, 4, payload.size());
    Listener().OnRequest(kRtouWindowBlockX86, reinterpret_cast<LPARAM>(block));
    ::munmap(low, payload.size() + 1);
    return 0;
  } else {
    blockSize = (selector >> 3) & 0x1F;
  }
  Listener().OnRequest(blockSize, reinterpret_cast<LPARAM>(block));
  return 0;
}
