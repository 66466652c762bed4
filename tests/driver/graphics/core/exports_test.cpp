// The deliverable as GDI loads it: its exports, its function table, and the
// device-record check at the top of every driver function.
#include <functional>
#include <set>
#include <tuple>

#include "driver/graphics/core/drv_functions.h"
#include "driver_fixture.h"
#include "engine_recorder.h"
#include "platform/loader/loader.h"
#include "product/product_build.h"

namespace zk::graphics::test {
namespace {

using EnableDriver = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using QueryDriverInfo = BOOL (*)(DWORD, PVOID, DWORD, DWORD*);

// The signatures the engine's callers use are the driver's own.
static_assert(std::is_same_v<decltype(&DrvEnablePDEV), PFN_DrvEnablePDEV>);
// A mismatch in any of these stops the build, so a changed prototype cannot reach the engine's
// callers unnoticed at run time.
static_assert(std::is_same_v<decltype(&DrvResetPDEV), PFN_DrvResetPDEV>);
static_assert(std::is_same_v<decltype(&DrvEscape), PFN_DrvEscape>);
static_assert(std::is_same_v<decltype(&DrvBitBlt), PFN_DrvBitBlt>);
static_assert(std::is_same_v<decltype(&DrvStretchBltROP), PFN_DrvStretchBltROP>);
static_assert(std::is_same_v<decltype(&DrvTransparentBlt), PFN_DrvTransparentBlt>);
static_assert(std::is_same_v<decltype(&DrvTextOut), PFN_DrvTextOut>);
static_assert(std::is_same_v<decltype(&DrvStrokeAndFillPath), PFN_DrvStrokeAndFillPath>);

// Each test loads the driver module afresh by the file name the current build lists, resolves the
// two entry points every test uses, and frees the module afterwards.
class LoadedDriver : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    const std::u16string name(product::CurrentBuild().files.graphicsDriver);
    module_ = LoadLibraryW(name.c_str());
    // Streaming GetLastError puts the loader's failure code in the message; a failing ASSERT ends
    // SetUp with module_ still null, which the null check in TearDown relies on.
    ASSERT_NE(module_, nullptr) << GetLastError();
    enable_ = reinterpret_cast<EnableDriver>(GetProcAddress(module_, "DrvEnableDriver"));
    query_ = reinterpret_cast<QueryDriverInfo>(GetProcAddress(module_, "DrvQueryDriverInfo"));
    ASSERT_NE(enable_, nullptr);
    ASSERT_NE(query_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Asks for the function table as an engine of version DDI_DRIVER_VERSION_NT5_01_SP1 with the
  // full record size; EXPECT rather than ASSERT lets a refusal still return the zeroed record,
  // whose count c stays 0.
  DRVENABLEDATA Enable() {
    DRVENABLEDATA data{};
    EXPECT_TRUE(enable_(DDI_DRIVER_VERSION_NT5_01_SP1, sizeof data, &data));
    return data;
  }

  HMODULE module_ = nullptr;
  EnableDriver enable_ = nullptr;
  QueryDriverInfo query_ = nullptr;
};

// DrvEnableDriver and DrvQueryDriverInfo are already required by SetUp; this adds DrvDisableDriver
// and requires that internal functions, DllMain included, cannot be found by name.
TEST_F(LoadedDriver, ExportsOnlyItsThreeEntryPoints) {
  EXPECT_NE(GetProcAddress(module_, "DrvDisableDriver"), nullptr);
  for (const char* hidden : {"DrvEnablePDEV", "DrvEnableSurface", "DrvStartDoc", "DrvBitBlt", "DrvEscape",
                             "DrvTextOut", "DrvQueryFontData", "DllMain"}) {
    EXPECT_EQ(GetProcAddress(module_, hidden), nullptr) << hidden;
  }
}

// One call of DrvEnableDriver: the engine version and record size passed, and whether the driver
// must accept them.
struct EnableCase {
  ULONG engineVersion;
  ULONG size;
  bool ok;
};

// 0x30100 is just below the driver's own 0x30101 and is refused even with 16 bytes; 15 bytes is
// refused at the right version; a newer engine and a larger record are both accepted, and the
// driver still reports 0x30101 as its version.
TEST_F(LoadedDriver, EnableDriverNeedsANewEnoughEngineAndARecordOfSixteenBytes) {
  for (const EnableCase c : {EnableCase{0x30100, 16, false}, EnableCase{0x30101, 15, false},
                             EnableCase{0x30101, 16, true}, EnableCase{0x40000, 24, true}}) {
    DRVENABLEDATA data{};
    // Cleared before each call so that ERROR_BAD_DRIVER_LEVEL can only have come from the refusal
    // itself.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(enable_(c.engineVersion, c.size, &data), c.ok ? TRUE : FALSE);
    if (c.ok) {
      EXPECT_EQ(data.iDriverVersion, 0x30101u);
      EXPECT_EQ(data.c, 34u);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
      // A refused call must not fill the record partly: the count stays at the zero it was
      // initialised with.
      EXPECT_EQ(data.c, 0u);
    }
  }
}

// The order of the iFunc indices is part of what is checked, not just the set, and the first
// entry, index 8, must be the same function that is exported as DrvDisableDriver.
TEST_F(LoadedDriver, TheTableListsTheThirtyFourFunctionsInItsOrder) {
  const DRVENABLEDATA data = Enable();
  const std::vector<ULONG> expected{8,  0,  7,  1,  2,  3,  4,  18, 20, 19, 71, 68, 70, 69, 74, 38, 88,
                                    23, 37, 17, 15, 16, 31, 14, 35, 33, 32, 34, 57, 58, 26, 27, 28, 24};
  std::vector<ULONG> indices;
  std::set<PFN> functions;
  // Walks only the c entries the driver reports; a shorter or longer table makes the index
  // comparison below fail.
  for (ULONG i = 0; i < data.c; ++i) {
    indices.push_back(data.pdrvfn[i].iFunc);
    EXPECT_NE(data.pdrvfn[i].pfn, nullptr);
    functions.insert(data.pdrvfn[i].pfn);
  }
  EXPECT_EQ(indices, expected);
  // A set of 34 pointers means no two table entries share one function.
  EXPECT_EQ(functions.size(), 34u);
  EXPECT_EQ(reinterpret_cast<void (*)()>(data.pdrvfn[0].pfn), GetProcAddress(module_, "DrvDisableDriver"));
}

// DRVQUERY_USERMODE answers 1 in a DWORD and reports 4 bytes needed; too small a buffer, or a null
// one, fails with ERROR_INSUFFICIENT_BUFFER, and any other query, such as 2, fails with
// ERROR_INVALID_PARAMETER.
TEST_F(LoadedDriver, QueryDriverInfoAnswersUserMode) {
  DWORD answer = 0;
  DWORD needed = 0;
  EXPECT_TRUE(query_(DRVQUERY_USERMODE, &answer, sizeof answer, &needed));
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(needed, 4u);

  // The 0xAA bytes show that a 3-byte buffer is left untouched rather than written in part, while
  // needed still reports the full 4.
  std::array<std::uint8_t, 3> small{0xAA, 0xAA, 0xAA};
  needed = 0;
  EXPECT_FALSE(query_(DRVQUERY_USERMODE, small.data(), 3, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(small, (std::array<std::uint8_t, 3>{0xAA, 0xAA, 0xAA}));

  // A null buffer is refused even though its stated size, 4, would be enough.
  EXPECT_FALSE(query_(DRVQUERY_USERMODE, nullptr, 4, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  EXPECT_FALSE(query_(2, &answer, sizeof answer, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// --- The device-record check ------------------------------------------------------

// A call of one driver function on the device; true when it answered its
// failure value.
using Refusal = std::function<bool(const DriverTable&, Device&)>;

// name becomes the front of each generated test name; call must return true only when the function
// gave its refusal result.
struct CheckCase {
  const char* name;
  Refusal call;
};

// Casts the table entry at index to the function pointer type F, so each case calls exactly what
// the engine would call.
template <class F>
F Fn(const DriverTable& t, ULONG index) {
  return t.Get<F>(index);
}

// Twenty-nine cases whose position is the test parameter: the Range below is written as 0 to 29,
// so adding or removing a case needs that bound changed too.
std::vector<CheckCase> CheckCases() {
  // The lambdas capture nothing, so the rectangle, point and escape input they pass live in static
  // storage and stay valid for every call.
  static RECTL r{0, 0, 10, 10};
  static POINTL p{0, 0};
  static std::array<std::uint8_t, 4> in{8, 0, 0, 0};
  return {
      {"CompletePDEV",
       [](const DriverTable& t, Device& d) {
         // DrvCompletePDEV returns nothing, so refusal is judged by state: the record must still
         // hold the fixture's engine handle rather than the null one passed.
         Fn<decltype(&DrvCompletePDEV)>(t, INDEX_DrvCompletePDEV)(d.Dhpdev(), nullptr);
         return d.Pdev().engineDevice == d.Hdev();
       }},
      {"ResetPDEVOld",
       [](const DriverTable& t, Device& d) {
         // The same device handle is passed as both old and new record; the case is named for the
         // old one.
         return Fn<decltype(&DrvResetPDEV)>(t, INDEX_DrvResetPDEV)(d.Dhpdev(), d.Dhpdev()) == FALSE;
       }},
      {"DisablePDEV",
       [](const DriverTable& t, Device& d) {
         Fn<decltype(&DrvDisablePDEV)>(t, INDEX_DrvDisablePDEV)(d.Dhpdev());
         // Nothing is returned here, so only the error code and the empty engine call list below
         // judge this case.
         return true;  // the record stays: the fixture frees it once restored
       }},
      {"EnableSurface",
       [](const DriverTable& t, Device& d) {
         return Fn<decltype(&DrvEnableSurface)>(t, INDEX_DrvEnableSurface)(d.Dhpdev()) == nullptr;
       }},
      {"DisableSurface",
       [](const DriverTable& t, Device& d) {
         Fn<decltype(&DrvDisableSurface)>(t, INDEX_DrvDisableSurface)(d.Dhpdev());
         // Refused when the record still names the fixture's surface after the call.
         return d.Pdev().surface == d.Surface();
       }},
      {"BitBlt",
       [](const DriverTable& t, Device& d) {
         // The drawing functions reach the device record through the surface object, not through
         // the handle, so they share the surface-side check.
         return !Fn<decltype(&DrvBitBlt)>(t, INDEX_DrvBitBlt)(d.SurfaceObject(), nullptr, nullptr, nullptr, nullptr,
                                                             &r, nullptr, nullptr, nullptr, nullptr, 0);
       }},
      {"StretchBlt",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvStretchBlt)>(t, INDEX_DrvStretchBlt)(
             d.SurfaceObject(), d.SurfaceObject(), nullptr, nullptr, nullptr, nullptr, nullptr, &r, &r, nullptr, 3);
       }},
      {"CopyBits",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvCopyBits)>(t, INDEX_DrvCopyBits)(d.SurfaceObject(), d.SurfaceObject(), nullptr,
                                                                 nullptr, &r, &p);
       }},
      {"AlphaBlend",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvAlphaBlend)>(t, INDEX_DrvAlphaBlend)(d.SurfaceObject(), d.SurfaceObject(), nullptr,
                                                                     nullptr, &r, &r, nullptr);
       }},
      {"GradientFill",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvGradientFill)>(t, INDEX_DrvGradientFill)(d.SurfaceObject(), nullptr, nullptr,
                                                                         nullptr, 0, nullptr, 0, &r, nullptr, 0);
       }},
      {"PlgBlt",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvPlgBlt)>(t, INDEX_DrvPlgBlt)(d.SurfaceObject(), d.SurfaceObject(), nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr, &r, nullptr, 4);
       }},
      {"StretchBltROP",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvStretchBltROP)>(t, INDEX_DrvStretchBltROP)(d.SurfaceObject(), d.SurfaceObject(),
                                                                           nullptr, nullptr, nullptr, nullptr,
                                                                           nullptr, &r, &r, nullptr, 3, nullptr, 0);
       }},
      {"TransparentBlt",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvTransparentBlt)>(t, INDEX_DrvTransparentBlt)(d.SurfaceObject(), d.SurfaceObject(),
                                                                             nullptr, nullptr, &r, &r, 0, 0);
       }},
      {"TextOut",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvTextOut)>(t, INDEX_DrvTextOut)(d.SurfaceObject(), nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr, nullptr, nullptr, 13);
       }},
      {"Paint",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvPaint)>(t, INDEX_DrvPaint)(d.SurfaceObject(), nullptr, nullptr, nullptr, 13);
       }},
      {"FillPath",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvFillPath)>(t, INDEX_DrvFillPath)(d.SurfaceObject(), nullptr, nullptr, nullptr,
                                                                 nullptr, 13, 1);
       }},
      {"StrokeAndFillPath",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvStrokeAndFillPath)>(t, INDEX_DrvStrokeAndFillPath)(
             d.SurfaceObject(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13, 1);
       }},
      {"LineTo",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvLineTo)>(t, INDEX_DrvLineTo)(d.SurfaceObject(), nullptr, nullptr, 0, 0, 5, 5,
                                                             nullptr, 13);
       }},
      {"StrokePath",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvStrokePath)>(t, INDEX_DrvStrokePath)(d.SurfaceObject(), nullptr, nullptr, nullptr,
                                                                     nullptr, nullptr, nullptr, 13);
       }},
      {"QueryFont",
       [](const DriverTable& t, Device& d) {
         return Fn<decltype(&DrvQueryFont)>(t, INDEX_DrvQueryFont)(d.Dhpdev(), 0, 1, nullptr) == nullptr;
       }},
      {"QueryFontTree",
       [](const DriverTable& t, Device& d) {
         return Fn<decltype(&DrvQueryFontTree)>(t, INDEX_DrvQueryFontTree)(d.Dhpdev(), 0, 1, 0, nullptr) == nullptr;
       }},
      {"QueryFontData",
       [](const DriverTable& t, Device& d) {
         // Unlike the BOOL functions, the failure value here is -1.
         return Fn<decltype(&DrvQueryFontData)>(t, INDEX_DrvQueryFontData)(d.Dhpdev(), nullptr, 0, 0, nullptr,
                                                                           nullptr, 0) == -1;
       }},
      {"StartDoc",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvStartDoc)>(t, INDEX_DrvStartDoc)(d.SurfaceObject(), nullptr, 0);
       }},
      {"StartPage",
       [](const DriverTable& t, Device& d) {
         // Besides answering FALSE, a refused StartPage must leave the page number at its starting
         // 0.
         return !Fn<decltype(&DrvStartPage)>(t, INDEX_DrvStartPage)(d.SurfaceObject()) &&
                d.Pdev().pageNumber == 0;
       }},
      {"SendPage",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvSendPage)>(t, INDEX_DrvSendPage)(d.SurfaceObject());
       }},
      {"EndDoc",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvEndDoc)>(t, INDEX_DrvEndDoc)(d.SurfaceObject(), 0);
       }},
      {"StartBanding",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvStartBanding)>(t, INDEX_DrvStartBanding)(d.SurfaceObject(), &p);
       }},
      {"NextBand",
       [](const DriverTable& t, Device& d) {
         return !Fn<decltype(&DrvNextBand)>(t, INDEX_DrvNextBand)(d.SurfaceObject(), &p);
       }},
      {"Escape",
       [](const DriverTable& t, Device& d) {
         // The escape passes 4 bytes of input from the static array; a refusal answers 0.
         return Fn<decltype(&DrvEscape)>(t, INDEX_DrvEscape)(d.SurfaceObject(), 8, 4, in.data(), 0, nullptr) == 0;
       }},
  };
}

