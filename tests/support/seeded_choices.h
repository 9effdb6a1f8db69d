// Choices for generated test cases, reproducible from their seed alone: the
// mapping from the generator's numbers is our own, not a library
// distribution's, so a seed gives the same case with every standard library.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace millplan::testing {

class SeededChoices {
 public:
  explicit SeededChoices(uint64_t seed) : random_(seed) {}

  // A whole number from low to high, both included.
  int32_t Between(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(random_() % static_cast<uint64_t>(high - low + 1));
  }
  // True with the given chance in percent.
  bool Chance(int32_t percent) { return Between(1, 100) <= percent; }
  template <typename T>
  T Pick(const std::vector<T>& values) {
    return values[static_cast<size_t>(Between(0, static_cast<int32_t>(values.size()) - 1))];
  }
  std::mt19937_64& engine() { return random_; }

 private:
  std::mt19937_64 random_;
};

}  // namespace millplan::testing
