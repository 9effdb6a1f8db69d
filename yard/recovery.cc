#include "yard/recovery.h"

#include <algorithm>
#include <cmath>

#include "report/geometry_check.h"

namespace millplan::yard {
namespace {

constexpr double kCubicMmPerM3 = 1e9;

double FarthestCornerOf(const report::BoardRect& rect) {
  return std::hypot(std::max(std::abs(rect.x0), std::abs(rect.x1)),
                    std::max(std::abs(rect.y0), std::abs(rect.y1)));
}

// A RealLog's round sections, centred on the pattern's axis.
class RoundSolid final : public LogSolid {
 public:
  explicit RoundSolid(const RealLog& log) : log_(log) {}
  bool Holds(const report::BoardRect& rect, double length) const override {
    if (log_.AtLeastTheTasksLog(length)) return true;
    return FarthestCornerOf(rect) <= log_.NarrowestUsable(length) / 2.0 + report::kRowTolerance;
  }
  double Centre(bool /*along_x*/) const override { return 0.0; }

 private:
  const RealLog& log_;
};

// The board cut to `width` (mm), inside its old width and as near the log's
// centre as it can lie. Its width runs along x where the rectangle's x
// extent is the old width.
report::BoardRect Edged(const report::BoardRect& rect, const SizeItem& old, int32_t width,
                        const LogSolid& log) {
  const bool along_x = std::abs((rect.x1 - rect.x0) - old.w) < 0.01;
  const double low = along_x ? rect.x0 : rect.y0;
  const double high = along_x ? rect.x1 : rect.y1;
  const double start = std::clamp(log.Centre(along_x) - width / 2.0, low, high - width);
  report::BoardRect edged = rect;
  (along_x ? edged.x0 : edged.y0) = start;
  (along_x ? edged.x1 : edged.y1) = start + width;
  return edged;
}

}  // namespace

RecoveredBoard SawBoard(const report::PlacedBoard& board, const LogSolid& log,
                        const SizeList& sizes) {
  if (log.Holds(board.rect, board.size.l)) return {BoardFate::kKept, board.size, board.rect};
  for (const SizeItem& cut : sizes.CutsOf(board.size)) {
    const report::BoardRect rect = Edged(board.rect, board.size, cut.w, log);
    if (!log.Holds(rect, cut.l)) continue;
    return {cut.l < board.size.l ? BoardFate::kTrimmed : BoardFate::kEdged, cut, rect};
  }
  return {BoardFate::kLost, std::nullopt, board.rect};
}

SizeList::SizeList(std::vector<SizeItem> sizes, TaskRow task)
    : sizes_(std::move(sizes)), task_(task) {
  for (const SizeItem& size : sizes_) cuts_[{size.h, size.w, size.l}] = SortedCutsOf(size);
}

double SizeList::ValueOf(const SizeItem& size) const {
  // As MeasureOption groups it, so that a kept board is worth what it is there.
  const double priced = static_cast<double>(size.h + task_.dh) * (size.w + task_.dw) *
                        (size.l + task_.dl) * size.stoim;
  return priced / kCubicMmPerM3;
}

const std::vector<SizeItem>& SizeList::CutsOf(const SizeItem& size) const {
  const SizeKey key{size.h, size.w, size.l};
  const auto listed = cuts_.find(key);
  if (listed != cuts_.end()) return listed->second;
  const std::lock_guard<std::mutex> held(asked_->lock);
  const auto asked = asked_->cuts.find(key);
  if (asked != asked_->cuts.end()) return asked->second;
  return asked_->cuts.emplace(key, SortedCutsOf(size)).first->second;
}

std::vector<SizeItem> SizeList::SortedCutsOf(const SizeItem& size) const {
  std::vector<SizeItem> cuts;
  for (const SizeItem& other : sizes_) {
    if (other.h != size.h || other.w > size.w || other.l > size.l) continue;
    if (other.w == size.w && other.l == size.l) continue;
    cuts.push_back(other);
  }
  std::sort(cuts.begin(), cuts.end(), [](const SizeItem& a, const SizeItem& b) {
    if (a.l != b.l) return a.l > b.l;
    if (a.w != b.w) return a.w > b.w;
    if (a.stoim != b.stoim) return a.stoim > b.stoim;
    return a.nn < b.nn;
  });
  return cuts;
}

RecoveredOption SawOnRealLog(const report::SchemeOption& option, const RealLog& log,
                             const SizeList& sizes) {
  return SawOnLog(option, RoundSolid(log), sizes);
}

RecoveredOption SawOnLog(const report::SchemeOption& option, const LogSolid& log,
                         const SizeList& sizes) {
  RecoveredOption recovered;
  for (const report::PlacedBoard& board : option.boards) {
    RecoveredBoard sawn = SawBoard(board, log, sizes);
    if (sawn.size) {
      recovered.value += sizes.ValueOf(*sawn.size);
      recovered.board_volume +=
          static_cast<double>(sawn.size->h) * sawn.size->w * sawn.size->l / kCubicMmPerM3;
      ++recovered.boards_by_size[sawn.size->nn];
      ++recovered.board_count;
    }
    recovered.edged += sawn.fate == BoardFate::kEdged;
    recovered.trimmed += sawn.fate == BoardFate::kTrimmed;
    recovered.lost += sawn.fate == BoardFate::kLost;
    recovered.boards.push_back(std::move(sawn));
  }
  return recovered;
}

}  // namespace millplan::yard
