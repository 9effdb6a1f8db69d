// Generated lumber lists, reproducible from their seed alone: what a sawmill
// cuts in practice, a few thicknesses each in every stock width and length
// (up to 60 sizes), so that one side layer holds many sizes of one thickness.
// Shared by the differential test and the band-saw benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "launch/task_context.h"
#include "tests/support/seeded_choices.h"

namespace millplan::testing {

// The lafet sizes as a run loads them: the unflagged sizes ordered by width, thickness.
inline std::vector<SizeItem> LafetSizesOf(const std::vector<SizeItem>& sizes) {
  std::vector<SizeItem> lafet;
  for (const SizeItem& size : sizes) {
    if (!size.q) lafet.push_back(size);
  }
  std::stable_sort(lafet.begin(), lafet.end(), [](const SizeItem& a, const SizeItem& b) {
    return a.w != b.w ? a.w < b.w : a.h < b.h;
  });
  return lafet;
}

// A task context of sizes ordered as a run orders them, with one `circ` row
// per diameter given (d_ext = d_main + taper).
inline TaskContext LumberTask(const std::vector<SizeItem>& sizes, int32_t log_length, double kerf,
                              int32_t taper, const std::vector<int32_t>& diameters, bool lafet,
                              int32_t depth = 5) {
  TaskContext context;
  context.task.nn_task = 7;
  context.task.l = log_length;
  context.depth = depth;
  context.w_cutt = kerf;
  context.lafet = lafet;
  context.sizes = sizes;
  std::stable_sort(context.sizes.begin(), context.sizes.end(),
                   [](const SizeItem& a, const SizeItem& b) {
                     if (a.h != b.h) return a.h < b.h;
                     if (a.l != b.l) return a.l < b.l;
                     return a.w < b.w;
                   });
  if (lafet) context.lafet_sizes = LafetSizesOf(context.sizes);
  for (const int32_t d : diameters) {
    CircRow row;
    row.d_main = d;
    row.d_ext = d + taper;
    context.circ_rows.push_back(row);
  }
  if (!diameters.empty()) {
    context.d_start = diameters.front();
    context.d_fin = diameters.back();
  }
  return context;
}

// The list of the field report: 27 mm boards in five widths and five lengths
// (8 to 16 feet), price 1, kerf 6, a 16-foot log 51 mm wider at its large end.
inline TaskContext FieldLumberList(const std::vector<int32_t>& diameters, bool lafet) {
  std::vector<SizeItem> sizes;
  for (const int32_t l : {2438, 3048, 3658, 4267, 4877}) {
    for (const int32_t w : {102, 152, 203, 254, 305}) {
      sizes.push_back(
          SizeItem{27, w, l, 100 + static_cast<int32_t>(sizes.size()), false, 7, 0, 1.0});
    }
  }
  return LumberTask(sizes, 4877, 6, 51, diameters, lafet);
}

// A generated list: one to four thicknesses of at least 16 mm, 4 to 12
// stock widths and 3 to 6 lengths, every combination a size until 60.
class LumberListGenerator : public SeededChoices {
 public:
  using SeededChoices::SeededChoices;

  // thin: thicknesses from 16 to 32 mm only. small: one or two thicknesses,
  // 3 to 5 widths and 2 or 3 lengths, few enough sizes in a layer for the
  // straightforward search to take milliseconds below 250 mm.
  TaskContext List(const std::vector<int32_t>& diameters, bool lafet, bool thin = false,
                   bool small = false) {
    std::vector<int32_t> thicknesses =
        thin ? std::vector<int32_t>{16, 19, 22, 25, 27, 32}
             : std::vector<int32_t>{16, 19, 22, 25, 27, 32, 38, 44, 50, 63, 75};
    std::vector<int32_t> widths = {76, 89, 102, 115, 127, 152, 178, 203, 229, 254, 279, 305};
    std::vector<int32_t> lengths = {2438, 3048, 3658, 4267, 4877, 5486};
    KeepSome(thicknesses, small ? Between(1, 2) : Between(1, 4));
    KeepSome(widths, small ? Between(3, 5) : Between(4, 12));
    KeepSome(lengths, small ? Between(2, 3) : Between(3, 6));
    // One price per size, or a few shared ones that make packings of equal
    // value, whose order decides which one is kept.
    const bool few_prices = Chance(50);
    std::vector<SizeItem> sizes;
    for (const int32_t h : thicknesses) {
      for (const int32_t w : widths) {
        for (const int32_t l : lengths) {
          SizeItem size{h, w, l, 100 + static_cast<int32_t>(sizes.size()), Chance(5), 7, 0, 1.0};
          size.stoim = few_prices ? Pick<double>({1.0, 1.0, 1.25}) : Between(900, 1300) / 1000.0;
          sizes.push_back(size);
        }
      }
    }
    KeepSome(sizes, 60);
    const int32_t log_length = *std::max_element(lengths.begin(), lengths.end());
    // One choice per statement, so that a seed gives the same list with every compiler.
    const double kerf = Pick<double>({3, 4.5, 6});
    const int32_t taper = Pick<int32_t>({0, 25, 51, 80});
    const int32_t depth = Between(1, 5);
    return LumberTask(sizes, log_length, kerf, taper, diameters, lafet, depth);
  }

 private:
  // Keeps `keep` of the values (all when there are fewer), chosen at random.
  template <typename T>
  void KeepSome(std::vector<T>& values, int32_t keep) {
    std::shuffle(values.begin(), values.end(), engine());
    if (values.size() > static_cast<size_t>(keep)) values.resize(static_cast<size_t>(keep));
  }
};

}  // namespace millplan::testing
