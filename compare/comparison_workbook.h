// The comparison as a workbook (compare.xlsx beside compare.csv), per saw kerf
// a row per diameter on each of its sheets, so that each prints one page wide
// at a readable size:
// - "Kerf 3 mm": each variant's best option (value, yield, boards), the best
//   of the variants (a formula, so it follows an edited value), the winner,
//   the runner-up and the winner's gain;
// - "Kerf 3 mm, best-value" (the best-value mode): each variant's option of
//   the rules, its best-value option and the gain (a formula of the two);
// - "Kerf 3 mm, saw time": each variant's best option on the saw of its method.
// A totals row sums every value column with formulas: per variant the
// single-variant total, and under the best of the variants the total of
// choosing per diameter.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "compare/comparison_table.h"
#include "workbook/table.h"

namespace millplan::compare {

// The tables of the kerf at position `kerf_index` of comparison.summaries.
workbook::Table KerfTable(const Comparison& comparison, size_t kerf_index);
workbook::Table BestModeTable(const Comparison& comparison, size_t kerf_index);
workbook::Table SawTimeTable(const Comparison& comparison, size_t kerf_index);

// Every sheet in order: per kerf its values, best-value mode (when shown) and saw time.
std::vector<workbook::Table> ComparisonTables(const Comparison& comparison);

// Writes out_dir / "compare.xlsx" (the folder must exist) and returns its
// path. Failures are thrown (workbook::WorkbookError; writing it: report::OutputError).
std::filesystem::path WriteComparisonWorkbook(const Comparison& comparison,
                                              const std::filesystem::path& out_dir);

}  // namespace millplan::compare
