#include "plan/task_patterns.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "best/best_search.h"
#include "best/best_selection.h"
#include "engine/run_preparation.h"
#include "launch/task_loader.h"
#include "report/geometry_check.h"

namespace millplan::plan {
namespace {

constexpr double kCubicMmPerM3 = 1e9;

// A board's m³ with the task's allowances, as the search and the report value it.
double ValuedVolume(const SizeItem& size, const TaskRow& task) {
  return static_cast<double>(size.h + task.dh) * (size.w + task.dw) * (size.l + task.dl) /
         kCubicMmPerM3;
}

double BoardValueOf(const SizeItem& size, const TaskRow& task, const BoardValues& values) {
  const auto dual = values.dual_per_board.find(size.nn);
  return values.price_weight * size.stoim * ValuedVolume(size, task) +
         (dual == values.dual_per_board.end() ? 0.0 : dual->second);
}

// The sizes at the board values, those worth nothing or less left out; with
// `wanted_only`, also those without a positive dual (no order line asks for more).
std::vector<SizeItem> RepricedSizes(const std::vector<SizeItem>& sizes, const TaskRow& task,
                                    const BoardValues& values, bool wanted_only) {
  std::vector<SizeItem> repriced;
  for (SizeItem size : sizes) {
    const double value = BoardValueOf(size, task, values);
    if (!(value > 0.0)) continue;
    if (wanted_only) {
      const auto dual = values.dual_per_board.find(size.nn);
      if (dual == values.dual_per_board.end() || !(dual->second > 0.0)) continue;
    }
    // The price per m³ that makes one board worth `value` (a size of no volume is no board).
    const double volume = ValuedVolume(size, task);
    if (!(volume > 0.0)) continue;
    size.stoim = value / volume;
    repriced.push_back(size);
  }
  return repriced;
}

// The radial search's thicknesses as the database groups them: per thickness
// its widest and narrowest width, by widest width x thickness.
std::vector<SizeGroup> GroupsOf(const std::vector<SizeItem>& sizes) {
  std::map<int32_t, SizeGroup> by_thickness;
  for (const SizeItem& size : sizes) {
    const auto [group, first] = by_thickness.emplace(size.h, SizeGroup{size.h, size.w, size.w});
    group->second.w = std::max(group->second.w, size.w);
    group->second.w1 = std::min(group->second.w1, size.w);
  }
  std::vector<SizeGroup> groups;
  for (const auto& [h, group] : by_thickness) groups.push_back(group);
  std::stable_sort(groups.begin(), groups.end(), [](const SizeGroup& a, const SizeGroup& b) {
    return static_cast<int64_t>(a.w) * a.h < static_cast<int64_t>(b.w) * b.h;
  });
  return groups;
}

}  // namespace

struct TaskPatterns::State {
  TaskContext context;
  std::vector<DiameterJob> jobs;
  std::optional<SawTiming> timing;
  int32_t threads = 1;
  std::vector<SizeItem> sizes;        // as stored: the real prices
  std::vector<SizeItem> lafet_sizes;  // likewise
  std::vector<SizeGroup> size_groups;
};

TaskPatterns::TaskPatterns(const std::string& db_path, int32_t nn_task, Method method,
                           std::optional<SawTiming> timing, int32_t threads, bool best_mode)
    : method_(method), best_mode_(best_mode) {
  const ProgramVariant& program = method == Method::kBand ? BandVariant() : RadialVariant();
  TaskContext context = LoadStoredTask(program, db_path, nn_task, threads);
  // A diameter the task does not describe is simply not searched.
  const PreparedRun prepared = PrepareRun(program, context, MissingDiameters::kInTheRun);
  if (prepared.refusal) throw std::runtime_error(RefusalText(*prepared.refusal));
  state_ = std::make_unique<State>();
  state_->jobs = prepared.jobs();
  state_->timing = std::move(timing);
  state_->threads = std::max(threads, 1);
  state_->sizes = context.sizes;
  state_->lafet_sizes = context.lafet_sizes;
  state_->size_groups = context.size_groups;
  state_->context = std::move(context);
}

TaskPatterns::~TaskPatterns() = default;

const std::vector<SizeItem>& TaskPatterns::sizes() const { return state_->sizes; }

report::CheckRules TaskPatterns::Rules() const {
  report::CheckRules rules = best::RunRules(method_, state_->context);
  rules.sizes = state_->sizes;
  return rules;
}

void TaskPatterns::SearchAt(const BoardValues& values, bool wanted_only,
                            const std::vector<DiameterJob>& jobs,
                            std::map<int32_t, std::vector<FoundPattern>>& found) {
  TaskContext& context = state_->context;
  context.sizes = RepricedSizes(state_->sizes, context.task, values, wanted_only);
  context.lafet_sizes = RepricedSizes(state_->lafet_sizes, context.task, values, wanted_only);
  // The radial search's thicknesses and their widths, of the sizes left.
  if (context.sizes.size() != state_->sizes.size()) context.size_groups = GroupsOf(context.sizes);
  report::TaskSchemes schemes;
  if (best_mode_ && !context.sizes.empty()) {
    const best::BestModeRun run = best::RunBestMode(context, method_, jobs, state_->threads);
    schemes = best::BestSchemes(method_, context.task, run.diameters);
  } else if (!context.sizes.empty()) {
    schemes =
        report::GroupTaskSchemes(method_, context, context.sizes,
                                 best::RunSearchPass(context, method_, jobs, state_->threads).rows);
  }
  context.sizes = state_->sizes;
  context.lafet_sizes = state_->lafet_sizes;
  context.size_groups = state_->size_groups;
  // The boards with their real sizes and prices.
  std::map<int32_t, SizeItem> real;
  for (const SizeItem& size : state_->sizes) real[size.nn] = size;
  for (report::DiameterSchemes& diameter : schemes.diameters) {
    for (report::SchemeOption& scheme : diameter.options) {
      for (report::PlacedBoard& board : scheme.boards) board.size = real.at(board.row.nn_mov);
    }
  }
  const report::CheckRules rules = Rules();
  for (const report::DiameterSchemes& diameter : schemes.diameters) {
    for (const report::SchemeOption& scheme : diameter.options) {
      if (scheme.boards.empty()) continue;
      if (!report::CheckOptionFully(scheme, diameter.job, rules).empty()) {
        ++refused_;
        continue;
      }
      found[diameter.job.d_main].push_back(
          {PlanOptionOf(scheme, diameter.job, context.task, state_->timing, context.w_cutt),
           scheme});
    }
  }
}

std::map<int32_t, std::vector<FoundPattern>> TaskPatterns::Search(
    const BoardValues& values, const std::vector<int32_t>& d_mains) {
  const std::set<int32_t> wanted(d_mains.begin(), d_mains.end());
  std::vector<DiameterJob> jobs;
  for (const DiameterJob& job : state_->jobs) {
    if (wanted.count(job.d_main) > 0) jobs.push_back(job);
  }
  std::map<int32_t, std::vector<FoundPattern>> found;
  if (jobs.empty()) return found;
  // The rules choose each board's size by their own order and rank whole
  // options by value: on the full list a wanted size may never be tried, so
  // the sizes the order wants more of are searched on their own as well.
  SearchAt(values, false, jobs, found);
  SearchAt(values, true, jobs, found);
  return found;
}

PatternSearch TaskPatterns::AsSearch() {
  return [this](const BoardValues& values, const std::vector<int32_t>& d_mains) {
    return Search(values, d_mains);
  };
}

report::TaskSchemes TaskPatterns::SchemesOf(
    const std::map<int32_t, std::vector<report::SchemeOption>>& generated) const {
  report::TaskSchemes schemes;
  schemes.method = method_;
  schemes.task = state_->context.task;
  for (const DiameterJob& job : state_->jobs) {
    const auto options = generated.find(job.d_main);
    if (options == generated.end() || options->second.empty()) continue;
    schemes.diameters.push_back({job, options->second});
  }
  return schemes;
}

}  // namespace millplan::plan
