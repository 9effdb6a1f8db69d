// The band-saw optimiser: for one log diameter it chooses central blocks of
// boards by exhaustive enumeration, fills the wood on the block's four sides
// with layers of boards, and writes the most valuable arrangements, best
// first, as rows of `moving`.
//
// Life of an instance (one per diameter task, one worker thread, never
// reused): construct it for the task and an engine; Prepare(); Run(). The
// engine (BandEngine) chooses how the search is done, not what it finds. The
// instance reads only its DiameterTask and returns the diameter's rows; it
// throws nothing of its own.
//
// Its state is grouped by the phase that fills it: the set-up (the task, the
// engine), Prepare (the sizes that fit the log, SizeIndex), the block
// enumeration (the kept blocks and the chosen options, BlockSearch) and the
// side search (the stacks of layers beside each option, SideSearch); each
// later phase reads the earlier ones. The steps and the state are private;
// the tests drive single steps through BandOptimizerPeer. The results depend
// on the visiting orders, the strict and non-strict comparisons and the exact
// grouping of the floating-point operations written here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "bandsaw/band_records.h"
#include "job/diameter_job.h"
#include "job/diameter_task.h"
#include "job/job_runner.h"

namespace millplan {

// Index of value in a value list by linear search, or -1 when it is not there.
int32_t IndexOf(const std::vector<int32_t>& values, int32_t value);

// How the instance searches. The reference visits every combination of
// counts; the fast engine visits the block combinations in the same order but
// skips branches in which no combination can be offered, packs each layer by
// a bounded search that keeps the packing the reference keeps, and reuses
// layer packings computed from the same inputs. Both write the same rows.
enum class BandEngine { kReference, kFast };

class BandOptimizer {
 public:
  // The task is not owned, is read as it stands whenever the search reads it,
  // and must outlive the instance.
  BandOptimizer(const DiameterTask& input, BandEngine engine);

  // Pool capacity, usable sizes, value lists and size table for the job.
  void Prepare();
  // Enumerates, chooses the options, searches their sides and returns their rows.
  JobResult Run();

  const DiameterTask& input() const { return *input_; }
  double kerf() const { return kerf_; }

  // --- Geometry of the log (a cone frustum from d_ext to sapwood_diameter) ---
  // Length of log over which the point (x, y) lies inside it; may be <= 0.
  int32_t UsableLength(double x, double y) const;
  // Half the chord at offset a where a board of length len is narrowest.
  int32_t HalfChord(double a, double len) const;
  // Radius at distance len from the large end, in integer arithmetic.
  int32_t RadiusWhole(double len) const;
  // Radius at distance len from the large end, from the halved diameters.
  double RadiusExact(double len) const;
  // Half the chord at distance a from the axis for a board of length len.
  double AvailableHalfWidth(double a, double len) const;
  // Whether a board corner at (x, z) stays inside the log over length len.
  bool CornerInside(double x, double z, double len) const;
  // Half the chord at distance y for the radius RadiusWhole(len).
  double WholeHalfChord(double y, double len) const;

  // --- The placement of one layer's boards (read by the fast packings) ---
  // One layer of the stack under test: the sizes that fit it, the best counts
  // found, the counts of the last rejected combination, and its thickness.
  // While `pruning`, the mark bars every combination that holds it.
  struct LayerSlot {
    double h = 0.0;
    std::vector<LayerRow> layer_rows;
    std::vector<LayerRow> layer_best;
    std::vector<LayerRow> layer_mark;
    bool pruning = false;
  };
  // The full-chord packing's placement so far: the open gap between the left
  // and right edges, and the value and width (kerfs included) of the boards.
  struct ChordPlacement {
    double left = 0.0;
    double right = 0.0;
    double value = 0.0;
    double used = 0.0;
    int32_t board = 0;  // boards placed
  };
  enum class Placement { kPlaced, kDropped, kRejected };
  // Places the next board, of row `row`, of a full-chord packing at inner face y.
  Placement PlaceBoard(ChordPlacement& at, const LayerRow& row, double y) const;
  // The half-chord packing's placement so far, from the centre line outward.
  struct HalfPlacement {
    double value = 0.0;
    double used = 0.0;
    bool first = true;  // no board placed yet
  };
  // Places the next board, of row `row`, whose half-chord is hw; false when
  // its outer edge does not stay strictly inside it.
  bool PlaceHalfBoard(HalfPlacement& at, const LayerRow& row, double hw) const;
  // Whether a full-chord packing may keep a layer of this placement (lafet side 1:
  // no wider than the block).
  bool ChordWidthAllowed(int32_t side, const ChordPlacement& at) const;
  // Copies the counts and sizes of a layer's rows into its best list.
  static void KeepAsBest(const std::vector<LayerRow>& rows, std::vector<LayerRow>& best);

 private:
  friend class BandOptimizerPeer;  // the tests' hold on single steps and their state

