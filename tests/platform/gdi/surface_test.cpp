/*
 * Tests the engine's bitmap surfaces and handles: the stride rounding and zeroing of
 * EngCreateBitmap, bottom-up layout, strides and memory the caller supplies, reuse of freed large
 * bit buffers, and refusal of bad sizes and formats. It also checks that deleted or unknown
 * handles are refused while a lock keeps a surface's bits alive, that association stores the
 * device and its hook flags, how palettes are created and deleted, the sizes of driver records,
 * and the switch to a substituted services table and back.
 */
#include "platform/gdi/device.h"
#include "platform/gdi/driver_interface.h"
#include "platform/gdi/engine.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/gdi/test_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zk::gdi::test {
namespace {

struct StrideCase {
  ULONG format;
  LONG width;
  LONG expectedStride;
};

class BitmapStrideTest : public ::testing::TestWithParam<StrideCase> {};

// Rows round up to whole DWORDs: 10 pixels at 1 bpp is 10 bits, or 4 bytes; 9 at 4 bpp is 36 bits,
// or 8; 5 at 24 bpp is 15 bytes, or 16. The bits must be three such rows, top-down with scan 0
// first, and entirely zero.
TEST_P(BitmapStrideTest, RowsAreWholeDwords) {
  const auto& c = GetParam();
  HBITMAP hbm = EngCreateBitmap(SIZEL{c.width, 3}, 0, c.format, BMF_TOPDOWN, nullptr);
  ASSERT_NE(hbm, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->lDelta, c.expectedStride);
  EXPECT_EQ(so->cjBits, static_cast<ULONG>(3 * c.expectedStride));
  EXPECT_EQ(so->pvScan0, so->pvBits);
  EXPECT_EQ(so->iBitmapFormat, c.format);
  EXPECT_EQ(so->iType, STYPE_BITMAP);
  const auto* bits = static_cast<const BYTE*>(so->pvBits);
  EXPECT_EQ(std::count(bits, bits + so->cjBits, 0), static_cast<long>(so->cjBits));
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(hbm)));
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapStrideTest,
                         ::testing::Values(StrideCase{BMF_1BPP, 10, 4}, StrideCase{BMF_4BPP, 9, 8},
                                           StrideCase{BMF_8BPP, 5, 8}, StrideCase{BMF_24BPP, 5, 16},
                                           StrideCase{BMF_32BPP, 3, 12}),
                         [](const auto& param) { return "Format" + std::to_string(param.param.format); });

TEST(BitmapTest, BottomUpStartsAtTheLastRowInMemory) {
  // The flags 0 make the bitmap bottom-up: the stride is negative and scan 0 is the last of three
  // 16-byte rows, 32 bytes past the start of the bits.
  TestSurface s(5, 3, BMF_24BPP, 0);
  EXPECT_EQ(s.so()->lDelta, -16);
  EXPECT_EQ(static_cast<BYTE*>(s.so()->pvScan0), static_cast<BYTE*>(s.so()->pvBits) + 32);
}

TEST(BitmapTest, DriverSurfaceTakesTheGivenStride) {
  // Portrait card: five slices of 664 x 1036 dots, rows of 1992 bytes.
  HBITMAP hbm = EngCreateBitmap(SIZEL{664, 5 * 1036}, 1992, BMF_24BPP, BMF_TOPDOWN, nullptr);
  ASSERT_NE(hbm, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  EXPECT_EQ(so->lDelta, 1992);
  // 1992 is exactly 664 pixels times 3 bytes; the bits are that stride times 5 * 1036 = 5180 rows.
  EXPECT_EQ(so->cjBits, 1992u * 5180u);
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(hbm)));
}

