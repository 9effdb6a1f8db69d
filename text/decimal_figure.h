// A figure as a reader reads it: rounded to a number of decimals the way a
// spreadsheet shows a cell, so that one figure reads the same in the terminal,
// on a page and in a workbook. The double is first read as its 15 significant
// decimal digits (the digits a double holds for certain; a spreadsheet shows
// no more), then rounded half away from zero. printf's own rounding works on
// the binary value: 1369.4835, held as 1369.48349999999993…, would print as
// 1369.483 where a spreadsheet shows 1369.484, and two sums of the same
// boards in another order, a last bit apart, could print one apart.
#pragma once

#include <string>

namespace millplan::text {

// `figure` with exactly `decimals` decimals (0 to 17): "1369.484", "0.50";
// never "-0.000" for a figure that rounds to zero; "inf", "-inf" and "nan"
// as printf writes them.
std::string FixedDecimals(double figure, int decimals);

}  // namespace millplan::text
