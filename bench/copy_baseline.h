// Times a pass against a memcpy of the bytes it works on, both in every
// iteration, so that a ratio of the two holds on a noisy machine. The pass's
// time is the iteration time (use with UseManualTime).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace zk::bench {

struct CopyAndPassSeconds {
  double copy = 0;
  double pass = 0;
  double Ratio() const { return copy > 0 ? pass / copy : 0; }
};

template <class Copy, class Pass>
CopyAndPassSeconds TimeAgainstCopy(benchmark::State& state, Copy&& copy, Pass&& pass) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  CopyAndPassSeconds total;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    copy();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    pass();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    total.copy += seconds(t1 - t0);
    total.pass += seconds(t2 - t1);
    state.SetIterationTime(seconds(t2 - t1));
  }
  return total;
}

}  // namespace zk::bench
