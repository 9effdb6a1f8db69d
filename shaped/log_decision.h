// Per shaped log the turn, the shift and the option that recover most,
// against what a mill without an optimiser does: its class's best option
// (the most value on the task's log), centred, horns down. The tries: turns
// from horns down in steps over a full turn (0 to 180 degrees horns down,
// and the same turned half a turn, horns up), shifts on a square grid across
// the log, and every option of the log's class and of the classes either
// side with options. The default is among the tries and wins ties, so the
// optimised is never below it.
//
// Positioning error: a carriage that misses by a turn and a shift drawn from
// normals (seeded per log) takes both the default and the optimised choice
// to a placement off the one meant; what they recover there is what
// survives on a real carriage.
#pragma once

#include <cstdint>
#include <vector>

#include "report/task_schemes.h"
#include "shaped/log_shape.h"
#include "shaped/shaped_sawing.h"
#include "yard/recovery.h"

namespace millplan::shaped {

struct DecisionGrid {
  double turn_step_deg = 15.0;  // divides 180
  double shift_step_mm = 5.0;
  int32_t shifts_per_side = 2;  // a grid of (2 n + 1)² shifts
};

struct PositioningError {
  double turn_sd_deg = 2.0;
  double shift_sd_mm = 2.0;
};

struct SawChoice {
  int32_t d_main = 0;  // the class whose option it is
  int32_t vers = 0;
  Placement placement;
  double value = 0.0;  // recovered, price x m³
};

struct LogDecision {
  int32_t d_main = 0;  // the log's class
  SawChoice default_choice;
  SawChoice optimised;
  Placement miss;  // the carriage's error for this log
  double default_with_error = 0.0;
  double optimised_with_error = 0.0;
};

// The most `option` can recover on any log: each board comes off as its
// size, as one of the sizes it may be cut to, or not at all, so it is worth
// at most the dearest of those; the option at most their sum. The decider
// passes over a try that cannot beat the best so far by it.
double MostValueOf(const report::SchemeOption& option, const yard::SizeList& sizes);

class LogDecider {
 public:
  // `schemes` and `sizes` must outlive the decider.
  LogDecider(const report::TaskSchemes& schemes, const yard::SizeList& sizes,
             const DecisionGrid& grid = {}, const PositioningError& error = {});

  // Whether class `d_main` has options to saw.
  bool Saws(int32_t d_main) const;
  // The log, of class `d_main` (which Saws); its error drawn from `seed`.
  LogDecision Decide(const ShapedLog& log, int32_t d_main, uint64_t seed) const;
  // The best option of class `d_main` and its value on the task's log.
  const report::SchemeOption& DefaultOption(int32_t d_main) const;
  double IdealValue(int32_t d_main) const;
  const DiameterJob& JobOf(int32_t d_main) const;
  const std::vector<Placement>& placements() const { return placements_; }

 private:
  struct Candidate {
    int32_t d_main = 0;
    const report::SchemeOption* option = nullptr;
    std::vector<double> board_most;  // per board the most it can be worth
    double most = 0.0;               // their sum, MostValueOf
  };
  struct ClassOptions {
    const report::DiameterSchemes* own = nullptr;
    size_t best = 0;  // index of the default option
    double ideal = 0.0;
    std::vector<Candidate> candidates;  // own, below, above
  };

  const ClassOptions& ClassOf(int32_t d_main) const;
  Candidate CandidateOf(int32_t d_main, const report::SchemeOption& option) const;
  // The candidate's value on `placed`, or -1 once it cannot exceed `beat`.
  double ValueAbove(const Candidate& candidate, const PlacedLog& placed, double beat) const;
  double ValueAt(const ShapedLog& log, const DiameterJob& job, const report::SchemeOption& option,
                 const Placement& placement) const;

  const yard::SizeList& sizes_;
  PositioningError error_;
  bool out_of_core_ = false;           // the radial method's boards keep out of the core
  std::vector<Placement> placements_;  // the default's first
  std::vector<std::pair<int32_t, ClassOptions>> classes_;  // ascending d_main
};

}  // namespace millplan::shaped