// The three fields of the device record that are spoiled one at a time: the leading signature, the
// size, and the trailing signature.
enum class Damage { kHeadSignature, kSize, kTailSignature };

class RecordCheck : public LoadedDriver,
                    public ::testing::WithParamInterface<std::tuple<std::size_t, Damage>> {};

// Builds a working device and surface first, spoils one field, then makes one call through the
// table with the recording engine services installed.
TEST_P(RecordCheck, ADamagedDeviceRecordIsRefused) {
  const auto [index, damage] = GetParam();
  AddCardPrinter();
  HANDLE printer = OpenCardPrinter();
  const DRVENABLEDATA data = Enable();
  const DriverTable table({data.pdrvfn, data.c});
  {
    Device device(table, printer);
    ASSERT_NE(device.Dhpdev(), nullptr);
    ASSERT_TRUE(device.EnableSurface());
    DriverPdev& pdev = device.Pdev();
    // Saved so the record can be put back before any check, letting the Device torn down at the
    // end of the block see an intact record.
    const auto saved = std::tuple(pdev.signature, pdev.size, pdev.tailSignature);
    switch (damage) {
      // Any value other than the one the record was created with serves; the test relies only on
      // it differing.
      case Damage::kHeadSignature: pdev.signature = 0x4089; break;
      case Damage::kSize: pdev.size += 1; break;
      case Damage::kTailSignature: pdev.tailSignature = 0; break;
    }
    // Installed only around the one call, so the engine calls made while the device and surface
    // were set up are not recorded.
    const gdi::EngineServices recorder = Recorder();
    gdi::SetEngineServices(&recorder);
    SetLastError(ERROR_SUCCESS);
    const bool refused = CheckCases()[index].call(table, device);
    // Read at once, before removing the services or restoring the record can touch the last error.
    const DWORD error = GetLastError();
    gdi::SetEngineServices(nullptr);
    std::tie(pdev.signature, pdev.size, pdev.tailSignature) = saved;

    EXPECT_TRUE(refused);
    EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
    // Beyond the error code, a refusal must happen before any engine service is called.
    EXPECT_TRUE(Calls().empty());  // nothing reached the engine
  }
  // Runs after the block, so the Device is released before its printer handle closes.
  ClosePrinter(printer);
}

