// What the best-value mode shows while it searches: on a terminal one line
// rewritten in place, otherwise a line per diameter searched, through its
// last stage (the layered search of band saws).
#pragma once

#include <iosfwd>

#include "best/best_search.h"

namespace millplan::cli {

// The progress of one best-value search, written to `err`.
// Called on one thread only; `err` outlives it.
best::SearchProgress BestSearchProgress(std::ostream& err, bool interactive);

}  // namespace millplan::cli
