// Small radial tasks built in code, without a database, and ways to run them:
// a prepared optimiser for looking at its phases, and the worker's whole
// calling order collecting the rows in memory.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "job/diameter_job.h"
#include "job/diameter_task.h"
#include "job/row_writer.h"
#include "launch/task_context.h"
#include "radial/radial_job.h"
#include "radial/radial_optimizer.h"

namespace millplan::radial_testing {

struct Board {
  int32_t nn = 0;
  int32_t h = 0;
  int32_t w = 0;
  int32_t l = 0;
  double stoim = 1.0;
  bool q = false;
};

struct RadialTask {
  std::vector<Board> boards;
  int32_t d_main = 0;
  int32_t d_ext = 0;    // 0: d_main
  int32_t sapwood = 0;  // 0: d_ext
  int32_t core = 0;
  int32_t l = 1000;  // log length
  double kerf = 0.0;
  bool board_center = false;
  int32_t depth = 5;  // as the context holds it: the setting minus 1
  int32_t deviation_limit = 1;
  int32_t dh = 0;  // allowances added when a board is valued
  int32_t dw = 0;
  int32_t dl = 0;
};

// A log without taper (d_ext = sapwood = d_main): every board length sees
// the radius d_main / 2.
RadialTask NoTaperLog(int32_t d_main, double kerf, std::vector<Board> boards);

// A strongly tapered log (d_ext 108, sapwood 44, length 1000; kerf 0: radius
// 50 for the 100 long sizes, 22 for the 1000 long one) whose thickness 10 has
// a long narrow size (nn 2) besides a short one (nn 1): a
// layer of thickness 10 that starts 20 mm out, behind a layer of the costly
// thickness 20 (nn 3, fits only as A's first layer), gets negative room for
// the long size and so no board at all. Thickness 15 (nn 4) is flagged, so it
// is never innermost, and fits as A's second layer after thicknesses 20 and 10.
RadialTask TaperedLogWithLongThinSize();

// The task a run would hand the optimiser: sizes ordered by thickness, length,
// width and size groups by widest width x thickness, as the database returns them.
DiameterTask MakeInput(const RadialTask& setup);
DiameterJob MakeJob(const RadialTask& setup);

// An optimiser after Init, its input and Prepare.
class PreparedRun {
 public:
  explicit PreparedRun(const RadialTask& setup);
  PreparedRun(const PreparedRun&) = delete;
  PreparedRun& operator=(const PreparedRun&) = delete;

  RadialOptimizer& optimizer() { return optimizer_; }
  const DiameterTask& input() const { return input_; }

 private:
  DiameterTask input_;
  RadialOptimizer optimizer_;
};

// A result row without its running numbers.
struct Row {
  int32_t vers = 0;
  int32_t nn_mov = 0;
  int32_t topx = 0;
  int32_t leftx = 0;
  bool turn = false;
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{vers " << row.vers << ", nn_mov " << row.nn_mov << ", topx " << row.topx
               << ", leftx " << row.leftx << ", turn " << row.turn << "}";
  }
};

// Runs the diameter as a worker does with the given engine and returns its
// rows in `nn` order; what the search did goes to `counters` when given.
std::vector<MovingRow> RunDiameterWith(RadialEngine engine, const RadialTask& setup,
                                       JobOutcome* outcome = nullptr,
                                       RadialCounters* counters = nullptr);
// Runs the diameter with both engines, records a test failure when they
// differ, and returns the reference's rows.
std::vector<MovingRow> RunDiameter(const RadialTask& setup, JobOutcome* outcome = nullptr);
std::vector<Row> RunRows(const RadialTask& setup);
std::vector<Row> RowsOf(const std::vector<MovingRow>& rows);
std::vector<Row> RowsOfVersion(const std::vector<Row>& rows, int32_t vers);

// Imports the task into a temporary millstock.db, loads it as a run of
// Spokeplan would, runs diameter d_main through the `moving` table writer and
// returns the task's rows of `moving` in `nn` order.
std::vector<MovingRow> RunStoredDiameter(const std::string& task_json, int32_t d_main);

}  // namespace millplan::radial_testing