  // --- Steps of Run ---
  void BuildPlainGroups();
  void BuildLafetGroups();
  // Fills cc_cross_min, cc_len_min, cc_len_max and cc_max of thick_rows / width_rows.
  void SetThicknessLimits();
  void SetWidthLimits();
  // Sets the group's limits and enumerates its blocks into the pool.
  void EnumerateGroup(const BlockGroup& group);
  // Marks the earlier of two equivalent pool variants as discarded (-1).
  void RemoveDuplicates();
  // Copies the best `depth` pool variants into options, marking them taken; returns how many.
  int32_t ChooseOptions();
  // The output: the options' rows by score, best first.
  void WriteOptions(JobResult& result);

  // --- Block enumeration ---
  void EnumWidths(int32_t row);
  void EnumThicknesses(int32_t row, double x);
  void EnumLafetWidths(int32_t row);
  void EnumLafetThicknesses(int32_t row, double x);
  // Offers the current rows as a variant of the kept list.
  void OfferVariant(double value, double thick_extent, double width_extent);
  // Extent of a list of count rows: boards plus one kerf between neighbours.
  double ListExtent(const std::vector<CountRow>& rows) const;
  // Extent of the rows from `first` on, as if the rows before it had no boards.
  double ExtentFrom(const std::vector<CountRow>& rows, int32_t first) const;
  // The leaf work of EnumThicknesses / EnumLafetThicknesses for fixed counts.
  void PlainBlockLeaf(double x);
  void LafetBlockLeaf(double x);

  // Largest length index with a size of these indices, or -1 when none.
  int32_t LongestLengthIndex(int32_t h_index, int32_t w_index) const;

  // --- Fast block enumeration (engine kFast) ---
  // The combinations of EnumWidths / EnumThicknesses and their lafet forms in
  // the same order, with the same leaf work. A count loop stops at the first
  // count whose rows, every row still to vary at zero boards, already fail the
  // leaf's extent tests; a branch is skipped when the kept list is full and no
  // block below it can reach the list's worst value.

  // What the fast enumeration of a group looks up once: the pair sizes and
  // whether board values can only add.
  void PrepareFastGroup();
  void FastEnumWidths(int32_t row);
  // fixed_value: what the boards of the rows from `row` + 1 on add at most.
  void FastEnumThicknesses(int32_t row, double x, double fixed_value);
  // Whether a width extent leaves room for some offered block.
  bool WidthsMayFit(double x) const;
  // Whether a thickness extent, next to width extent x, may still be offered.
  bool ThicknessesMayFit(double y, double x) const;
  // The value bound (block_bound) for the current width counts and width extent x.
  void PrepareBlockBound(double x);
  // Whether no block below a branch can enter the full kept list: the rows
  // from `row` on are fixed, their boards worth at most fixed_value, and y is
  // their extent.
  bool BelowKeptWorst(int32_t row, double fixed_value, double y) const;
  // Plain leaf with the sizes of the group's width and thickness pairs looked
  // up once per group: the value of PlainBlockLeaf, term by term.
  void FastPlainBlockLeaf(double x);

  // --- Side layer search ---
  void AllocSearch();
  void SearchSides(int32_t order);
  void SearchSidesLafet();
  void SearchSide(int32_t side, double chord_factor);
  void EnumLayers(int32_t side, int32_t g, double f2);
  // The stack test over the groups from the last down to `first`, at their
  // current counts: the number of layers, or -1 when a group's outermost
  // layer cannot hold the group's first size.
  int32_t StackLayerCount(int32_t side, int32_t first, double f2) const;
  // Stores a better layout of the current option's side unless it meets the
  // other side at the block's corners (then only the clamp is recorded).
  void StoreSideLayout(int32_t side, SideLayout layout, int32_t count, double total);
  bool SidesConflict(const SideLayout* side0, const SideLayout* side1, double a, double b) const;

  // --- Layer packing ---
  // Fills a layer slot with the rows of a group that fit at inner face y.
  void BuildLayer(LayerSlot& layer, int32_t group, double y, double f2);
  // Packs a built layer at inner face y in its best way; returns its value.
  double PackLayer(int32_t side, LayerSlot& layer, double y);
  // Fast engine: values the stack of the current counts from the packings of
  // the running SearchSide, packing only layers not met before, and stores it
  // when it is better.
  void ValueStackFromPackings(int32_t side, int32_t count, double f2);
  // The combinations of the rows from `r` down, each placed across the chord;
  // a rejected one is marked and bars the combinations that hold it.
  void EnumLayerBoards(int32_t side, int32_t r, LayerSlot& layer, double& best_value, double y);
  void EnumHalfLayerBoards(bool width_limit, int32_t r, LayerSlot& layer, double& best_value,
                           double y);
  // Fast engine: the packing PackLayer finds (best value and counts), found by
  // a search over the counts in the order the boards are placed, whose
  // branches end where their boards leave the log or can add too little.
  double FastPackLayer(int32_t side, LayerSlot& layer, double y);

