// The driver user interface's two costs a user waits for: the colour
// preview redrawn per slider step (aim: under 1 ms), and a full printer
// profile saved and loaded back (aim: under 50 ms). Each iteration also
// copies the bytes involved with memcpy, timed on its own as the baseline,
// so the ratio holds on a noisy machine.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/copy_baseline.h"
#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/ui/colour_preview.h"
#include "driver/ui/preview_bitmap.h"
#include "driver/ui/print_dialogs.h"
#include "driver/ui/profile_file.h"
#include "platform/sysroot/sysroot.h"

namespace {

template <class Copy, class Pass>
void Measure(benchmark::State& state, Copy&& copy, Pass&& pass) {
  const auto seconds = zk::bench::TimeAgainstCopy(state, copy, pass);
  const double n = static_cast<double>(state.iterations());
  state.counters["us_per_pass"] = seconds.pass * 1e6 / n;
  state.counters["memcpy_us"] = seconds.copy * 1e6 / n;
  state.counters["ratio_to_memcpy"] = seconds.Ratio();
}

// One slider step: bitmap 200's bytes copied into a fresh buffer, then
// adjusted with the sliders' new positions, as the dialog redraws.
void BM_ColourPreviewStep(benchmark::State& state) {
  const auto& bitmap = zk::ui::FindBitmapResource(zk::ui::kPreviewBitmapId)->pixels;
  std::vector<std::uint8_t> buffer(bitmap.size());
  zk::settings::ColorSettings color{1, 0, -35, {14, 9, 22}, {25, -40, 10}};
  Measure(
      state, [&] { std::memcpy(buffer.data(), bitmap.data(), buffer.size()); },
      [&] {
        color.brightness = color.brightness >= 100 ? -100 : color.brightness + 1;
        zk::ui::AdjustPreviewPixels(color, buffer.data(), buffer.size());
      });
}
BENCHMARK(BM_ColourPreviewStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A profile of a full record written and read back through the INI store.
void BM_ProfileSaveLoad(benchmark::State& state) {
  char pattern[] = "/tmp/zk-bench-profile-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path root(pattern);
  zk::sysroot::UseRoot(root);
  std::filesystem::create_directories(*zk::sysroot::HostPath(u"C:\\profiles"));
  auto record = std::make_unique<zk::settings::DriverSettingsRecord>();
  zk::settings::BuildDefaultSettings(*record, std::nullopt);
  for (auto& rect : record->devmode.area.rects) rect = {1, 10, 20, 300, 400, 2, 1};
  const auto bytes = zk::settings::EncodePrivateDevmode(record->devmode);
  std::vector<std::uint8_t> copy(bytes.size());
  auto loaded = std::make_unique<zk::settings::PrivateDevmode>(record->devmode);
  const std::u16string path = u"C:\\profiles\\bench.dat";
  bool ok = true;
  Measure(
      state, [&] { std::memcpy(copy.data(), bytes.data(), bytes.size()); },
      [&] {
        ok = ok && zk::ui::profile::SaveProfileFile(path, record->devmode, {false, 1, false}) ==
                       zk::ui::profile::SaveResult::kSaved;
        ok = ok && zk::ui::profile::LoadProfileFile(path, *loaded);
      });
  if (!ok) state.SkipWithError("the profile did not round-trip");
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_ProfileSaveLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
