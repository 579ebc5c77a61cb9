// Chance that repeats itself: the same seed gives the same throws with every standard library.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <random>

namespace parlen::test {

class Dice {
 public:
  explicit Dice(uint64_t seed) : engine_(seed) {}

  uint64_t Any() { return engine_(); }
  int Below(size_t bound) { return static_cast<int>(Any() % bound); }
  int Between(int least, int most) { return least + Below(most - least + 1); }
  bool OneIn(int count) { return Below(count) == 0; }
  template <typename Items>
  auto Pick(const Items& items) {
    return std::data(items)[Below(std::size(items))];
  }
  template <typename T>
  T Pick(std::initializer_list<T> items) {
    return items.begin()[Below(items.size())];
  }

 private:
  std::mt19937_64 engine_;
};

// How a run by hand is made longer or different.
inline uint64_t NumberFromEnvironment(const char* name, uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text ? std::strtoull(text, nullptr, 0) : otherwise;
}

// Where all cases would take minutes, the tests take every `stride`-th. PARLEN_STRIDE=1 takes them
// all; processes with the same stride and different values of PARLEN_SEED share them.
inline bool IsInSample(size_t index, size_t stride) {
  return (index + NumberFromEnvironment("PARLEN_SEED", 0)) %
             NumberFromEnvironment("PARLEN_STRIDE", stride) ==
         0;
}

}  // namespace parlen::test