// Large bits are kept from a deleted bitmap for the next of its size: they
// must come back zeroed, and never while the old surface is still locked.
TEST(BitmapTest, ALargeBitmapAfterADeletedOneStartsZeroedInItsOwnBits) {
  // About 8 MB of 24 bpp bits; two rounds, so the second starts with buffers the first one freed.
  const SIZEL size{1036, 4 * 664};
  const auto make = [&] { return reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, BMF_24BPP, BMF_TOPDOWN, nullptr)); };
  const auto zeroed = [](const SURFOBJ* so) {
    const auto* bits = static_cast<const BYTE*>(so->pvBits);
    return std::all_of(bits, bits + so->cjBits, [](BYTE b) { return b == 0; });
  };
  for (int round = 0; round < 2; ++round) {
    const HSURF first = make();
    ASSERT_NE(first, nullptr);
    SURFOBJ* so = EngLockSurface(first);
    ASSERT_NE(so, nullptr);
    // Fills the first bitmap with 0xA5 so that any reuse of its bits without clearing would show.
    std::fill_n(static_cast<BYTE*>(so->pvBits), so->cjBits, BYTE{0xA5});
    ASSERT_TRUE(EngDeleteSurface(first));
    // Still locked: its bits are in use.
    const HSURF second = make();
    ASSERT_NE(second, nullptr);
    SURFOBJ* other = EngLockSurface(second);
    EXPECT_NE(other->pvBits, so->pvBits);
    EXPECT_TRUE(zeroed(other));
    // The locked first surface still holds its pattern after the second bitmap is made, so its
    // bits were neither handed out nor cleared.
    EXPECT_EQ(static_cast<const BYTE*>(so->pvBits)[so->cjBits - 1], 0xA5);
    std::fill_n(static_cast<BYTE*>(other->pvBits), other->cjBits, BYTE{0x5A});
    EngUnlockSurface(other);
    EngUnlockSurface(so);
    ASSERT_TRUE(EngDeleteSurface(second));
    const HSURF third = make();
    ASSERT_NE(third, nullptr);
    SURFOBJ* last = EngLockSurface(third);
    EXPECT_TRUE(zeroed(last)) << round;
    EngUnlockSurface(last);
    ASSERT_TRUE(EngDeleteSurface(third));
  }
}

