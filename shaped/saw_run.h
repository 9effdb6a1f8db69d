// `millplan saw`: shaped logs (a scan file, or logs generated per class)
// classed into the task's diameters by their small end's mean diameter, and
// per log the decision of log_decision.h, made on several threads; per class
// the ideal (the best option on the task's log), the default and the
// optimised recovery, also with the carriage's error. The scan file is read
// and the classes checked before any log is sawn.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/task_schemes.h"
#include "shaped/log_decision.h"
#include "shaped/log_shape.h"
#include "shaped/virtual_logs.h"

namespace millplan::shaped {

struct SawSource {
  std::string scans_path;                             // or
  std::vector<std::pair<int32_t, int32_t>> generate;  // class d_main (mm), logs
  LogDistributions distributions;
};

struct SawSettings {
  DecisionGrid grid;
  PositioningError error;
  uint64_t seed = 1;    // of the generated logs and of the carriage's error
  int32_t threads = 0;  // 0: the cores the process may run on
};

struct SawnLog {
  ShapedLog log;
  LogDecision decision;
};

struct ClassSawing {
  int32_t d_main = 0;
  int32_t logs = 0;
  int32_t default_vers = 0;
  // Means per log, price x m³.
  double ideal = 0.0;
  double default_value = 0.0;
  double optimised = 0.0;
  double default_with_error = 0.0;
  double optimised_with_error = 0.0;
  int32_t turned = 0;         // logs whose choice is not horns down
  int32_t shifted = 0;        // off centre
  int32_t other_option = 0;   // another option than the default (of any class)
  int32_t below_default = 0;  // optimised below the default: never
  double Gain() const { return default_value > 0.0 ? optimised / default_value - 1.0 : 0.0; }
  double GainWithError() const {
    return default_with_error > 0.0 ? optimised_with_error / default_with_error - 1.0 : 0.0;
  }
};

struct SawRun {
  int32_t nn_task = 0;
  std::string source;  // the scan file, or "generated, seed N"
  report::TaskSchemes schemes;
  std::vector<SawnLog> logs;            // classed, in the file's (or the classes') order
  std::vector<ClassSawing> classes;     // ascending d_main
  std::vector<std::string> kept_apart;  // "id: why", logs of no class with options
};

// A class of --generate without options, a scan file refused, rows that
// cannot be read: thrown as std::invalid_argument, harvest::LogFileError,
// text::InputFileError, report::ReportError.
SawRun RunSaw(const std::string& db_path, int32_t nn_task, Method method, const SawSource& source,
              const SawSettings& settings);

// The logs sawn with `schemes` and `sizes`: what RunSaw does once it has read them.
void DecideLogs(SawRun& run, const yard::SizeList& sizes, const SawSettings& settings);

// The cores this process may run on.
int32_t AvailableCores();

}  // namespace millplan::shaped
