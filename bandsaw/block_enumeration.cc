// The central block: every combination of board counts of one group, checked
// against the log, valued, and offered to the kept list; the kept variants of
// each width combination then move to the pool.
#include <cstdint>
#include <limits>
#include <utility>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

// Outcome of one pass of the lafet placement on one face of the block.
enum class EdgeStep { kPlaced, kClosed, kStuck };

}  // namespace

double BandOptimizer::ListExtent(const std::vector<CountRow>& rows) const {
  double extent = 0;
  for (const CountRow& row : rows) {
    const int32_t n = row.cc_n;
    if (n <= 0) continue;
    const bool after_boards = extent > 0;
    extent += n * row.cc_value + (n - 1) * kerf_;
    if (after_boards) extent += kerf_;
  }
  return extent;
}

void BandOptimizer::EnumWidths(int32_t row) {
  if (row >= 0) {
    CountRow& count = blocks_.width_rows[row];
    for (count.cc_n = 0; count.cc_n <= count.cc_max; ++count.cc_n) EnumWidths(row - 1);
    return;
  }
  EnumWidthLeaf(false);
}

void BandOptimizer::EnumLafetWidths(int32_t row) {
  if (row >= 0) {
    CountRow& count = blocks_.width_rows[row];
    for (count.cc_n = 0; count.cc_n <= count.cc_max; ++count.cc_n) EnumLafetWidths(row - 1);
    return;
  }
  EnumWidthLeaf(true);
}

void BandOptimizer::EnumWidthLeaf(bool lafet_block) {
  const double x = ListExtent(blocks_.width_rows);
  if (x == 0 || x >= job_->d_ext) return;

  blocks_.kept_found = blocks_.kept_full = blocks_.kept_next = 0;
  blocks_.kept_worst = 0;
  for (BlockVariant& entry : blocks_.kept) entry.value = 0;

  const int32_t last_thickness = static_cast<int32_t>(blocks_.thick_rows.size()) - 1;
  if (engine_ == BandEngine::kFast) {
    PrepareBlockBound(x);
    FastEnumThicknesses(last_thickness, x, 0.0);
  } else if (lafet_block) {
    EnumLafetThicknesses(last_thickness, x);
  } else {
    EnumThicknesses(last_thickness, x);
  }

  if (blocks_.kept_found != 1) return;
  for (BlockVariant& entry : blocks_.kept) {
    if (entry.value == 0 || static_cast<int32_t>(blocks_.pool.size()) >= sizes_.budget) break;
    blocks_.pool.push_back(std::move(entry));
  }
}

void BandOptimizer::EnumThicknesses(int32_t row, double x) {
  if (row >= 0) {
    CountRow& count = blocks_.thick_rows[row];
    for (count.cc_n = 0; count.cc_n <= count.cc_max; ++count.cc_n) EnumThicknesses(row - 1, x);
    return;
  }
  PlainBlockLeaf(x);
}

void BandOptimizer::PlainBlockLeaf(double x) {
  const double y = ListExtent(blocks_.thick_rows);
  // The y by x rectangle, centred on the axis, must lie inside the small-end circle.
  const int32_t sapwood = job_->sapwood_diameter;
  if (y == 0 || y >= job_->d_ext || y * y + x * x > static_cast<double>(sapwood) * sapwood) return;

  const TaskRow& task = input_->task;
  double value = 0;
  for (const CountRow& width : blocks_.width_rows) {
    for (const CountRow& thickness : blocks_.thick_rows) {
      // A group pairs only widths and thicknesses that have a size together.
      const SizeRow& size =
          SizeAt(thickness.cc_index, LongestLengthIndex(thickness.cc_index, width.cc_index),
                 width.cc_index);
      const int64_t area = int64_t{thickness.cc_value + task.dh} * (width.cc_value + task.dw) *
                           width.cc_n * thickness.cc_n;
      value += (size.sc_l + task.dl) * area * size.sc_stoim;
    }
  }
  OfferVariant(value, y, x);
}

void BandOptimizer::EnumLafetThicknesses(int32_t row, double x) {
  if (row >= 0) {
    CountRow& count = blocks_.thick_rows[row];
    for (count.cc_n = 0; count.cc_n <= count.cc_max; ++count.cc_n) {
      EnumLafetThicknesses(row - 1, x);
    }
    return;
  }
  LafetBlockLeaf(x);
}

