// The radial-method optimiser: for one log diameter it finds the most valuable
// ways to saw the log's cross-section with two interleaved stacks of layers,
// stack A horizontal and stack B vertical, mirrored into the four quadrants.
//
// One instance serves one DiameterTask on one worker thread and reads nothing
// else. The worker drives it in a fixed order: Init; set the input; Prepare;
// EnumerateLayers; SearchPairs; then EmitOption once per kept option, newest
// first, into the diameter's result (see radial_job.h). Every table is
// allocated in Prepare at its largest size. EnumerateLayersFast and
// SearchPairsFast reach the same vectors and the same ring by shorter ways;
// the fast engine calls them instead, with the count vectors stored on demand.
//
// The result is defined to the last row: the 32-bit integer arithmetic, the
// grouping of floating-point operations, strict against non-strict comparisons
// and the visiting orders below are all part of it. Only the enumerations
// throw: a std::length_error for a layer count or group that would not fit
// the count vectors' 16-bit rows, which no task within the input limits has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "job/diameter_job.h"
#include "job/diameter_task.h"
#include "job/job_runner.h"
#include "radial/cell_table.h"
#include "radial/radial_records.h"

namespace millplan {

// What the search did, for benchmarks and reports.
struct RadialCounters {
  int64_t stored_vectors = 0;     // count vectors stored by the enumeration
  int64_t added_vectors = 0;      // count vectors added by reordering
  int64_t pair_checks = 0;        // PairCheck calls (fast engine: pairs tested one by one)
  int64_t accepted_pairs = 0;     // pairs PairCheck accepted (fast engine: distinct ones)
  int64_t layer_evaluations = 0;  // board mixes evaluated by the layer fills
  int64_t distinct_stacks = 0;    // fast engine: count vectors that behave differently
  int64_t layer_fills = 0;        // fast engine: layer fills computed (each input set once)
  int64_t branches_cut = 0;       // fast engine: branches left by the value bound
  size_t table_bytes = 0;         // memory of the instance's tables after the enumeration
};

// The count-vector capacity for a log diameter; 0 below 100 mm.
int32_t VectorLimit(int32_t d_main);

// A price as a whole number of hundredths, rounded up: ceil(stoim x 100.0).
int32_t PriceCode(double stoim);

// A layer count or a group as a count vector's row holds it; throws a
// std::length_error naming the value when it does not fit.
VectorEntry VectorEntryOf(int32_t value);

class RadialOptimizer {
 public:
  // Sets the counters and best figures to their starting values.
  void Init();

  // Set by the worker after Init and before Prepare: the diameter's task,
  // not owned, which must outlive the instance.
  void set_input(const DiameterTask& input) {
    input_ = &input;
    job_ = &input.job;
    kerf_ = input.kerf;
  }
  // When on, the count vectors get rows as they are stored instead of room
  // for the whole combination limit in Prepare. Off after construction.
  void set_vector_rows_on_demand(bool on) { vector_rows_on_demand_ = on; }

  // Selects the usable sizes, groups them by thickness, counts and splits the
  // layers of each thickness and builds every table of the later phases.
  void Prepare();
  // Stores every combination of layer counts that passes the placement test,
  // then the reordered variants. Stops when the combination limit is reached.
  void EnumerateLayers();
  // The same vectors in the same order, with the same stop, found faster: a
  // combination is dropped as soon as its outer positions fail the depth or
  // the placement test (see fast_layer_enumeration.cc).
  void EnumerateLayersFast();
  // Tries every ordered pair of stored vectors as stacks A and B and keeps the
  // best options in the ring.
  void SearchPairs();
  // The same ring as SearchPairs, found faster: each layer fill is computed
  // once per set of inputs it reads, of count vectors that lay out the same
  // layers only the first is tried, pairs whose rejection is already
  // settled are rejected in bulk, and pairs that cannot reach the best
  // option stored so far are not valued (see fast_pair_search.cc).
  void SearchPairsFast();
  // Adds the option of one ring slot to the result as rows of `moving`,
  // numbered `vers`. Does nothing for a negative slot.
  void EmitOption(int32_t vers, int32_t ring_slot, JobResult& result);

  // Geometry. The radius of the log section that limits a board of length len,
  // in 32-bit integer arithmetic.
  int32_t SectionRadius(int32_t len) const;
  // Half the chord of a circle of radius r at offset y from its centre; 0 when
  // the offset reaches the circle.
  static double CircleHalfChord(double r, double y);
  // The half-width of the log at the outer face of a board of thickness h
  // whose inner face lies at offset c, for a board of length len.
  double ReachOf(double c, int32_t h, int32_t len) const;
  // Whether a board of this cross-section fits the small-end circle.
  bool FitsSapwood(int32_t h, int32_t w) const;
  // Where an A (B) layer's first board may start when the job has a core;
  // the result is also kept in core_clear_a (core_clear_b).
  double CoreStartA(double start, double y, int32_t h);
  double CoreStartB(double start, double y, int32_t h);
  // The start both compute, given the clearance the other stack left; keeps nothing.
  double CoreStart(double start, double y, int32_t h, double other_clear) const;
  // A coordinate snapped to half millimetres.
  static double SnapHalf(double v);

