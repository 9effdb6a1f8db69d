// The pricing search of the plan's pattern generation on a task: the rules'
// search of one method (the band saw's or the radial one), or the best-value
// mode's searches (the rules', the wider one and for band saws the layered
// search, each option chosen by value), run in memory on the task's stored
// settings with each size's price changed to the board values asked for.
// Sizes whose board would be worth nothing or less are left out of the
// search, which assumes every board adds value; the patterns found
// are valued again at the real prices and pass the full check before they
// are offered (one that fails is dropped and counted).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "launch/program_variant.h"
#include "plan/pattern_generation.h"
#include "plan/task_options.h"

namespace millplan::plan {

class TaskPatterns {
 public:
  // The task as a run of `method` with its stored settings prepares it; a
  // refusal is thrown in the command line's words (std::runtime_error).
  TaskPatterns(const std::string& db_path, int32_t nn_task, Method method,
               std::optional<SawTiming> timing, int32_t threads, bool best_mode = false);
  ~TaskPatterns();
  TaskPatterns(const TaskPatterns&) = delete;
  TaskPatterns& operator=(const TaskPatterns&) = delete;

  std::map<int32_t, std::vector<FoundPattern>> Search(const BoardValues& values,
                                                      const std::vector<int32_t>& d_mains);
  // The search as the generation calls it; `this` must outlive it.
  PatternSearch AsSearch();

  Method method() const { return method_; }
  // Patterns the full check refused, over every search so far (expected 0).
  int32_t refused() const { return refused_; }
  // The jobs of the diameters searched, for their drawings.
  report::TaskSchemes SchemesOf(
      const std::map<int32_t, std::vector<report::SchemeOption>>& generated) const;
  report::CheckRules Rules() const;
  // The task's sizes at their real prices.
  const std::vector<SizeItem>& sizes() const;

 private:
  struct State;
  // One search of `jobs` at the values into `found`; with `wanted_only`, of
  // the sizes with a positive dual alone.
  void SearchAt(const BoardValues& values, bool wanted_only, const std::vector<DiameterJob>& jobs,
                std::map<int32_t, std::vector<FoundPattern>>& found);
  std::unique_ptr<State> state_;
  Method method_;
  bool best_mode_ = false;
  int32_t refused_ = 0;
};

}  // namespace millplan::plan
