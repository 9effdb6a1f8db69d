// Layered band-saw patterns and how much any band-saw pattern of their kind can earn.
//
// A layered pattern is what a band saw cuts in two stages: the log is first
// sawn into flat slabs across its section (layers, one saw kerf apart,
// anywhere: not held symmetric about the axis), then each layer is sawn along
// its length into boards whose extent across the layer equals the layer's
// thickness, side by side with a kerf between neighbours, anywhere along the
// layer. A board lies flat (its thickness across the layer) or upright (its
// width across the layer: the resawn cant), and lies inside the log's section
// at its own length, so short boards may reach farther out where the log is
// thicker. The log is circular, so turning a pattern a quarter turn changes
// nothing: one orientation covers both.
//
// The bound covers a wider family, the band with columns: two parallel cuts
// (anywhere) bound a band that is sawn into layers across it, and outside
// each cut the wood is sawn into columns, layers a quarter turn round. The
// rules' patterns are of this kind: the central block with the side layers
// above and below it is the band, the side layers left and right of it the
// columns (or the other way round where those reach past the block). A
// layered pattern is a band over the whole section.
//
// The search finds the most valuable layered pattern with every edge on a
// half-millimetre grid (what the rows can hold): a dynamic programme over the
// layers' positions whose every layer is itself packed by a dynamic programme
// over the boards' positions. It then searches bands with columns over the
// pairs of cuts by the bound, best first, and keeps the better pattern.
// The bound solves the same programmes with every rounding turned in the
// pattern's favour, then adds the columns beside every band (the proofs are
// at LayerProgrammes and LayerBound in the .cc). Both take the log model of
// the full check: a cone frustum from `d_ext` at the large end to the sapwood
// circle at the small end, a board of length len held to the section len from
// the large end, a full kerf between neighbours.
#pragma once

#include <utility>
#include <vector>

#include "job/diameter_job.h"
#include "launch/task_context.h"

namespace millplan::layered {

// One board of a layered pattern. Coordinates in mm from the log axis, x
// horizontal along the layers, y vertical across them.
struct LayeredBoard {
  SizeItem size;
  bool upright = false;  // width vertical, across the layer
  double left = 0.0;     // x of its left edge
  double bottom = 0.0;   // y of its lower edge
};

struct LayeredPattern {
  // Sum over the boards of stoim x (h + dh) x (w + dw) x (l + dl), price x m³.
  double value = 0.0;
  std::vector<LayeredBoard> boards;  // layer by layer from the bottom, left to right
};

// What a layered pattern is made of: the log, the sizes with the task's
// allowances, the saw kerf (mm, at least 0).
struct LayeredTask {
  DiameterJob job;
  std::vector<SizeItem> sizes;
  TaskRow task;
  double kerf = 0.0;
};

// What the search of one log proved beside its pattern.
struct LayeredSearchStats {
  double bound = 0.0;          // LayeredBound, or FinerLayeredBound (`finer`)
  int32_t pairs_searched = 0;  // pairs of cuts whose band with columns was packed in full
  // Every pair of cuts closed: each either searched or bound below the best
  // found, or the best found within a thousandth of the bound. False where the
  // search stopped at its limit of work with pairs left open.
  bool closed = false;
  // The best found lay more than half a percent below LayeredBound: `bound`
  // is the lower of it and FinerLayeredBound.
  bool finer = false;
};

// The most valuable layered pattern on the half-millimetre grid, or a more
// valuable band with columns: the pairs of cuts are searched by the bound,
// the most promising first, until the best found is within a thousandth of
// the bound or every pair left is bound below it. No boards when no size
// fits the log. With `stats`, also the bound and what was searched.
LayeredPattern SearchLayered(const LayeredTask& task, LayeredSearchStats* stats = nullptr);

// At least the value of every pattern of a band with columns (layered
// patterns among them) in the log, at any positions.
double LayeredBound(const LayeredTask& task);

// The same bound on a grid twice as fine (the log with every width across it
// doubled): its roundings half as large, its work a few times LayeredBound's.
double FinerLayeredBound(const LayeredTask& task);

// The same log with every width across it doubled (diameters, thicknesses,
// widths, their allowances, the kerf; lengths kept): its half-millimetre grid
// is the quarter-millimetre grid of `task`, and each pattern maps onto one
// worth exactly four times as much.
LayeredTask DoubledLog(LayeredTask task);

// The largest bound of one pair of cuts, every pair on the grid taken one
// by one: what LayeredBound's ranges of pairs stand for, at most LayeredBound.
double LargestCutPairBound(const LayeredTask& task);

// A range of pairs of cuts the search bounded at once: H from h0 to h1 and
// M from l0 to l1, half-millimetres (the band from -M to H, as the search
// takes them once the cuts past the columns' reach stand at the section's edge).
struct CutRangeCheck {
  int32_t h0 = 0, h1 = 0, l0 = 0, l1 = 0;
  double bound = 0.0;      // what the range was bound by
  bool search = false;     // the search's bound (its own columns); else LayeredBound's
  double most_pair = 0.0;  // the best of its pairs, each packed whole on its own
};

// For tests: every range of pairs of cuts that LayeredBound and SearchLayered
// bound, with each pair of it searched plainly. With `close_none` no range is
// closed: every range is split down to its pairs (up to the search's limit of work).
std::vector<CutRangeCheck> CheckCutRanges(const LayeredTask& task, bool close_none);

// For tests: bands with columns, each band from -low to high
// (half-millimetres, held to the section), valued one after the other by one
// search as it values them (with the band's layers for many left cuts at
// once, and what it keeps between pairs in play), beside the value of the
// boards it lays there.
struct CutPairValues {
  int32_t high = 0, low = 0;  // as held
  double searched = 0.0;
  double laid = 0.0;
};
std::vector<CutPairValues> ValueCutPairs(const LayeredTask& task,
                                         const std::vector<std::pair<int32_t, int32_t>>& pairs);

// For tests: one layer of the search, `thickness` mm across, its outer face
// u2 half-millimetres from the axis, held within [from2, to2]
// (half-millimetres along it) for every from2 across the section and a
// little past it: its value as the programme without choices finds it (the
// bands' and the columns'), and as the one that keeps its choices for the
// boards to lay does. Nothing for a thickness of no layer.
std::vector<std::pair<double, double>> SearchLayerValues(const LayeredTask& task, int32_t thickness,
                                                         int32_t u2, int32_t to2);

// At most what one layer of a band holds (the term LayeredBound adds up per
// layer): boards `thickness` mm across it, its outer face `u` mm from the axis,
// in the band from `low` to `high` mm along it (the axis at 0), each board
// inside the band's part of its own chord, so that long boards never count
// the room only short ones reach.
double BandLayerBound(const LayeredTask& task, int32_t thickness, double u, double low,
                      double high);

// Price x m³ of one board of `size` under the task's allowances.
double BoardValue(const SizeItem& size, const TaskRow& task);

}  // namespace millplan::layered
