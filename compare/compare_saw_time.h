// The comparison's saw time: per variant and diameter the best option's
// passes, saw lines and time per log on its method's saw, and its value per
// saw-hour beside its value per log; per kerf each variant's value per
// saw-hour over all diameters (one log of each).
#pragma once

#include <string>
#include <vector>

#include "compare/comparison_table.h"

namespace millplan::compare {

// Each variant's value over its saw-hours, one log of each diameter with an
// option: "Value per saw-hour (one log of each diameter): band saw 12.345, ...".
std::vector<std::string> SawTimeLines(const Comparison& comparison);

// The page's section: the saws' settings, then per kerf a table.
std::string SawTimeSection(const Comparison& comparison);

// compare.csv's saw-time columns, each after a comma, for the header and for
// the line of one diameter and kerf.
std::string SawTimeCsvHeader();
std::string SawTimeCsvFields(const DiameterComparison& diameter, const KerfSummary& summary);

}  // namespace millplan::compare
