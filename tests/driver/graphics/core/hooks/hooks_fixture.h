// A device of the driver on the test's card printer with its surface, made
// from settings the test adjusts, and the text objects to draw with.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "driver/graphics/core/surface.h"
#include "platform/gdi/clip_object.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/text_objects.h"
#include "tests/driver/graphics/core/driver_fixture.h"

namespace zk::graphics::test {

inline constexpr MIX kCopyPen = 13;  // R2_COPYPEN

class SurfaceTest : public DriverTest {
 protected:
  void Open(const std::function<void(settings::DriverSettingsRecord&)>& adjust = {}) {
    auto record = DefaultSettings();
    if (adjust) adjust(*record);
    UsePrinter(*record);
    device_ = std::make_unique<Device>(table_, printer_);
    ASSERT_NE(device_->Dhpdev(), nullptr);
    ASSERT_TRUE(device_->EnableSurface());
  }
  void TearDown() override {
    device_.reset();
    DriverTest::TearDown();
  }

  SURFOBJ* So() const { return device_->SurfaceObject(); }
  DriverPdev& Pdev() const { return device_->Pdev(); }
  std::span<std::uint8_t> SliceOf(Slice s) const { return SliceBytes(device_->Pdev(), s); }

  std::unique_ptr<Device> device_;
};

// A string laid out in a test font from a pen position on the baseline.
struct TestText {
  TestText(std::u16string text, POINTL pen, gdi::GlyphDepth depth = gdi::GlyphDepth::Mono, LONG height = -28)
      : font(gdi::Font::Open({u"Arial", height, FW_NORMAL, false, depth})), str(font, std::move(text), pen) {}
  gdi::FontObject font;
  gdi::StringObject str;
};

inline BRUSHOBJ SolidBrush(ULONG colour) { return BRUSHOBJ{colour, nullptr, 0}; }

}  // namespace zk::graphics::test