  // The enumeration's parts.
  void CountLevel(int32_t i);
  bool PlacementTest();
  void Reorder(int32_t t, int32_t s, int32_t k);

  // Checks the pair (a, b) as stacks A and B; true when it is rejected. When
  // accepted, value_single/double/quad hold its value parts and best_a/best_b
  // the best board mix of each of its layers.
  bool PairCheck(int32_t a, int32_t b);
  // The layer fills (the board-mix search of one layer).
  void FillLayerA(int32_t p, int32_t k, int32_t m, double start, double y);
  void FillLayerB(int32_t q, int32_t k, int32_t m, double y, double start);

  // Whether an option of equal value to the best is dropped: more boards, or
  // as many boards and less balanced stacks or no more A layers.
  static bool TieDropsCandidate(int32_t boards, int32_t sum_a, int32_t sum_b, int32_t best_boards,
                                int32_t best_balance, int32_t best_layers_a);

  // Read access for the worker, the tests and the benchmark.
  bool combination_limit_reached() const { return combination_limit_reached_; }
  bool ring_wrapped() const { return ring_wrapped_; }
  int32_t ring_next() const { return ring_next_; }
  int32_t ring_a(int32_t slot) const { return ring_a_[slot]; }
  int32_t ring_b(int32_t slot) const { return ring_b_[slot]; }
  int32_t depth() const { return input_->depth; }
  int32_t group_count() const { return group_count_; }
  int32_t max_layers() const { return max_layers_; }
  int32_t max_sizes() const { return max_sizes_; }
  int32_t min_thickness() const { return min_thickness_; }
  double core_radius() const { return core_radius_; }
  double outer_radius() const { return outer_radius_; }
  const std::vector<LayerGroup>& layer_groups() const { return layer_groups_; }
  const std::vector<OrderEntry>& order_list() const { return order_list_; }
  const std::vector<int32_t>& group_pos() const { return group_pos_; }
  const std::vector<int32_t>& pos_group() const { return pos_group_; }
  int32_t vector_count() const { return vector_count_; }
  int32_t extra_rows() const { return extra_rows_; }
  std::span<const VectorEntry> count_row(int32_t t) const;
  std::span<const VectorEntry> order_row(int32_t t) const;
  const CellTable& cells_a() const { return cells_a_; }
  const CellTable& best_a() const { return best_a_; }
  const DiameterJob& job() const { return *job_; }
  const DiameterTask& input() const { return *input_; }
  double kerf() const { return kerf_; }
  const CellTable& best_b() const { return best_b_; }
  double best_value() const { return best_value_; }
  double value_single() const { return value_single_; }
  double value_double() const { return value_double_; }
  double value_quad() const { return value_quad_; }
  const RadialCounters& counters() const { return counters_; }

 private:
  bool has_core() const { return job_->core_diameter > 0; }
  bool board_center() const { return input_->board_center; }

  // Prepare's steps.
  int32_t CountThicknessLayers(const SizeItem& first) const;
  std::vector<LayerGroup> SplitThickest(const std::vector<LayerGroup>& groups);
  void BuildTables(const std::vector<SizeItem>& usable);
  void FillCells(const std::vector<SizeItem>& usable);
  void MapPositions();
  size_t TableBytes() const;

  // The enumeration's second step: the reordered variants of the stored vectors.
  void AddReorderedVectors();
  void ReserveReorderedRows(int32_t lo);
  // The fast enumeration's level: positions above i are counted and placed.
  struct Placement;
  void CountLevelFast(int32_t i, const Placement& outer);
  // Stores the current layer counts as the next vector, unless the limit is
  // reached; whether it was stored.
  bool StoreVector();

  // Count vectors: rows of group_count entries, grown when reordering needs room.
  std::span<VectorEntry> count_row_mut(int32_t t);
  std::span<VectorEntry> order_row_mut(int32_t t);
  void EnsureVectorRows(int32_t rows);
  // Gives back the rows grown beyond the vectors stored (rows on demand only).
  void ReleaseSpareVectorRows();
  // Keeps the rows of the given vectors only, for the fast pair search, which
  // reads no other vector's row once it has found the distinct stacks.
  void KeepVectorRows(const std::vector<int32_t>& kept);
  // Where vector t's row starts in count_rows and order_rows.
  size_t RowAt(int32_t t) const;