  // --- Result rows ---
  void WriteBlockBoards(JobResult& result, int32_t k, int32_t i) const;
  void WriteSideBoards(JobResult& result, int32_t k, int32_t side, int32_t i) const;
  // The half-chord form of the side-1 rows of a lafet block two boards across.
  void WriteHalfLayerBoards(JobResult& result, int32_t k, const PlanVariant& option) const;

  // The limits of one row over the usable sizes of its value; boards across
  // the chord are counted with the given gap between them.
  void SetRowLimits(CountRow& row, bool thickness_row, double gap);
  const SizeRow& SizeAt(int32_t h_index, int32_t l_index, int32_t w_index) const;
  bool Lafet() const { return input_->lafet; }
  PlanVariant& CurrentOption() { return blocks_.options[sides_.cur_option]; }
  // The search: groups, their blocks, the options and their sides (the output is separate).
  void Search();
  // Leaf of the width enumeration: enumerates the thicknesses for the block
  // width and moves the kept variants to the pool.
  void EnumWidthLeaf(bool lafet_block);
  // Lafet: places the tapered boards at the block's two faces; false when a
  // face stays open.
  bool PlaceTaperedBoards(double x, double y, int32_t boards, int32_t w_index);
  // Lafet: places the remaining boards at full length; false when a board has
  // no size of the block's width.
  bool FillPlacedBoards(int32_t w_index);

  // --- State, by the phase that fills it ---

  // Set-up: the task (not owned) and how to search it.
  const DiameterTask* input_;
  const DiameterJob* job_;
  BandEngine engine_;
  double kerf_;

  // Prepare: the sizes that fit this log, indexed by their distinct dimensions.
  struct SizeIndex {
    std::vector<int32_t> h_values;  // ascending distinct thicknesses of the usable sizes
    std::vector<int32_t> w_values;  // ascending distinct widths
    std::vector<int32_t> l_values;  // ascending distinct lengths
    int32_t h_count = 0;
    int32_t w_count = 0;
    int32_t l_count = 0;
    // [thickness index][length index][width index], flattened.
    std::vector<SizeRow> size_table;
    std::vector<SizeItem> usable;  // the sizes that fit this log, in the task's order
    int32_t usable_count = 0;
    int32_t budget_factor = 15;
    int32_t budget = 131072;  // capacity of the pool
  };
  SizeIndex sizes_;

  // Run and the block enumeration: the groups, the blocks kept and the
  // options chosen from them (whose sides the side search then fills).
  struct BlockSearch {
    int32_t depth = 0;
    std::vector<BlockGroup> groups;
    std::vector<CountRow> width_rows;
    std::vector<CountRow> thick_rows;
    std::vector<CountRow> thick_work;   // lafet: counts left to place
    std::vector<PlaceRow> placed_rows;  // lafet: the boards of the block
    std::vector<BlockVariant> kept;     // `depth` best variants of one width combination
    double kept_worst = 0.0;
    int32_t kept_full = 0;
    int32_t kept_next = 0;
    int32_t kept_found = 0;
    std::vector<BlockVariant> pool;    // its size is the pool count; never above budget
    std::vector<PlanVariant> options;  // depth + 1 entries

    // Fast block enumeration. The bound on the value of the blocks below a
    // branch of the thickness enumeration: the fixed rows' boards at their
    // most, the rest of the extent filled by the rows still to vary in order
    // of value per mm.
    struct BlockBound {
      bool extents_grow = false;        // extents only grow with counts: cut by extent
      bool on = false;                  // and values too: cut by value
      double extent_cap = 0.0;          // no offered block is thicker
      std::vector<double> board_value;  // per thickness row: the most one board adds
      std::vector<int32_t> by_ratio;    // thickness rows, most value per mm first
    };
    BlockBound block_bound;
    // Plain mode: the size of each [width row][thickness row] pair of the group.
    std::vector<const SizeRow*> pair_sizes;
    // Every usable size adds a value of at least zero per board.
    bool values_not_negative = false;
  };
  BlockSearch blocks_;

  // The side search: per option the stacks of layers on its sides.
  struct SideSearch {
    int32_t side1_mult = 1;
    double side_best = 0.0;
    int32_t cur_option = 0;
    bool conflict_check = true;
    int32_t clamp_half = 0;
    double half_thick = 0.0;
    double half_width = 0.0;
    std::vector<std::vector<LayerRow>> group_rows;  // per thickness group
    std::vector<GroupLayers> group_layers;
    int32_t group_count = 0;
    std::vector<LayerSlot> layers;  // the layers of the stack under test
    // Fast engine: the packings of the running SearchSide by layer thickness
    // and inner face, from which the layer's rows and so its packing follow.
    struct PackedLayer {
      bool done = false;
      double h = 0.0;
      double best_value = 0.0;
      std::vector<LayerRow> best;
    };
    std::map<std::pair<double, double>, PackedLayer> packed_layers;
    std::vector<const PackedLayer*> stack_packings;  // the layers of the stack under test
  };
  SideSearch sides_;
};

}  // namespace millplan
