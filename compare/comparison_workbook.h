// The comparison as a workbook (compare.xlsx beside compare.csv): a sheet per
// saw kerf ("Kerf 3 mm"), a row per diameter with each variant's best option
// (value, yield, boards), the best of the variants (a formula, so it follows
// an edited value), the winner, the runner-up and the winner's gain, and with
// the best-value mode each variant's best-value option and its gain. A totals
// row sums every value column with formulas: per variant the single-variant
// total, and under the best of the variants the total of choosing per diameter.
#pragma once

#include <cstddef>
#include <filesystem>

#include "compare/comparison_table.h"
#include "workbook/table.h"

namespace millplan::compare {

// The table of the kerf at position `kerf_index` of comparison.summaries.
workbook::Table KerfTable(const Comparison& comparison, size_t kerf_index);

// Writes out_dir / "compare.xlsx" (the folder must exist) and returns its
// path. Failures are thrown (workbook::WorkbookError; writing it: report::OutputError).
std::filesystem::path WriteComparisonWorkbook(const Comparison& comparison,
                                              const std::filesystem::path& out_dir);

}  // namespace millplan::compare
