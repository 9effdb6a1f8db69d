// The yard's logs sawn, class by class, with the options of their class and
// of the class below: per option its value on the task's log (the frustum it
// was searched for) against what it recovers on the class's real logs, and
// per class the logs that the class below's options saw to more value (a
// class boundary that does not pay there). The logs of a class that come off
// alike under every option are one kind, so that a plan can weigh each kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/task_schemes.h"
#include "yard/log_classes.h"
#include "yard/recovery.h"

namespace millplan::yard {

struct OptionRecovery {
  int32_t vers = 0;
  double ideal_value = 0.0;  // on the task's log, price x m³
  double mean_value = 0.0;   // recovered, over the class's logs
  double lowest_value = 0.0;
  double highest_value = 0.0;
  double spread = 0.0;  // standard deviation of the recovered value
  int64_t boards = 0;   // the option's boards over all the class's logs
  int64_t edged = 0;
  int64_t trimmed = 0;
  int64_t lost = 0;
  double recovered_share() const { return ideal_value > 0.0 ? mean_value / ideal_value : 0.0; }
};

// Logs of one class that come off alike: per option the same boards.
struct LogKind {
  int32_t logs = 0;
  // As the class's options: their value and boards per size; where each
  // board lies is not kept.
  std::vector<RecoveredOption> options;
};

struct ClassRecovery {
  int32_t d_main = 0;
  DiameterJob job;
  int32_t logs = 0;
  std::vector<OptionRecovery> options;  // ascending `vers`
  std::vector<LogKind> kinds;           // most logs first
  // Per log of the class, in its order: the most any option recovers on it.
  std::vector<double> best_recovered;
  // The class below with options, 0 where there is none; the logs whose most
  // valuable option of that class recovers more than their own class's most
  // valuable one, and the value they would gain in all.
  int32_t below = 0;
  int32_t better_below = 0;
  double gain_below = 0.0;
};

struct YardRecovery {
  std::vector<ClassRecovery> classes;  // ascending d_main
};

YardRecovery RecoverYard(const ClassedYard& yard, const report::TaskSchemes& schemes,
                         const SizeList& sizes);

}  // namespace millplan::yard
