// What the best-value mode shows while it searches: on a terminal one line
// rewritten in place, otherwise a line per diameter searched, through its
// last stage (the layered search of band saws).
#pragma once

#include <iosfwd>

#include "best/best_search.h"

namespace millplan::cli {

// The progress of one best-value search: on a terminal to `err`, otherwise a
// line per diameter to `out`, as a run's progress goes (an error stream
// keeps to the errors). Called on one thread only; both streams outlive it.
best::SearchProgress BestSearchProgress(std::ostream& out, std::ostream& err, bool interactive);

}  // namespace millplan::cli