TEST(BitmapTest, RefusesBadParameters) {
  struct Case {
    SIZEL size;
    LONG stride;
    ULONG format;
  };
  // In order: zero width, negative height, unknown format 99, a stride of 29 where 10 pixels at 24
  // bpp need 30, and a 2^20 by 2^20 32 bpp size whose byte count is too large; each must fail with
  // ERROR_INVALID_PARAMETER.
  for (const Case& c : {Case{{0, 4}, 0, BMF_24BPP}, Case{{4, -1}, 0, BMF_24BPP},
                        Case{{4, 4}, 0, 99}, Case{{10, 2}, 29, BMF_24BPP},
                        Case{{1 << 20, 1 << 20}, 0, BMF_32BPP}}) {
    // Clears the last error first, so a value left over from an earlier case cannot pass the
    // check.
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(c.size, c.stride, c.format, BMF_TOPDOWN, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(BitmapTest, UsesCallerMemory) {
  std::vector<BYTE> bits(12 * 2, 0x5A);
  // With caller memory the surface uses that buffer as its bits and does not zero it.
  HBITMAP hbm = EngCreateBitmap(SIZEL{4, 2}, 12, BMF_24BPP, BMF_TOPDOWN, bits.data());
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  EXPECT_EQ(so->pvBits, bits.data());
  EXPECT_EQ(bits[0], 0x5A);
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
}

// A handle is refused after its delete, both by a second delete (ERROR_INVALID_HANDLE) and by a
// lock, and so is a value that was never handed out.
TEST(SurfaceHandleTest, StaleAndForeignHandlesAreRefused) {
  HBITMAP hbm = EngCreateBitmap(SIZEL{2, 2}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  const auto hsurf = reinterpret_cast<HSURF>(hbm);
  EXPECT_TRUE(EngDeleteSurface(hsurf));
  SetLastError(0);
  EXPECT_FALSE(EngDeleteSurface(hsurf));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(EngLockSurface(hsurf), nullptr);
  EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(std::uintptr_t{12345})), nullptr);
}

// A lock taken before the delete keeps the bits usable until it is released.
TEST(SurfaceHandleTest, LockedSurfaceOutlivesItsHandle) {
  HBITMAP hbm = EngCreateBitmap(SIZEL{4, 4}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  ASSERT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(hbm)));
  RECTL all{0, 0, 4, 4};
  EXPECT_TRUE(EngEraseSurface(so, &all, 0x123456));  // the bits are still there
  // The erase colour 0x123456 has its low byte, 0x56, first in memory.
  EXPECT_EQ(static_cast<BYTE*>(so->pvScan0)[0], 0x56);
  EngUnlockSurface(so);
}

TEST(SurfaceHandleTest, AssociationCarriesTheDeviceAndHooks) {
  auto* const pdev = reinterpret_cast<DHPDEV>(std::uintptr_t{0xD00D});
  HDEV hdev = CreateDeviceHandle(pdev);
  TestSurface s(4, 4);
  // The union of the fourteen drawing hook flags, which the static_assert checks against this
  // literal.
  constexpr FLONG kHooks = 0x3A5FF;
  static_assert((HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT |
                 HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO |
                 HOOK_COPYBITS | HOOK_STRETCHBLTROP | HOOK_TRANSPARENTBLT | HOOK_ALPHABLEND |
                 HOOK_GRADIENTFILL) == kHooks);
  ASSERT_TRUE(EngAssociateSurface(s.hsurf(), hdev, kHooks));
  EXPECT_EQ(s.so()->dhpdev, pdev);
  EXPECT_EQ(s.so()->hdev, hdev);
  EXPECT_EQ(SurfaceHooks(s.hsurf()), kHooks);
  // Once the device handle is deleted, association with it fails with ERROR_INVALID_HANDLE.
  EXPECT_TRUE(DeleteDeviceHandle(hdev));
  SetLastError(0);
  EXPECT_FALSE(EngAssociateSurface(s.hsurf(), hdev, kHooks));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(PaletteTest, CreatesAndDeletesEachKind) {
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  // RGB and BGR palettes take no colours; a second delete of the same palette returns FALSE.
  for (const ULONG mode : {PAL_RGB, PAL_BGR}) {
    HPALETTE p = EngCreatePalette(mode, 0, nullptr, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(EngDeletePalette(p));
    EXPECT_FALSE(EngDeletePalette(p));
  }
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  EXPECT_NE(indexed, nullptr);
  EXPECT_TRUE(EngDeletePalette(indexed));
  HPALETTE fields = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
  EXPECT_NE(fields, nullptr);
  EXPECT_TRUE(EngDeletePalette(fields));
  SetLastError(0);
  // An indexed palette with zero colours is refused, and so is this second set of bitfield masks,
  // unlike the 0xF800 / 0x07E0 / 0x001F set above.
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, colors, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF0F0, 0x0F00, 0x000F), nullptr);
}

TEST(DriverInterfaceTest, RecordsHaveTheSizesDriversFill) {
  EXPECT_EQ(sizeof(GDIINFO), 320u);
  EXPECT_EQ(sizeof(DEVINFO), 312u);
  EXPECT_EQ(sizeof(DRVENABLEDATA), 16u);
  // Size and offset checks pin the record layouts to what drivers fill by byte count and offset.
  EXPECT_EQ(offsetof(DEVINFO, hpalDefault), 296u);
}

// A substituted table receives the Eng* calls; restoring brings back the engine.
int g_bitBlts = 0;
// Counts, then draws through the engine's own table, so the pixel result is the same as without
// substitution.
BOOL CountingBitBlt(SURFOBJ* a, SURFOBJ* b, SURFOBJ* c, CLIPOBJ* d, XLATEOBJ* e, RECTL* f,
                    POINTL* g, POINTL* h, BRUSHOBJ* i, POINTL* j, ROP4 k) {
  ++g_bitBlts;
  return DrawingEngine().BitBlt(a, b, c, d, e, f, g, h, i, j, k);
}

TEST(EngineServicesTest, SubstitutedTableReceivesTheCalls) {
  EngineServices recorder = DrawingEngine();
  recorder.BitBlt = CountingBitBlt;
  SetEngineServices(&recorder);
  TestSurface s(2, 2);
  RECTL r{0, 0, 2, 2};
  BRUSHOBJ brush = Solid(0x0000FF);
  EXPECT_TRUE(EngBitBlt(s.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &brush,
                        nullptr, MakeRop4(ROP3_PATCOPY, ROP3_PATCOPY)));
  SetEngineServices(nullptr);
  EXPECT_TRUE(EngBitBlt(s.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &brush,
                        nullptr, MakeRop4(ROP3_PATCOPY, ROP3_PATCOPY)));
  // Only the first call, made while the substitute was installed, went through CountingBitBlt; the
  // second went through the default engine table, yet both drew the pixel.
  EXPECT_EQ(g_bitBlts, 1);
  EXPECT_EQ(s.At(1, 1), 0x0000FFu);
}

}  // namespace
}  // namespace zk::gdi::test
