// A 24-bit picture onto the card driver's 24-bit surface through the GDI
// stand-in, as the card application draws it: StretchDIBits at its own size
// and BitBlt from a memory DC, each against a memcpy of the picture's bytes
// timed in the same iteration. The picture's pixels are blue, green, red and
// the surface's red, green, blue (colour kind 2), so every pixel is
// translated. A sysroot in a temporary folder holds the printer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/spooler/printer_admin.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"

namespace {

using namespace zk;
using Clock = std::chrono::steady_clock;

constexpr char16_t kPrinter[] = u"ZK Card Printer";
constexpr INT kWidth = 600;
constexpr INT kHeight = 400;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The printer on the graphics driver, with a page open on its DC.
class CardPage {
 public:
  CardPage() {
    const auto root = std::filesystem::temp_directory_path() / ("zk-gdi-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    sysroot::UseRoot(root);
    const auto folder = sysroot::HostPath(sysroot::DriverDirectory());
    if (!folder) return;
    std::filesystem::copy_file(sysroot::LibraryDirectory() / "libTKW10GD.so", *folder / "libTKW10GD.so",
                               std::filesystem::copy_options::overwrite_existing);
    spooler::DriverSetup driver;
    driver.name = u"ZK-710 Card Printer Driver";
    driver.driverFile = u"TKW10GD.DLL";
    spooler::PrinterSetup printer;
    printer.name = kPrinter;
    printer.driver = driver.name;
    printer.port = u"ZK-710N Port1";
    if (spooler::AddPrinterDriver(driver) != ERROR_SUCCESS || spooler::AddPrinter(printer) != ERROR_SUCCESS) return;
    dc_ = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    if (dc_ == nullptr) return;
    const DOCINFOW doc{sizeof(DOCINFOW), u"Bench", nullptr, nullptr, 0};
    const INT job = StartDocW(dc_, &doc);
    const INT started = StartPage(dc_);
    ok_ = job > 0 && started > 0;
  }
  ~CardPage() {
    if (dc_ == nullptr) return;
    if (ok_) AbortDoc(dc_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  bool ok() const { return ok_; }

  // One page for the whole run: the benchmark functions are called more
  // than once.
  static const CardPage& Shared() {
    static const CardPage page;
    return page;
  }

 private:
  HDC dc_ = nullptr;
  bool ok_ = false;
};

// A bottom-up 24-bit picture with a colour in every pixel.
struct Picture {
  Picture() : bits(static_cast<std::size_t>(Stride() * kHeight)) {
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 7 + i / 1800);
  }
  static INT Stride() { return (3 * kWidth + 3) / 4 * 4; }
  BITMAPINFO info{};
  std::vector<std::uint8_t> bits;
};

template <class Draw>
void RunAgainstMemcpy(benchmark::State& state, const Picture& picture, Draw&& draw) {
  std::vector<std::uint8_t> copy(picture.bits.size());
  double drawSeconds = 0;
  double copySeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!draw()) {
      state.SkipWithError("the picture was not drawn");
      return;
    }
    const auto t1 = Clock::now();
    std::memcpy(copy.data(), picture.bits.data(), copy.size());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    drawSeconds += Seconds(t1 - t0);
    copySeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ms_per_picture"] = drawSeconds / n * 1e3;
  state.counters["memcpy_ms"] = copySeconds / n * 1e3;
  state.counters["ratio_to_memcpy"] = copySeconds > 0 ? drawSeconds / copySeconds : 0;
}

void BM_StretchDIBits24(benchmark::State& state) {
  const CardPage& page = CardPage::Shared();
  if (!page.ok()) {
    state.SkipWithError("no card printer DC");
    return;
  }
  const Picture picture;
  RunAgainstMemcpy(state, picture, [&] {
    return StretchDIBits(page.dc(), 20, 20, kWidth, kHeight, 0, 0, kWidth, kHeight, picture.bits.data(),
                         &picture.info, DIB_RGB_COLORS, SRCCOPY) == kHeight;
  });
}

void BM_BitBlt24(benchmark::State& state) {
  const CardPage& page = CardPage::Shared();
  if (!page.ok()) {
    state.SkipWithError("no card printer DC");
    return;
  }
  const Picture picture;
  const HDC memory = CreateCompatibleDC(page.dc());
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &picture.info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory == nullptr || bitmap == nullptr || bits == nullptr) {
    state.SkipWithError("no memory DC");
    return;
  }
  std::memcpy(bits, picture.bits.data(), picture.bits.size());
  const HGDIOBJ old = SelectObject(memory, bitmap);
  RunAgainstMemcpy(state, picture, [&] { return BitBlt(page.dc(), 20, 20, kWidth, kHeight, memory, 0, 0, SRCCOPY) != 0; });
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

BENCHMARK(BM_StretchDIBits24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitBlt24)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
