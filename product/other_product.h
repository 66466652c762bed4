// The package also carries an x64 USB port manager of another product, built
// from the same source as this product's; only these names differ.
#pragma once

#include "product/product_build.h"

#include <string_view>

namespace zk::product {

struct OtherProductUsbPortManager {
  std::u16string_view file;
  std::string_view deviceLayer;
  UsbPortManagerNames names;
};

inline constexpr OtherProductUsbPortManager kOtherProductUsbPortManager{
    .file = u"TKW06UA64",
    .deviceLayer = "TKW06UD64",
    .names =
        {
            .windowClass = "CheckDeviceRemove690",
            .deviceInterfaceClass = "{26849FF7-9ED7-4428-B026-5E7841836836}",
        },
};

}  // namespace zk::product