  // Pair search helpers.
  int32_t InnermostGroup(int32_t t) const;
  void StartOffsets(int32_t h_a, int32_t h_b, double& y_a, double& y_b) const;
  bool InterleaveFits(double y_a, double y_b);
  bool LayerFitsA(int32_t g, double y_a, double y_b);
  bool LayerFitsB(int32_t g, double y_a, double y_b);
  void FillLayers(double y_a, double y_b);
  void FillStackALayer(int32_t p, int32_t k, double y_a, double y_b);
  void FillStackBLayer(int32_t q, int32_t k, double y_a, double y_b);
  void ClearBestLayer(CellTable& best, int32_t g, int32_t k) const;
  int32_t LayerSum(int32_t t) const;
  int32_t OptionBoards() const;
  void StoreOption(int32_t sum_a, int32_t sum_b, int32_t boards);
  void AdvanceRing();

  // Layer fill helpers.
  double BoardValue(const SizeCell& cell, int32_t h, int32_t n) const;
  void EvaluateLayerA(int32_t g, int32_t k, double start, double y);
  void EvaluateLayerB(int32_t g, int32_t k, double y, double start);
  bool LayCentralRow(std::span<const SizeCell> layer, int32_t h, double y, double& value,
                     int32_t& boards) const;
  bool LayRowFromStart(std::span<const SizeCell> layer, int32_t h, double x, double y,
                       double& value, int32_t& boards) const;
  void KeepLayer(double value, int32_t boards, int32_t g, int32_t k, const CellTable& working,
                 CellTable& best);

  // Emission helpers.
  struct RowSink;
  void EmitLayerA(int32_t g, int32_t k, const CellTable& cells, bool first, double y_a, double y_b,
                  RowSink& sink);
  void EmitCentralRow(int32_t g, int32_t k, const CellTable& cells, double y_a,
                      RowSink& sink) const;
  void EmitLayerB(int32_t g, int32_t k, const CellTable& cells, bool first, double y_a, double y_b,
                  RowSink& sink);

  // The fields in the order of the domain's description.
  bool ring_wrapped_ = false;            // the ring has been filled once and wrapped
  int32_t ring_next_ = 0;                // ring slot of the next stored option
  int32_t extra_rows_ = 0;               // count vectors added by reordering
  std::vector<int32_t> perm_positions_;  // reordering: the positions reordered
  std::vector<int32_t> perm_groups_;     // reordering: the groups at those positions
  bool skip_identity_ = false;           // reordering: the unchanged arrangement comes first
  int32_t pair_a_ = 0;                   // count vectors tried as stacks A and B
  int32_t pair_b_ = 0;
  int32_t placed_a_ = 0;  // layers of stack A / B placed so far in a pair check
  int32_t placed_b_ = 0;
  int32_t best_balance_ = 1000000;  // |layers of A - layers of B| of the best option
  int32_t best_boards_ = 0;         // boards of the best option
  double core_radius_ = 0.0;        // 0 without a core
  double core_clear_a_ = 0.0;       // the last start CoreStartA / CoreStartB computed
  double core_clear_b_ = 0.0;
  double kerf_ = 0.0;
  double outer_radius_ = 0.0;  // d_ext / 2, halved as an integer
  int32_t max_sizes_ = 0;      // most usable sizes of one thickness
  int32_t max_layers_ = 0;     // largest g_layers_max
  int32_t min_thickness_ = 0;  // smallest usable thickness (at most the sapwood diameter)
  std::vector<LayerGroup> layer_groups_;  // thinnest first, split halves side by side
  std::vector<int32_t> group_pos_;        // group -> its position in the order list
  std::vector<int32_t> pos_group_;        // position -> its group
  std::vector<VectorEntry> order_rows_;   // per count vector: the group at each position
  CellTable cells_a_;                     // working cells of stack A / B
  CellTable cells_b_;
  CellTable best_a_;  // best board mix per layer of stack A / B
  CellTable best_b_;
  std::vector<int32_t> ring_a_;  // per ring slot: the count vectors of A / B
  std::vector<int32_t> ring_b_;
  std::vector<CellTable> ring_cells_a_;  // per ring slot: the board mixes of A / B
  std::vector<CellTable> ring_cells_b_;
  int32_t group_count_ = 0;
  std::vector<VectorEntry> count_rows_;  // per count vector: the layers at each position
  std::vector<int32_t> kept_row_;        // per vector: its row once KeepVectorRows ran, else empty
  int32_t vector_count_ = 0;
  int32_t vector_limit_ = 0;  // capacity of the enumeration, by diameter
  double best_value_ = 0.0;
  double pair_value_ = 0.0;    // value of the pair just checked
  double value_single_ = 0.0;  // parts of pair_value counted once, twice, four times
  double value_double_ = 0.0;
  double value_quad_ = 0.0;
  double layer_value_ = 0.0;   // best value of the layer being filled
  int32_t layer_boards_ = 0;   // boards of that best fill
  int32_t best_layers_a_ = 0;  // layers of stack A / B of the best option
  int32_t best_layers_b_ = 0;
  const DiameterJob* job_ = nullptr;
  const DiameterTask* input_ = nullptr;

  std::vector<OrderEntry> order_list_;  // Prepare's order list: one entry per position
  bool combination_limit_reached_ = false;
  bool vector_rows_on_demand_ = false;
  RadialCounters counters_;
};

}  // namespace millplan
