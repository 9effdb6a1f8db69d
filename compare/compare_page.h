// The comparison's outputs in a folder: compare.html (summary, three line
// charts, a table per kerf; inline CSS and SVG, so it opens without a
// network), compare.csv with the table's numbers, and the drawing and 3-D view
// of every column's best option at every diameter, made by the report's
// drawing code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compare/comparison_table.h"

namespace millplan::compare {

struct ComparisonFiles {
  std::filesystem::path page;
  std::filesystem::path table;
  std::vector<std::filesystem::path> drawings;  // each end view, then its 3-D view
};

std::string CompareHtml(const Comparison& comparison);

// One line per diameter and kerf: per variant the best option's value, yield
// (%) and board count, then the winner, the runner-up, the winner's gain and
// whether the two tie (1) or not (0).
std::string CompareCsv(const Comparison& comparison);

// Creates out_dir when missing and writes the files, replacing earlier ones
// of the same names. Failures to write are thrown (std::runtime_error).
ComparisonFiles WriteComparison(const Comparison& comparison, const std::filesystem::path& out_dir);

}  // namespace millplan::compare
