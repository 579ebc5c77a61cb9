// Timings of a screen of the virtual PC on the host core, each over one copy of a 1024 x 768
// canvas, so that the figures include the core's and the board's share of the work.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "benchmarks/benchmark.h"
#include "host/machine.h"

namespace parlen::benchmark {

inline double CanvasCopySeconds() {
  static std::vector<uint32_t> canvas(1024 * 768, 1);
  static std::vector<uint32_t> copy = canvas;
  return SecondsPerCall([] {
    std::memcpy(copy.data(), canvas.data(), canvas.size() * sizeof canvas[0]);
    Keep(copy);
  });
}

// The best of several runs of `work`; `undo` runs after each, and is not timed.
inline double BestOverCopy(const std::function<void()>& work,
                           const std::function<void()>& undo = {}) {
  constexpr int kRounds = 9;
  double best = std::numeric_limits<double>::max();
  double best_copy = best;
  for (int round = 0; round < kRounds; ++round) {
    const double start = ProcessorSeconds();
    work();
    best = std::min(best, ProcessorSeconds() - start);
    if (undo) undo();
    best_copy = std::min(best_copy, CanvasCopySeconds());
  }
  return best / best_copy;
}

// The median of 101 ticks of 100 ms, since a tick now and then is not idle.
inline double MedianTickOverCopy(host::Machine& machine) {
  std::vector<double> ticks(101);
  for (double& seconds : ticks) {
    const double start = ProcessorSeconds();
    machine.RunFor(std::chrono::milliseconds(100));
    seconds = ProcessorSeconds() - start;
  }
  std::sort(ticks.begin(), ticks.end());
  return ticks[ticks.size() / 2] / CanvasCopySeconds();
}

}  // namespace parlen::benchmark
