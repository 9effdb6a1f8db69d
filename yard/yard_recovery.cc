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

// An option's figures gathered log by log: only sums are kept, so that a
// yard of a million logs keeps no boards of each.
class OptionTally {
 public:
  OptionTally(const report::SchemeOption& scheme, const DiameterJob& job, const TaskRow& task) {
    figures_.vers = scheme.vers;
    figures_.ideal_value = report::MeasureOption(scheme, job, task).value;
  }

  void Add(const RecoveredOption& option) {
    figures_.lowest_value =
        logs_ == 0 ? option.value : std::min(figures_.lowest_value, option.value);
    figures_.highest_value = std::max(figures_.highest_value, option.value);
    sum_ += option.value;
    squares_ += option.value * option.value;
    figures_.boards += static_cast<int64_t>(option.boards.size());
    figures_.edged += option.edged;
    figures_.trimmed += option.trimmed;
    figures_.lost += option.lost;
    ++logs_;
  }

  OptionRecovery Figures() const {
    OptionRecovery figures = figures_;
    if (logs_ > 0) {
      figures.mean_value = sum_ / logs_;
      figures.spread =
          std::sqrt(std::max(0.0, squares_ / logs_ - figures.mean_value * figures.mean_value));
    }
    return figures;
  }

 private:
  OptionRecovery figures_;
  double sum_ = 0.0;
  double squares_ = 0.0;
  int64_t logs_ = 0;
};

// A kind keeps what a plan needs of its options, not where each board lies.
std::vector<RecoveredOption> WithoutBoards(std::vector<RecoveredOption> options) {
  for (RecoveredOption& option : options) {
    option.boards.clear();
    option.boards.shrink_to_fit();
  }
  return options;
}

ClassRecovery RecoverClass(const std::vector<ClassedLog>& logs, const report::DiameterSchemes& own,
                           const report::DiameterSchemes* below, const report::TaskSchemes& schemes,
                           const SizeList& sizes) {
  ClassRecovery recovery;
  recovery.d_main = own.job.d_main;
  recovery.job = own.job;
  recovery.logs = static_cast<int32_t>(logs.size());
  std::vector<OptionTally> tallies;
  for (const report::SchemeOption& option : own.options) {
    tallies.emplace_back(option, own.job, schemes.task);
  }
  std::map<std::string, size_t> kind_of;
  if (below) recovery.below = below->job.d_main;
  for (const ClassedLog& classed : logs) {
    const RealLog log(*classed.log, own.job);
    std::vector<RecoveredOption> options;
    for (size_t v = 0; v < own.options.size(); ++v) {
      options.push_back(SawOnRealLog(own.options[v], log, sizes));
      tallies[v].Add(options.back());
    }
    recovery.best_recovered.push_back(BestValue(options));
    const auto [at, added] = kind_of.emplace(KindKey(options), recovery.kinds.size());
    if (added) recovery.kinds.push_back({0, WithoutBoards(options)});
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
  for (const OptionTally& tally : tallies) recovery.options.push_back(tally.Figures());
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
