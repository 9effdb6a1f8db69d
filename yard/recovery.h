// An option sawn on a real log: the option's boards placed as the rows put
// them, centred on the log's axis, from its butt. A board the log holds
// along its whole length is kept; one that leaves the usable section
// somewhere along it is cut to a size of the task's list of the same
// thickness that the log holds there: the longest such length first (kept at
// full length where an edger can save it), then the widest width at that
// length, the narrower board lying inside the old one's width as near the
// axis as it can; where no size of the list fits, the board is lost. A board
// is held where its farthest corner lies within the usable radius over its
// length (with the rows' half millimetre), or where the log is nowhere
// narrower than the task's log over it, which the option was searched for.
// The cutting is the same on any solid (LogSolid): a shaped log turned and
// shifted edges and trims its boards by the same rules.
//
// The recovered value counts each board as its size as MeasureOption does:
// price per m³ times (h + dh) (w + dw) (l + dl).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "launch/task_context.h"
#include "report/task_schemes.h"
#include "yard/real_log.h"

namespace millplan::yard {

enum class BoardFate {
  kKept,
  kEdged,    // narrower, at its full length
  kTrimmed,  // shorter (and perhaps narrower)
  kLost,
};

struct RecoveredBoard {
  BoardFate fate = BoardFate::kKept;
  std::optional<SizeItem> size;  // the size it comes off as; none when lost
  report::BoardRect rect;        // where it lies, after edging
};

struct RecoveredOption {
  std::vector<RecoveredBoard> boards;         // in the option's order
  double value = 0.0;                         // price x m³
  double board_volume = 0.0;                  // m³, without allowances
  std::map<int32_t, int32_t> boards_by_size;  // `nn` of the size -> boards
  int32_t board_count = 0;                    // boards that come off
  int32_t edged = 0;
  int32_t trimmed = 0;
  int32_t lost = 0;
};

// The task's list of sizes, as the edger and the trimmer cut to it.
class SizeList {
 public:
  SizeList(std::vector<SizeItem> sizes, TaskRow task);

  // The sizes a board of `size` may be cut to, best first: the same
  // thickness, no wider and no longer, not the size itself; longest first,
  // then widest, then the dearest of one h x w x l.
  // Those of a size of the list are sorted once, when the list is made.
  const std::vector<SizeItem>& CutsOf(const SizeItem& size) const;
  // Price x m³ of one board of `size`, with the task's allowances.
  double ValueOf(const SizeItem& size) const;
  const TaskRow& task() const { return task_; }

 private:
  std::vector<SizeItem> SortedCutsOf(const SizeItem& size) const;

  std::vector<SizeItem> sizes_;
  TaskRow task_;
  using SizeKey = std::tuple<int32_t, int32_t, int32_t>;  // h, w, l
  // Per size of the list its cuts; other sizes' cuts are sorted as asked
  // for and kept, under a lock (threads share the list), in `asked_`, which
  // only grows and which copies of the list share.
  struct AskedCuts {
    std::mutex lock;
    std::map<SizeKey, std::vector<SizeItem>> cuts;
  };
  std::map<SizeKey, std::vector<SizeItem>> cuts_;
  std::shared_ptr<AskedCuts> asked_ = std::make_shared<AskedCuts>();
};

// What a log holds of a board lying at a rectangle of the option's plane
// over [0, length_mm] from the butt: the round sections of a RealLog on the
// pattern's axis, or a shaped log as it lies turned and shifted under the saw.
class LogSolid {
 public:
  virtual ~LogSolid() = default;
  virtual bool Holds(const report::BoardRect& rect, double length_mm) const = 0;
  // Where an edged board is laid as near as it can: the log's centre along
  // x (`along_x`) or y of the option's plane, mm.
  virtual double Centre(bool along_x) const = 0;
};

// The option's boards cut as the solid holds them.
RecoveredOption SawOnLog(const report::SchemeOption& option, const LogSolid& log,
                         const SizeList& sizes);

// One board cut as the solid holds it: kept, edged, trimmed or lost.
RecoveredBoard SawBoard(const report::PlacedBoard& board, const LogSolid& log,
                        const SizeList& sizes);

// The round case: the log's axis is the pattern's.
RecoveredOption SawOnRealLog(const report::SchemeOption& option, const RealLog& log,
                             const SizeList& sizes);

}  // namespace millplan::yard