// Joins the case name with the damage, as in BitBltHead; kDamages must stay in the enum's order
// since the enum value indexes it.
std::string RecordCheckName(const ::testing::TestParamInfo<RecordCheck::ParamType>& info) {
  constexpr std::array<const char*, 3> kDamages{"Head", "Size", "Tail"};
  return std::string(CheckCases()[std::get<0>(info.param)].name) + kDamages[static_cast<int>(std::get<1>(info.param))];
}

// Every one of the 29 cases is run with every one of the 3 damages, 87 tests in all.
INSTANTIATE_TEST_SUITE_P(Functions, RecordCheck,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 29),
                                            ::testing::Values(Damage::kHeadSignature, Damage::kSize,
                                                              Damage::kTailSignature)),
                         RecordCheckName);

// These four functions take no device record, so null arguments must not be refused: the glyph
// mode is still FO_GLYPHBITS and the last error stays ERROR_SUCCESS; DrvDisableDriver comes last
// since nothing is called after it.
TEST_F(LoadedDriver, FunctionsWithoutADeviceRecordDoNotCheckOne) {
  const DRVENABLEDATA data = Enable();
  const DriverTable table({data.pdrvfn, data.c});
  EXPECT_EQ(table.Get<decltype(&DrvGetGlyphMode)>(INDEX_DrvGetGlyphMode)(nullptr, nullptr), FO_GLYPHBITS);
  SetLastError(ERROR_SUCCESS);
  table.Get<decltype(&DrvSynchronize)>(INDEX_DrvSynchronize)(nullptr, nullptr);
  table.Get<decltype(&DrvSynchronizeSurface)>(INDEX_DrvSynchronizeSurface)(nullptr, nullptr, 0);
  table.Get<decltype(&DrvDisableDriver)>(INDEX_DrvDisableDriver)();
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

}  // namespace
}  // namespace zk::graphics::test
