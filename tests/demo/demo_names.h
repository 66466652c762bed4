// The names the demo's tests install and look for: the printer and its
// driver as the product build shows them.
#pragma once

#include <string>

#include "platform/text/utf.h"
#include "product/product_build.h"

namespace zk::demo {

inline const std::string kPrinter = text::Narrow(product::CurrentBuild().shown.model);
inline const std::string kDriver = text::Narrow(product::CurrentBuild().shown.driverTitle);

}  // namespace zk::demo