void BandOptimizer::LafetBlockLeaf(double x) {
  const double y = ListExtent(blocks_.thick_rows);
  if (y == 0 || y >= job_->d_ext) return;
  const int32_t corner_length = UsableLength(x / 2, -y / 2);
  if (corner_length < sizes_.l_values[0]) return;

  for (PlaceRow& place : blocks_.placed_rows) place = PlaceRow{};
  int32_t boards = 0;
  for (size_t i = 0; i < blocks_.thick_rows.size(); ++i) {
    blocks_.thick_work[i].cc_n = blocks_.thick_rows[i].cc_n;
    boards += blocks_.thick_rows[i].cc_n;
  }
  const int32_t w_index = blocks_.width_rows[0].cc_index;
  if (corner_length < job_->l && !PlaceTaperedBoards(x, y, boards, w_index)) return;
  if (!FillPlacedBoards(w_index)) return;

  const TaskRow& task = input_->task;
  const CountRow& width = blocks_.width_rows[0];
  double value = 0;
  for (const PlaceRow& place : blocks_.placed_rows) {
    if (place.h == 0) continue;
    const SizeRow& size = SizeAt(place.h_index, place.l_index, w_index);
    const int64_t area = int64_t{place.h + task.dh} * (width.cc_value + task.dw) * width.cc_n;
    value += (size.sc_l + task.dl) * area * size.sc_stoim;
  }
  OfferVariant(value, y, x);
}

bool BandOptimizer::PlaceTaperedBoards(double x, double y, int32_t boards, int32_t w_index) {
  // One pass on one face: the first thickness still to place whose longest
  // size does not reach the face's usable length gets the longest size that
  // does; a thickness whose longest size reaches it closes the face.
  auto step = [&](double edge, PlaceRow& place) {
    const int32_t usable_length = UsableLength(x / 2, edge);
    for (CountRow& row : blocks_.thick_work) {
      if (row.cc_n == 0) continue;
      if (usable_length >= row.cc_len_max) return EdgeStep::kClosed;
      for (int32_t i = sizes_.l_count - 1; i >= 0; --i) {
        const double length = SizeAt(row.cc_index, i, w_index).sc_l;
        if (length > 0 && length <= usable_length) {
          place = PlaceRow{row.cc_value, i, row.cc_index};
          --row.cc_n;
          return EdgeStep::kPlaced;
        }
      }
    }
    return EdgeStep::kStuck;
  };

  double bottom = -y / 2;
  double top = y / 2;
  int32_t next_bottom = 0;
  int32_t next_top = boards - 1;
  bool bottom_open = true;
  bool top_open = true;
  for (;;) {
    bool placed = false;
    if (bottom_open) {
      PlaceRow place;
      const EdgeStep result = step(bottom, place);
      if (result == EdgeStep::kClosed) bottom_open = false;
      if (result == EdgeStep::kPlaced) {
        blocks_.placed_rows[next_bottom++] = place;
        bottom += place.h + kerf_;
        placed = true;
      }
    }
    if (top_open) {
      PlaceRow place;
      const EdgeStep result = step(top, place);
      if (result == EdgeStep::kClosed) top_open = false;
      if (result == EdgeStep::kPlaced) {
        blocks_.placed_rows[next_top--] = place;
        top -= place.h + kerf_;
        placed = true;
      }
    }
    if (!placed) break;
  }
  // A face still open when nothing more can be placed: the taper cannot be
  // sawn with these boards (also when every board went to the faces).
  return !bottom_open && !top_open;
}

bool BandOptimizer::FillPlacedBoards(int32_t w_index) {
  for (CountRow& row : blocks_.thick_work) {
    for (; row.cc_n > 0; --row.cc_n) {
      const int32_t l_index = LongestLengthIndex(row.cc_index, w_index);
      // A thickness without a size of the block's width cannot be cut here:
      // the block is dropped rather than written with a board of no size.
      if (l_index < 0) return false;
      for (PlaceRow& place : blocks_.placed_rows) {
        if (place.h == 0) {
          place = PlaceRow{row.cc_value, l_index, row.cc_index};
          break;
        }
      }
    }
  }
  return true;
}

void BandOptimizer::OfferVariant(double value, double thick_extent, double width_extent) {
  if (!(value > 0)) return;
  // A tie with the worst replaces it.
  if (blocks_.kept_full == 1 && value < blocks_.kept_worst) return;
  BlockVariant& entry = blocks_.kept[blocks_.kept_next];
  entry.width_list = blocks_.width_rows;
  entry.thick_list = blocks_.thick_rows;
  entry.placed_list = Lafet() ? blocks_.placed_rows : std::vector<PlaceRow>{};
  entry.value = value;
  entry.thick_extent = thick_extent;
  entry.width_extent = width_extent;
  blocks_.kept_found = 1;
  if (blocks_.kept_full == 0) {
    ++blocks_.kept_next;
    if (blocks_.kept_next == blocks_.depth) blocks_.kept_full = 1;
  }
  if (blocks_.kept_full == 1) {
    // The last entry holding the smallest value is the next to go.
    // Above every value, however large the prices: a finite bound such as 2^63
    // lets a value above it leave kept_next one past the end of `kept`.
    blocks_.kept_worst = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < blocks_.depth; ++i) {
      if (blocks_.kept[i].value <= blocks_.kept_worst) {
        blocks_.kept_worst = blocks_.kept[i].value;
        blocks_.kept_next = i;
      }
    }
  }
}

}  // namespace millplan
