// What one option takes on the saw of its method: its saw lines, the passes
// of the saw along the log, the turns of the log, the cross-cuts of boards
// shorter than the log, and from these, with the saw's settings, the time per
// log. Worked out from the boards' places in the log section alone.
//
// A saw line is one straight cut along the log, a kerf wide. Every face of
// every board is cut; two facing boards a kerf apart share the cut between
// them (positions may be up to half a millimetre off, as the rows hold them).
//
// Band saw (a headrig with a carriage, an edger and a trimmer beside it). The
// log is sawn face by face from the outside in: the lines of the boards whose
// width runs horizontally (the layers above and below the block) first, across
// the whole log, top then bottom; then the log is turned and the lines of the
// boards whose width runs vertically (the layers beside the block and the
// block's own columns), across what is left, right then left. Each of these
// lines is a pass of the headrig. A flitch so freed (one layer, or one column
// of the block) goes to the edger, which cuts its boards' remaining faces:
// their edges, and the lines between the block's rows. Turns: one fewer than
// the faces (top, bottom, right, left) that have lines. The edger and the
// trimmer keep pace with the headrig, so only the headrig's passes, turns and
// loading count as time.
//
// Radial method (a saw that cuts both horizontal and vertical lines into a
// log held on its axis, turned a quarter at a time). Every cut, the boards'
// edges included, is a pass of its own: faces on one line whose spans meet
// across a kerf are one cut (the first layers' inner faces make the two cuts
// through the axis). Turns: one fewer than the quadrants holding boards.
//
// Time per log: load + turns x turn + passes x (length / feed + length /
// return + set). An option without boards takes no time.
#pragma once

#include <cstdint>
#include <vector>

#include "launch/program_variant.h"
#include "sawtime/machine_settings.h"

namespace millplan::sawtime {

// One board as the saw sees it: its rectangle in the log section (mm, origin
// on the log axis, x rightward, y upward), `turn` as its row holds it (band
// saw: its width runs vertically; radial: it belongs to stack A), its length.
struct SawnBoard {
  double x0 = 0.0;
  double x1 = 0.0;
  double y0 = 0.0;
  double y1 = 0.0;
  bool turn = false;
  int32_t length = 0;  // mm
};

struct SawWork {
  int32_t passes = 0;        // lines cut by the main saw, one run along the log each
  int32_t edging_lines = 0;  // band saw: lines cut by the edger; radial: 0
  int32_t turns = 0;         // turns of the log on the main saw
  int32_t trim_cuts = 0;     // cross-cuts: one per board shorter than the log
  int32_t boards = 0;

  int32_t saw_lines() const { return passes + edging_lines; }
  friend bool operator==(const SawWork&, const SawWork&) = default;
};

// The work of one option of `method` cut with `kerf` (mm) from a log of
// `log_length` (mm).
SawWork WorkOf(Method method, const std::vector<SawnBoard>& boards, double kerf,
               int32_t log_length);

// A log takes less than a day on any saw: a time per log beyond it comes from
// settings no mill has, and a plan of such logs means nothing.
inline constexpr double kMostSecondsPerLog = 86400.0;

// Seconds one log takes on the main saw; a day or more is refused as
// SettingError giving the time, the work and the settings.
double SecondsPerLog(const SawWork& work, const SawSettings& saw, int32_t log_length);

}  // namespace millplan::sawtime
