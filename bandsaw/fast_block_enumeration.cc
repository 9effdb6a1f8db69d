// The fast block enumeration: the combinations of EnumWidths and
// EnumThicknesses (and their lafet forms) in the same order, with the same
// leaf work, but without entering a branch whose boards already leave no
// block to offer.
//
// Why a cut is safe: a count row adds n x value plus kerfs to an extent, so
// with a kerf and values of at least zero an extent only grows when a count
// grows, also in floating point, where rounding is monotone. The extent of
// the rows fixed so far, all rows still to vary at zero, is therefore a lower
// bound of every extent below, and the leaf tests (extent below d_ext, the
// rectangle inside the small-end circle, the lafet corners long enough) fail
// for every larger extent once they fail for it. A leaf that fails them
// changes no state, so skipping it keeps every later decision.
#include <cstdint>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

// Extents grow with the counts only when nothing subtracts from them.
bool ExtentsGrowWithCounts(const std::vector<CountRow>& rows, double kerf) {
  if (!(kerf >= 0)) return false;
  for (const CountRow& row : rows) {
    if (row.cc_value < 0) return false;
  }
  return true;
}

}  // namespace

double BandOptimizer::ExtentFrom(const std::vector<CountRow>& rows, int32_t first) const {
  // The grouping of ListExtent: rows before `first` add nothing to it.
  double extent = 0;
  for (size_t i = static_cast<size_t>(first); i < rows.size(); ++i) {
    const int32_t n = rows[i].cc_n;
    if (n <= 0) continue;
    const bool after_boards = extent > 0;
    extent += n * rows[i].cc_value + (n - 1) * kerf;
    if (after_boards) extent += kerf;
  }
  return extent;
}

bool BandOptimizer::WidthsMayFit(double x) const {
  if (x >= job->d_ext) return false;
  if (Lafet()) return true;
  // Plain: y * y + x * x is at least x * x for every thickness extent y.
  const int32_t sapwood = job->sapwood_diameter;
  return !(x * x > static_cast<double>(sapwood) * sapwood);
}

bool BandOptimizer::ThicknessesMayFit(double y, double x) const {
  if (y >= job->d_ext) return false;
  if (!Lafet()) {
    const int32_t sapwood = job->sapwood_diameter;
    return !(y * y + x * x > static_cast<double>(sapwood) * sapwood);
  }
  // The usable length at the corners shrinks as y grows only on a sound
  // frustum (a length, and a large end at least as wide as the small one).
  if (job->l <= 0 || job->d_ext < job->sapwood_diameter || l_values.empty()) return true;
  return UsableLength(x / 2, -y / 2) >= l_values[0];
}

void BandOptimizer::FastEnumWidths(int32_t row) {
  if (row < 0) {
    EnumWidthLeaf(Lafet());
    return;
  }
  const bool may_cut = ExtentsGrowWithCounts(width_rows, kerf);
  CountRow& count = width_rows[row];
  for (count.cc_n = 0; count.cc_n <= count.cc_max; ++count.cc_n) {
    if (may_cut && count.cc_n > 0 && !WidthsMayFit(ExtentFrom(width_rows, row))) break;
    FastEnumWidths(row - 1);
  }
}

void BandOptimizer::FastEnumThicknesses(int32_t row, double x) {
  if (row < 0) {
    if (Lafet()) {
      LafetBlockLeaf(x);
    } else {
      PlainBlockLeaf(x);
    }
    return;
  }
  const bool may_cut = ExtentsGrowWithCounts(thick_rows, kerf);
  CountRow& count = thick_rows[row];
  for (count.cc_n = 0; count.cc_n <= count.cc_max; ++count.cc_n) {
    if (may_cut && count.cc_n > 0 && !ThicknessesMayFit(ExtentFrom(thick_rows, row), x)) break;
    FastEnumThicknesses(row - 1, x);
  }
}

}  // namespace millplan
