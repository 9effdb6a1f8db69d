#include "shaped/log_decision.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "report/option_measures.h"
#include "shaped/draws.h"

namespace millplan::shaped {
namespace {

std::vector<Placement> GridOf(const DecisionGrid& grid) {
  std::vector<Placement> placements;
  const int turns = std::max(1, static_cast<int>(std::lround(360.0 / grid.turn_step_deg)));
  for (int t = 0; t < turns; ++t) {
    for (int i = -grid.shifts_per_side; i <= grid.shifts_per_side; ++i) {
      for (int j = -grid.shifts_per_side; j <= grid.shifts_per_side; ++j) {
        placements.push_back(
            {t * grid.turn_step_deg, i * grid.shift_step_mm, j * grid.shift_step_mm});
      }
    }
  }
  // The default (horns down, centred) first, so that it wins every tie.
  std::stable_partition(placements.begin(), placements.end(),
                        [](const Placement& p) { return p == Placement{}; });
  return placements;
}

// The most one board can be worth: its size, or the dearest of its cuts.
double MostValueOfBoard(const report::PlacedBoard& board, const yard::SizeList& sizes) {
  double most = sizes.ValueOf(board.size);
  for (const SizeItem& cut : sizes.CutsOf(board.size)) most = std::max(most, sizes.ValueOf(cut));
  return most;
}

// Slack of the pass-over, price x m³: the remaining bound is kept by
// subtraction, which may round it below the boards' true sum by a few ulps.
constexpr double kBoundSlack = 1e-12;

}  // namespace

double MostValueOf(const report::SchemeOption& option, const yard::SizeList& sizes) {
  double most = 0.0;
  for (const report::PlacedBoard& board : option.boards) most += MostValueOfBoard(board, sizes);
  return most;
}

LogDecider::Candidate LogDecider::CandidateOf(int32_t d_main,
                                              const report::SchemeOption& option) const {
  Candidate candidate{d_main, &option, {}, 0.0};
  for (const report::PlacedBoard& board : option.boards) {
    candidate.board_most.push_back(MostValueOfBoard(board, sizes_));
    candidate.most += candidate.board_most.back();
  }
  return candidate;
}

double LogDecider::ValueAbove(const Candidate& candidate, const PlacedLog& placed,
                              double beat) const {
  // The same sum in the same order as SawOnLog's value, so that a try not
  // passed over has the value SawOnShapedLog gives.
  double value = 0.0;
  double rest = candidate.most;
  const std::vector<report::PlacedBoard>& boards = candidate.option->boards;
  for (size_t i = 0; i < boards.size(); ++i) {
    if (value + rest <= beat - kBoundSlack) return -1.0;
    rest -= candidate.board_most[i];
    const yard::RecoveredBoard sawn = yard::SawBoard(boards[i], placed, sizes_);
    if (sawn.size) value += sizes_.ValueOf(*sawn.size);
  }
  return value;
}

LogDecider::LogDecider(const report::TaskSchemes& schemes, const yard::SizeList& sizes,
                       const DecisionGrid& grid, const PositioningError& error)
    : sizes_(sizes),
      error_(error),
      out_of_core_(schemes.method == Method::kRadial),
      placements_(GridOf(grid)) {
  std::vector<const report::DiameterSchemes*> sawn;
  for (const report::DiameterSchemes& diameter : schemes.diameters) {
    if (!diameter.options.empty()) sawn.push_back(&diameter);
  }
  for (size_t c = 0; c < sawn.size(); ++c) {
    ClassOptions options;
    options.own = sawn[c];
    for (size_t v = 0; v < sawn[c]->options.size(); ++v) {
      const double ideal =
          report::MeasureOption(sawn[c]->options[v], sawn[c]->job, schemes.task).value;
      if (v == 0 || ideal > options.ideal) {
        options.ideal = ideal;
        options.best = v;
      }
    }
    for (const size_t n : {c, c - 1, c + 1}) {
      if (n >= sawn.size()) continue;  // c - 1 wraps past the first
      for (const report::SchemeOption& option : sawn[n]->options) {
        options.candidates.push_back(CandidateOf(sawn[n]->job.d_main, option));
      }
    }
    classes_.emplace_back(sawn[c]->job.d_main, std::move(options));
  }
}

bool LogDecider::Saws(int32_t d_main) const {
  return std::any_of(classes_.begin(), classes_.end(),
                     [d_main](const auto& entry) { return entry.first == d_main; });
}

const LogDecider::ClassOptions& LogDecider::ClassOf(int32_t d_main) const {
  for (const auto& [d, options] : classes_) {
    if (d == d_main) return options;
  }
  throw std::invalid_argument("class " + std::to_string(d_main) + " has no options to saw");
}

const report::SchemeOption& LogDecider::DefaultOption(int32_t d_main) const {
  const ClassOptions& options = ClassOf(d_main);
  return options.own->options[options.best];
}

double LogDecider::IdealValue(int32_t d_main) const { return ClassOf(d_main).ideal; }

const DiameterJob& LogDecider::JobOf(int32_t d_main) const { return ClassOf(d_main).own->job; }

double LogDecider::ValueAt(const ShapedLog& log, const DiameterJob& job,
                           const report::SchemeOption& option, const Placement& placement) const {
  return SawOnShapedLog(option, PlacedLog(log, job, placement, out_of_core_), sizes_).value;
}

LogDecision LogDecider::Decide(const ShapedLog& log, int32_t d_main, uint64_t seed) const {
  const ClassOptions& options = ClassOf(d_main);
  const DiameterJob& job = options.own->job;
  const report::SchemeOption& fallback = options.own->options[options.best];
  LogDecision decision;
  decision.d_main = d_main;
  decision.default_choice = {d_main, fallback.vers, Placement{},
                             ValueAt(log, job, fallback, Placement{})};
  decision.optimised = decision.default_choice;
  const report::SchemeOption* chosen = &fallback;
  for (const Placement& placement : placements_) {
    const PlacedLog placed(log, job, placement, out_of_core_);
    for (const Candidate& candidate : options.candidates) {
      if (candidate.most <= decision.optimised.value) continue;
      const double value = ValueAbove(candidate, placed, decision.optimised.value);
      if (value > decision.optimised.value) {
        decision.optimised = {candidate.d_main, candidate.option->vers, placement, value};
        chosen = candidate.option;
      }
    }
  }
  Draws draws(seed);
  decision.miss = {draws.Normal(0.0, error_.turn_sd_deg), draws.Normal(0.0, error_.shift_sd_mm),
                   draws.Normal(0.0, error_.shift_sd_mm)};
  const auto missed = [&decision](const Placement& meant) {
    return Placement{meant.turn_deg + decision.miss.turn_deg,
                     meant.shift_x_mm + decision.miss.shift_x_mm,
                     meant.shift_y_mm + decision.miss.shift_y_mm};
  };
  decision.default_with_error = ValueAt(log, job, fallback, missed(Placement{}));
  decision.optimised_with_error = ValueAt(log, job, *chosen, missed(decision.optimised.placement));
  return decision;
}

}  // namespace millplan::shaped
