// The task as the process holds it: the task row, the board sizes, the log
// diameters, the run settings mirrored from the window and the connection to
// millstock.db. Built once on the main thread at launch; while a run goes on
// the workers only read it (the row numbers belong to the row writer).
//
// Units, for these types and every one built from them: board sizes,
// diameters, the log length and the allowances are whole millimetres; the
// kerf, coordinates, radii and distances are doubles in millimetres; a value
// is price x m³. The rows of `moving` (MovingRow) carry positions and the
// diameter doubled, in whole half-millimetres. An integer whose name ends in
// 2 (u2, from2, kerf2) counts half-millimetres too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace millplan {

class CuttingDatabase;

// The task's row of `tasks`, with the two numbers of the command line.
struct TaskRow {
  int32_t nn_task = 0;
  int32_t l = 0;  // log length, mm
  bool checked_nuclear = false;
  int32_t percent_nuclear = 0;  // core diameter, % of the log diameter
  bool checked_zabolon = false;
  int32_t percent_zabolon = 0;  // sapwood diameter, % of the log diameter
  int32_t dh = 0;  // allowances added to a board's thickness, width, length when valued, mm
  int32_t dw = 0;
  int32_t dl = 0;
  int32_t monitor_index = 0;
};

// One board size of `mov`.
struct SizeItem {
  int32_t h = 0;  // thickness, mm
  int32_t w = 0;  // width, mm
  int32_t l = 0;  // length, mm
  int32_t nn = 0;
  bool q = false;
  int32_t nn_task = 0;
  int32_t mark = 0;
  double stoim = 0.0;  // price per m³
};

// One board thickness with the widest (`w`) and narrowest (`w1`) width of its sizes.
struct SizeGroup {
  int32_t h = 0;   // mm
  int32_t w = 0;   // mm
  int32_t w1 = 0;  // mm
};

// One row of `circ`: a log diameter with its sapwood and core data.
struct CircRow {
  int32_t d_main = 0;  // mm
  int32_t d_ext = 0;   // mm
  double v = 0.0;
  bool checked_zabolon = false;
  int32_t mm_zabolon = 0;  // sapwood diameter, mm
  bool checked_nuclear = false;
  int32_t mm_nuclear = 0;  // core diameter, mm
};

struct TaskContext {
  TaskContext();
  ~TaskContext();
  TaskContext(TaskContext&&) noexcept;
  TaskContext& operator=(TaskContext&&) noexcept;

  std::string version_line;
  std::string authorship_line;
  std::string usage_note;
  std::string web_address;
  TaskRow task;
  int32_t processor_count = 1;
  // Band saws: the "maximum number of options"; radial method: that setting minus 1.
  int32_t depth = 0;
  int32_t d_fin = 0;            // mm
  int32_t d_start = 0;          // mm
  int32_t label_diameter = 0;   // mm
  bool lafet = false;           // band saws only
  bool board_center = false;    // radial method only
  int32_t deviation_limit = 0;  // radial method only; 1 at every run
  double w_cutt = 0.0;          // saw kerf, mm
  // Sizes of the task ordered by thickness, length, width (zero sizes left out).
  std::vector<SizeItem> sizes;
  // Band saws with `lafet` on: the unflagged sizes ordered by width, thickness; filled at Run.
  std::vector<SizeItem> lafet_sizes;
  // Radial method: one entry per thickness, ordered by widest width x thickness.
  std::vector<SizeGroup> size_groups;
  // The task's rows of `circ` ordered by `d_main`, read at launch.
  std::vector<CircRow> circ_rows;
  // The one connection; absent in contexts built by tests without a database.
  std::unique_ptr<CuttingDatabase> database;

  bool has_sizes() const { return !sizes.empty(); }
};

}  // namespace millplan
