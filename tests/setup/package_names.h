// Names of the product's package that the engine tests install and remove.
#pragma once

#include "product/product_build.h"

#include <string>

namespace zk::setup::engine_test {

inline const std::u16string kManagerService(product::CurrentBuild().runtime.serviceName);
inline constexpr char16_t kManagerProgram[] = u"C:\\Windows\\System32\\TKW10PM_SV64.EXE";
inline constexpr char16_t kTcpMonitor[] = u"ZK-710N Port";
inline constexpr char16_t kUsbMonitor[] = u"ZK-710U Port";
inline constexpr char16_t kFilePort[] = u"ZKFILE:";
// Monitor rows of the package's model.
inline constexpr int kTcpRow = 0;
inline constexpr int kUsbRow = 1;

}  // namespace zk::setup::engine_test
