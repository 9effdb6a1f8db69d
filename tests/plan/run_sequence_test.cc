// The run sequence of a plan: set-ups counted by hand, and against every
// order in which the plan's logs could be sawn.
#include "plan/run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "plan/plan_solver.h"
#include "tests/plan/brute_force_plan.h"

namespace millplan::plan {
namespace {

using testing::Option;
using testing::Ordered;
using testing::RandomProblem;

// Two shifts of an hour, a set-up of 600 s. Class 200 saws 5 logs of 1000 s
// on option 0 and class 300 one log of 1000 s: shift 1 sets up (0-600) and
// saws three logs (to 3600); shift 2 saws the other two without a set-up
// (0-2000), sets up for 300 (2000-2600) and saws its log (to 3600). Two
// set-ups, one per pattern.
TEST(RunSequenceTest, ALotRunsOnIntoTheNextShiftWithoutASecondSetUp) {
  PlanProblem problem;
  problem.diameters.push_back(
      {200, 5, {Option(0, 1.0, {{1, 1}}, 1000.0), Option(1, 1.0, {{1, 1}}, 10.0)}});
  problem.diameters.push_back({300, 1, {Option(0, 1.0, {{1, 1}}, 1000.0)}});
  problem.saw_hours = 2.0;
  problem.shift_count = 2;
  problem.setup_seconds = 600.0;
  const RunSequence sequence = SequenceRun(problem, {{5, 0}, {1}});
  ASSERT_EQ(sequence.steps.size(), 3u);
  const std::vector<std::tuple<int32_t, int32_t, int32_t, bool, double, double>> expected = {
      {1, 200, 3, true, 0.0, 3600.0},
      {2, 200, 2, false, 0.0, 2000.0},
      {2, 300, 1, true, 2000.0, 3600.0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const RunStep& step = sequence.steps[i];
    EXPECT_EQ(std::make_tuple(step.shift, step.d_main, step.logs, step.set_up, step.start_seconds,
                              step.end_seconds),
              expected[i])
        << i;
  }
  EXPECT_EQ(sequence.setups, 2);
  EXPECT_EQ(sequence.logs_beyond, 0);
  // Three patterns in one shift of 3 h: three set-ups, the lots in class
  // order, then vers.
  problem.saw_hours = 3.0;
  problem.shift_count = 1;
  const RunSequence one = SequenceRun(problem, {{2, 3}, {1}});
  ASSERT_EQ(one.steps.size(), 3u);
  EXPECT_EQ(one.setups, 3);
  EXPECT_EQ(one.steps[1].vers, 1);
  EXPECT_EQ(one.steps[1].start_seconds, 2600.0);
  EXPECT_EQ(one.steps[1].end_seconds, 3230.0);
  EXPECT_EQ(one.steps[2].end_seconds, 4830.0);
  // One shift of an hour holds the set-up and three logs of 200: the other
  // two and the log of 300 are named, not dropped.
  problem.saw_hours = 1.0;
  EXPECT_EQ(SequenceRun(problem, {{5, 0}, {1}}).logs_beyond, 3);
}

// The fewest set-ups of any order of the plan's logs that fits the shifts:
// each order sawn as early as it can (a set-up where the pattern changes,
// with the log after it), -1 when none fits.
int64_t FewestSetUpsOfEveryOrder(const PlanProblem& problem, const PlanLogs& logs) {
  std::vector<std::pair<size_t, size_t>> sawn;  // (diameter, option) per log
  for (size_t d = 0; d < logs.size(); ++d) {
    for (size_t v = 0; v < logs[d].size(); ++v) sawn.insert(sawn.end(), logs[d][v], {d, v});
  }
  const double shift = 3600.0 * *problem.saw_hours / problem.shift_count;
  int64_t fewest = -1;
  do {
    int32_t shifts = 1;
    double now = 0.0;
    int64_t setups = 0;
    bool fits = true;
    for (size_t i = 0; i < sawn.size() && fits; ++i) {
      const bool change = i == 0 || sawn[i] != sawn[i - 1];
      const double item = problem.diameters[sawn[i].first].options[sawn[i].second].seconds +
                          (change ? problem.setup_seconds : 0.0);
      if (now + item > shift + 1e-6) {
        ++shifts;
        now = 0.0;
        fits = shifts <= problem.shift_count && item <= shift + 1e-6;
      }
      now += item;
      setups += change ? 1 : 0;
    }
    if (fits && (fewest < 0 || setups < fewest)) fewest = setups;
  } while (std::next_permutation(sawn.begin(), sawn.end()));
  return fewest;
}

TEST(RunSequenceTest, APlanSequencesWithinItsShiftsWithTheFewestSetUpsOfEveryOrder) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    PlanProblem problem = RandomProblem(seed);
    problem.setup_seconds = 30.0 * (seed % 5);
    problem.shift_count = 1 + static_cast<int32_t>(seed % 3);
    problem.saw_hours = (1 + seed % 4) * 1200.0 * problem.shift_count / 3600.0;
    const PlanLogs logs = SolvePlan(problem, {}).logs;
    int64_t total = 0;
    std::set<std::pair<size_t, size_t>> lots;
    for (size_t d = 0; d < logs.size(); ++d) {
      for (size_t v = 0; v < logs[d].size(); ++v) {
        total += logs[d][v];
        if (logs[d][v] > 0) lots.insert({d, v});
      }
    }
    if (total > 7) continue;
    const std::string name = "seed " + std::to_string(seed);
    const RunSequence sequence = SequenceRun(problem, logs);
    // The room the plan keeps makes it fit; the set-ups are one per lot,
    // which no order beats.
    EXPECT_EQ(sequence.logs_beyond, 0) << name;
    EXPECT_EQ(sequence.setups,
              problem.setup_seconds > 0.0 ? static_cast<int64_t>(lots.size()) : sequence.setups)
        << name;
    if (problem.setup_seconds > 0.0) {
      EXPECT_EQ(sequence.setups, FewestSetUpsOfEveryOrder(problem, logs)) << name;
    }
    // Every step within its shift, one after another, and every log sawn once.
    PlanLogs placed(logs.size());
    for (size_t d = 0; d < logs.size(); ++d) placed[d].assign(logs[d].size(), 0);
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      const RunStep& step = sequence.steps[i];
      size_t d = 0;
      while (problem.diameters[d].d_main != step.d_main) ++d;
      size_t v = 0;
      while (problem.diameters[d].options[v].vers != step.vers) ++v;
      placed[d][v] += step.logs;
      EXPECT_NEAR(step.end_seconds - step.start_seconds,
                  step.logs * problem.diameters[d].options[v].seconds +
                      (step.set_up ? problem.setup_seconds : 0.0),
                  1e-6)
          << name;
      EXPECT_LE(step.end_seconds, sequence.shift_seconds + 1e-6) << name;
      if (i > 0 && sequence.steps[i - 1].shift == step.shift) {
        EXPECT_EQ(step.start_seconds, sequence.steps[i - 1].end_seconds) << name;
      }
    }
    EXPECT_EQ(placed, logs) << name;
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace millplan::plan
