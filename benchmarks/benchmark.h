// What every benchmark shares. A figure is the ratio of two timings of one run, ours over a
// yardstick's, so that it means the same on any machine.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <string>

namespace parlen::benchmark {

// Keeps the compiler from dropping the work that produced `value`.
template <typename T>
void Keep(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

// Processor time, which other programs on the machine disturb less than the time of day.
inline double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The seconds that one call takes, over enough calls for the clock to tell.
inline double SecondsPerCall(const std::function<void()>& work) {
  constexpr double kShortestSample = 0.02;
  for (long calls = 1;; calls *= 2) {
    const double start = ProcessorSeconds();
    for (long call = 0; call < calls; ++call) work();
    const double elapsed = ProcessorSeconds() - start;
    if (elapsed >= kShortestSample) return elapsed / static_cast<double>(calls);
  }
}

// The time of `ours` over that of `yardstick`. They take turns, and the best of each counts.
inline double Ratio(const std::function<void()>& ours, const std::function<void()>& yardstick) {
  constexpr int kRounds = 7;
  double our_best = std::numeric_limits<double>::max();
  double yardstick_best = our_best;
  for (int round = 0; round < kRounds; ++round) {
    our_best = std::min(our_best, SecondsPerCall(ours));
    yardstick_best = std::min(yardstick_best, SecondsPerCall(yardstick));
  }
  return our_best / yardstick_best;
}

// Prints a figure's line. `name` is one word.
inline void Report(const std::string& name, double ratio, double limit, const std::string& remark) {
  std::printf("%s %.3f %g %s%s\n", name.c_str(), ratio, limit, remark.c_str(),
              ratio > limit ? " (over its limit)" : "");
  std::fflush(stdout);
}

}  // namespace parlen::benchmark
