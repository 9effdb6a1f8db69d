#include "report/option_measures.h"

#include <numbers>

namespace millplan::report {
namespace {

constexpr double kCubicMmPerCubicM = 1e9;

}  // namespace

double LogVolume(const DiameterJob& job) {
  const double large = job.d_ext;
  const double small = job.sapwood_diameter;
  const double cubic_mm =
      std::numbers::pi * job.l / 12.0 * (large * large + large * small + small * small);
  return cubic_mm / kCubicMmPerCubicM;
}

double BoardValue(const SizeItem& size, const TaskRow& task) {
  const double priced =
      static_cast<double>(size.h + task.dh) * (size.w + task.dw) * (size.l + task.dl) * size.stoim;
  return priced / kCubicMmPerCubicM;
}

OptionMeasures MeasureOption(const SchemeOption& option, const DiameterJob& job,
                             const TaskRow& task) {
  OptionMeasures measures;
  for (const PlacedBoard& board : option.boards) {
    const SizeItem& size = board.size;
    measures.value += BoardValue(size, task);
    measures.board_volume += static_cast<double>(size.h) * size.w * size.l / kCubicMmPerCubicM;
    ++measures.board_count;
  }
  measures.log_volume = LogVolume(job);
  if (measures.log_volume > 0.0) measures.yield = measures.board_volume / measures.log_volume;
  return measures;
}

}  // namespace millplan::report
