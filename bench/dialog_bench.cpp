// A full repaint of a 400 x 300 dialog with 30 controls by the UI model's
// renderer, against a memcpy of the same pixels, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A dialog procedure that handles no message itself: TRUE on WM_INITDIALOG lets the default focus
// be set, and FALSE sends every other message to default dialog handling.
INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// 262 x 155 dialog units: 399 x 299 pixels with the frame and title bar.
DialogTemplate ThirtyControls() {
  DialogTemplate form;
  form.caption = u"プリンタの設定";
  form.fontFace = u"MS UI Gothic";
  form.pointSize = 9;
  form.cx = 262;
  form.cy = 155;
  // Ids count up from 100 in the order items are pushed, so the combo box gets 122 and the list
  // box 123, which the benchmark addresses by those numbers; OK and Cancel take IDOK and IDCANCEL
  // instead.
  int id = 100;
  // Six rows of label, edit and check box give 18 controls (ids 100 to 117); rows sit 16 units
  // apart, so the last starts at y 86, above the list box at 104.
  for (int row = 0; row < 6; ++row) {
    const int y = 6 + row * 16;
    // The label letter runs A to F through u'A' + row.
    form.items.push_back({ControlClass::kStatic, id++, u"項目 " + std::u16string(1, u'A' + row), 0, 6, y + 2, 40, 10});
    form.items.push_back({ControlClass::kEdit, id++, u"value 12345", WS_TABSTOP, 48, y, 70, 12});
    form.items.push_back({ControlClass::kButton, id++, u"両面印刷", BS_AUTOCHECKBOX, 124, y, 60, 10});
  }
  // A group box and three radio buttons: only the first carries WS_GROUP, so the three form one
  // group.
  form.items.push_back({ControlClass::kButton, id++, u"Orientation", BS_GROUPBOX, 190, 4, 66, 60});
  for (int i = 0; i < 3; ++i) {
    form.items.push_back({ControlClass::kButton, id++, i == 0 ? u"Portrait" : u"Landscape",
                          BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), 196, 16 + i * 14, 56, 10});
  }
  form.items.push_back({ControlClass::kComboBox, id++, u"", CBS_DROPDOWNLIST, 190, 70, 66, 60});
  form.items.push_back({ControlClass::kListBox, id++, u"", 0, 6, 104, 110, 40});
  form.items.push_back({ControlClass::kStatic, id++, u"インクリボンの残量が少なくなっています。交換してください。", 0, 124, 104,
                        130, 20});
  form.items.push_back({ControlClass::kStatic, id++, u"", SS_ICON, 6, 136, 14, 14, 32515});
  form.items.push_back({ControlClass::kStatic, id++, u"Status: ready", 0, 24, 138, 90, 10});
  form.items.push_back({ControlClass::kButton, id++, u"Help", 0, 124, 136, 40, 14});
  form.items.push_back({ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON, 168, 136, 40, 14});
  form.items.push_back({ControlClass::kButton, IDCANCEL, u"キャンセル", 0, 214, 136, 42, 14});
  return form;
}

void BM_DialogRepaint(benchmark::State& state) {
  const DialogTemplate form = ThirtyControls();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Quiet, 0);
  // The size check guards the count of 30 that the benchmark names; a change to the template above
  // must keep it.
  if (dialog == nullptr || form.items.size() != 30) {
    state.SkipWithError("the dialog was not made");
    return;
  }
  // Filling the combo and list boxes gives the renderer text to draw in those controls rather than
  // empty boxes.
  for (const char16_t* item : {u"Red", u"Blue", u"Black"}) {
    SendDlgItemMessageW(dialog, 100 + 22, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendDlgItemMessageW(dialog, 100 + 22, CB_SETCURSEL, 1, 0);
  for (const char16_t* item : {u"ZK-710 (USB)", u"ZK-710 (LAN)", u"カードプリンタ"}) {
    SendDlgItemMessageW(dialog, 100 + 23, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  // The first render is untimed: it warms the renderer and sets the pixel size of the memcpy
  // baseline.
  const auto first = zk::windows::RenderDialog(dialog);
  if (!first) {
    state.SkipWithError("the dialog was not drawn");
    return;
  }
  std::vector<std::uint8_t> copy(first->rgb.size());
  double drawSeconds = 0;
  double copySeconds = 0;
  // Render and copy are timed back to back in each iteration, and only the render is the iteration
  // time, so the ratio compares the two under the same machine load.
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto picture = zk::windows::RenderDialog(dialog);
    benchmark::DoNotOptimize(picture);
    const auto t1 = Clock::now();
    std::memcpy(copy.data(), first->rgb.data(), copy.size());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    drawSeconds += Seconds(t1 - t0);
    copySeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["width"] = first->width;
  state.counters["height"] = first->height;
  state.counters["ms_per_repaint"] = drawSeconds / n * 1e3;
  state.counters["memcpy_ms"] = copySeconds / n * 1e3;
  state.counters["ratio_to_memcpy"] = copySeconds > 0 ? drawSeconds / copySeconds : 0;
  DestroyWindow(dialog);
}

}  // namespace

BENCHMARK(BM_DialogRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
