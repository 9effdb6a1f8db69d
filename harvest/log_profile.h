// A log's own profile from its stem's: the stem's diameters over the log's
// span (from its start along the stem to its start plus its length), with
// the ends interpolated, in the log's own positions from its butt. A stem's
// profile over bark is taken under bark by the log's own ub/ob ratio: at its
// butt, middle and top wherever the log gives ub (against its ob there, else
// the profile's), straight between those places and the same beyond them.
#pragma once

#include <optional>
#include <vector>

#include "harvest/yard_log.h"

namespace millplan::harvest {

// The profile's diameter at `z_mm`, straight between its points; nothing
// outside it.
std::optional<double> DiameterAt(const std::vector<ProfilePoint>& profile, double z_mm);

// Gives `log` its part of `stem` (positions from the felling cut) from
// `start_mm`, or says in its `lacks` why it has none: no profile, one that
// does not cover it, none under bark.
void TakeLogProfile(YardLog& log, const std::vector<ProfilePoint>& stem, bool over_bark,
                    double start_mm);

}  // namespace millplan::harvest
