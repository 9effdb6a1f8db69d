#include "yard/yard_recovery.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "report/option_measures.h"

namespace millplan::yard {
namespace {

const report::DiameterSchemes* SchemesOf(const report::TaskSchemes& schemes, int32_t d_main) {
  for (const report::DiameterSchemes& diameter : schemes.diameters) {
    if (diameter.job.d_main == d_main) return &diameter;
  }
  return nullptr;
}

// The class below d_main that has options, or none.
const report::DiameterSchemes* ClassBelow(const report::TaskSchemes& schemes, int32_t d_main) {
  const report::DiameterSchemes* below = nullptr;
  for (const report::DiameterSchemes& diameter : schemes.diameters) {
    if (diameter.job.d_main < d_main && !diameter.options.empty()) below = &diameter;
  }
  return below;
}

// What identifies how a log comes off: per option its boards per size.
std::string KindKey(const std::vector<RecoveredOption>& options) {
  std::string key;
  for (const RecoveredOption& option : options) {
    for (const auto& [nn, count] : option.boards_by_size) {
      key += std::to_string(nn) + "x" + std::to_string(count) + ",";
    }
    key += "|";
  }
  return key;
}

double BestValue(const std::vector<RecoveredOption>& options) {
  double best = 0.0;
  for (const RecoveredOption& option : options) best = std::max(best, option.value);
  return best;
}

// The figures of option `v` over the class's logs.
OptionRecovery Summarise(const report::SchemeOption& scheme, const DiameterJob& job,
                         const TaskRow& task, const std::vector<std::vector<RecoveredOption>>& sawn,
                         size_t v) {
  OptionRecovery figures;
  figures.vers = scheme.vers;
  figures.ideal_value = report::MeasureOption(scheme, job, task).value;
  double sum = 0.0;
  double squares = 0.0;
  figures.lowest_value = sawn.empty() ? 0.0 : sawn.front()[v].value;
  for (const std::vector<RecoveredOption>& log : sawn) {
    const RecoveredOption& option = log[v];
    sum += option.value;
    squares += option.value * option.value;
    figures.lowest_value = std::min(figures.lowest_value, option.value);
    figures.highest_value = std::max(figures.highest_value, option.value);
    figures.boards += static_cast<int64_t>(option.boards.size());
    figures.edged += option.edged;
    figures.trimmed += option.trimmed;
    figures.lost += option.lost;
  }
  const double count = static_cast<double>(sawn.size());
  if (count > 0) {
    figures.mean_value = sum / count;
    figures.spread = std::sqrt(std::max(0.0, squares / count - figures.mean_value * figures.mean_value));
  }
  return figures;
}

ClassRecovery RecoverClass(const std::vector<ClassedLog>& logs,
                           const report::DiameterSchemes& own,
                           const report::DiameterSchemes* below, const report::TaskSchemes& schemes,
                           const SizeList& sizes) {
  ClassRecovery recovery;
  recovery.d_main = own.job.d_main;
  recovery.job = own.job;
  recovery.logs = static_cast<int32_t>(logs.size());
  std::vector<std::vector<RecoveredOption>> sawn;
  std::map<std::string, size_t> kind_of;
  if (below) recovery.below = below->job.d_main;
  for (const ClassedLog& classed : logs) {
    const RealLog log(*classed.log, own.job);
    std::vector<RecoveredOption>& options = sawn.emplace_back();
    for (const report::SchemeOption& option : own.options) {
      options.push_back(SawOnRealLog(option, log, sizes));
    }
    recovery.best_recovered.push_back(BestValue(options));
    const auto [at, added] = kind_of.emplace(KindKey(options), recovery.kinds.size());
    if (added) recovery.kinds.push_back({0, options});
    ++recovery.kinds[at->second].logs;
    if (below) {
      std::vector<RecoveredOption> lower;
      for (const report::SchemeOption& option : below->options) {
        lower.push_back(SawOnRealLog(option, log, sizes));
      }
      const double gain = BestValue(lower) - BestValue(options);
      if (gain > 1e-9) {
        ++recovery.better_below;
        recovery.gain_below += gain;
      }
    }
  }
  for (size_t v = 0; v < own.options.size(); ++v) {
    recovery.options.push_back(Summarise(own.options[v], own.job, schemes.task, sawn, v));
  }
  std::stable_sort(recovery.kinds.begin(), recovery.kinds.end(),
                   [](const LogKind& a, const LogKind& b) { return a.logs > b.logs; });
  return recovery;
}

}  // namespace

YardRecovery RecoverYard(const ClassedYard& yard, const report::TaskSchemes& schemes,
                         const SizeList& sizes) {
  YardRecovery recovery;
  for (const auto& [d_main, logs] : yard.classes) {
    const report::DiameterSchemes* own = SchemesOf(schemes, d_main);
    if (own == nullptr || own->options.empty()) continue;  // classed only where options are
    recovery.classes.push_back(
        RecoverClass(logs, *own, ClassBelow(schemes, d_main), schemes, sizes));
  }
  return recovery;
}

}  // namespace millplan::yard
