// Seeded draws that give the same figures on every platform: a 64-bit
// Mersenne Twister (its output is fixed by the standard) and the project's
// own uniform and normal transforms (the standard library's distributions
// are not).
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace millplan::shaped {

class Draws {
 public:
  explicit Draws(uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1) from the top 53 bits.
  double Uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
  // Box and Muller's transform; one of the pair is used.
  double Normal(double mean, double sd) {
    const double u = 1.0 - Uniform();  // in (0, 1]
    const double v = Uniform();
    return mean + sd * std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
  }

 private:
  std::mt19937_64 engine_;
};

// A seed of its own for stream `index` of `seed`.
inline uint64_t StreamSeed(uint64_t seed, uint64_t index) {
  return seed ^ ((index + 1) * 0x9E3779B97F4A7C15ULL);
}

}  // namespace millplan::shaped
