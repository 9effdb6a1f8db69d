#include "cli/best_progress.h"

#include <chrono>
#include <iomanip>
#include <ostream>

namespace millplan::cli {

best::SearchProgress BestSearchProgress(std::ostream& out, std::ostream& err, bool interactive) {
  const auto start = std::chrono::steady_clock::now();
  return [&out, &err, interactive, start](int32_t done, int32_t total, int32_t d_main) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (interactive) {
      err << "\rsearching: " << done << " of " << total << std::flush;
      if (done == total) err << "\n";
      return;
    }
    // A line per unit: a script's log shows the search moving and where it is.
    out << "searching: diameter " << d_main << " done (" << done << " of " << total << ", "
        << std::fixed << std::setprecision(1) << seconds << " s)\n"
        << std::flush;
  };
}

}  // namespace millplan::cli
