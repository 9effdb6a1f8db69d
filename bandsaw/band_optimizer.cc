#include "bandsaw/band_optimizer.h"

#include <cmath>
#include <limits>

namespace millplan {
namespace {

// Ceiling converted to int, saturating: a point with no usable length at all
// (an infinite or undefined quotient) reads as the smallest int.
int32_t CeilToInt(double v) {
  const double c = std::ceil(v);
  if (!(c > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (c >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(c);
}

// Pool multiplier by log diameter; 0 keeps the initial capacity.
int32_t PoolMultiplier(int32_t d_main) {
  if (d_main < 300) return 128;
  if (d_main < 400) return 256;
  if (d_main < 500) return 384;
  if (d_main <= 799) return 640;
  return 0;
}

// Ascending distinct values of one dimension of the sizes.
template <typename Dimension>
std::vector<int32_t> DistinctValues(const std::vector<SizeItem>& sizes, Dimension dimension) {
  std::vector<int32_t> values;
  std::vector<bool> marked(sizes.size(), false);
  for (;;) {
    bool any = false;
    int32_t smallest = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (marked[i]) continue;
      const int32_t v = dimension(sizes[i]);
      if (!any || v < smallest) smallest = v;
      any = true;
    }
    if (!any) return values;
    values.push_back(smallest);
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (dimension(sizes[i]) == smallest) marked[i] = true;
    }
  }
}

}  // namespace

int32_t IndexOf(const std::vector<int32_t>& values, int32_t value) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] == value) return static_cast<int32_t>(i);
  }
  return -1;
}

BandOptimizer::BandOptimizer(const DiameterTask& input, BandEngine engine)
    : input_(&input), job_(&input.job), engine_(engine), kerf_(input.kerf) {}

void BandOptimizer::Prepare() {
  if (const int32_t multiplier = PoolMultiplier(job_->d_main); multiplier > 0) {
    sizes_.budget = sizes_.budget_factor * multiplier;
  }
  if (input_->lafet) sizes_.budget /= 5;

  // A log without length, or one whose large end is narrower than its sapwood
  // circle, has no sound frustum: no size fits it, so the job writes no block.
  const bool log_is_sound = job_->l > 0 && job_->d_ext >= job_->sapwood_diameter;
  sizes_.usable.clear();
  for (const SizeItem& size : input_->sizes) {
    if (!log_is_sound || UsableLength(size.w / 2.0, size.h / 2.0) < size.l) continue;
    SizeItem copy = size;
    copy.nn_task = input_->task.nn_task;
    copy.mark = 0;
    sizes_.usable.push_back(copy);
  }
  sizes_.usable_count = static_cast<int32_t>(sizes_.usable.size());

  sizes_.h_values = DistinctValues(sizes_.usable, [](const SizeItem& s) { return s.h; });
  sizes_.w_values = DistinctValues(sizes_.usable, [](const SizeItem& s) { return s.w; });
  sizes_.l_values = DistinctValues(sizes_.usable, [](const SizeItem& s) { return s.l; });
  sizes_.h_count = static_cast<int32_t>(sizes_.h_values.size());
  sizes_.w_count = static_cast<int32_t>(sizes_.w_values.size());
  sizes_.l_count = static_cast<int32_t>(sizes_.l_values.size());

  sizes_.size_table.assign(static_cast<size_t>(sizes_.h_count) * sizes_.l_count * sizes_.w_count,
                           SizeRow{});
  for (const SizeItem& size : sizes_.usable) {
    SizeRow& row =
        sizes_.size_table[(static_cast<size_t>(IndexOf(sizes_.h_values, size.h)) * sizes_.l_count +
                           IndexOf(sizes_.l_values, size.l)) *
                              sizes_.w_count +
                          IndexOf(sizes_.w_values, size.w)];
    // A later size with the same three dimensions overwrites an earlier one.
    row = SizeRow{static_cast<double>(size.w),  static_cast<double>(size.h),
                  static_cast<double>(size.l),  size.stoim,
                  static_cast<double>(size.nn), size.q ? 1.0 : 0.0};
  }
}

const SizeRow& BandOptimizer::SizeAt(int32_t h_index, int32_t l_index, int32_t w_index) const {
  return sizes_
      .size_table[(static_cast<size_t>(h_index) * sizes_.l_count + l_index) * sizes_.w_count +
                  w_index];
}

int32_t BandOptimizer::LongestLengthIndex(int32_t h_index, int32_t w_index) const {
  for (int32_t i = sizes_.l_count - 1; i >= 0; --i) {
    if (static_cast<int32_t>(SizeAt(h_index, i, w_index).sc_l) != 0) return i;
  }
  return -1;
}

int32_t BandOptimizer::UsableLength(double x, double y) const {
  const double delta = (job_->d_ext - job_->sapwood_diameter) * 0.5;
  const int32_t r0 = job_->sapwood_diameter / 2;  // deliberately halved as an integer
  const double r = std::sqrt(x * x + y * y) - r0;
  if (r <= 0) return job_->l;
  return CeilToInt(job_->l * (delta - r) / delta);
}

int32_t BandOptimizer::HalfChord(double a, double len) const {
  // Here the sapwood diameter is halved exactly (deliberate: UsableLength halves it as an integer).
  const double delta = (job_->d_ext - job_->sapwood_diameter) * 0.5;
  const double r = job_->sapwood_diameter * 0.5 + delta - delta * len / job_->l;
  if (a >= r) return 0;
  return CeilToInt(std::sqrt(r * r - a * a));
}

int32_t BandOptimizer::RadiusWhole(double len) const {
  // Integer arithmetic throughout, every division truncating (deliberate).
  const int32_t lg = job_->l;
  return job_->sapwood_diameter / 2 +
         ((lg - static_cast<int32_t>(len)) * ((job_->d_ext - job_->sapwood_diameter) / 2)) / lg;
}

double BandOptimizer::RadiusExact(double len) const {
  const double d2_ext = job_->d_ext / 2;  // both diameters deliberately halved as integers
  const double d2_sap = job_->sapwood_diameter / 2;
  return d2_ext - (d2_ext - d2_sap) * len / job_->l;
}

double BandOptimizer::AvailableHalfWidth(double a, double len) const {
  const double r = RadiusExact(len);
  const double square = r * r - a * a;
  return square > 0 ? std::sqrt(square) : 0.0;
}

bool BandOptimizer::CornerInside(double x, double z, double len) const {
  const double d2_ext = job_->d_ext / 2;  // halved as integers, as in RadiusExact
  const double d2_sap = job_->sapwood_diameter / 2;
  const double dist = std::sqrt(x * x + z * z);
  if (dist >= d2_ext) return false;
  if (dist >= d2_sap && job_->l * (d2_ext - dist) / (d2_ext - d2_sap) < len) return false;
  return true;
}

double BandOptimizer::WholeHalfChord(double y, double len) const {
  const double r = RadiusWhole(len);
  return y < r ? std::sqrt(r * r - y * y) : 0.0;
}

}  // namespace millplan
