#include "shaped/saw_run.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "harvest/yard_log.h"
#include "launch/cutting_database.h"
#include "shaped/draws.h"
#include "shaped/scan_file.h"
#include "text/input_file.h"
#include "yard/log_classes.h"

namespace millplan::shaped {
namespace {

std::vector<ShapedLog> ReadScans(const std::string& path) {
  const harvest::ReadLimits limits;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!error && size > limits.most_bytes) {
    throw harvest::LogFileError(
        path, "", "holds " + std::to_string(size) + " bytes, more than a scan file is read up to");
  }
  return ReadScanFile(text::ReadInputFile(path), path, limits);
}

// The scanned logs in the task's classes, by their small end's mean
// diameter, as the round yard classes them.
void ClassScans(SawRun& run, std::vector<ShapedLog> scans, const std::set<int32_t>& diameters,
                const std::set<int32_t>& with_options) {
  std::vector<harvest::YardLog> as_yard;
  for (const ShapedLog& log : scans) {
    harvest::YardLog yard_log;
    yard_log.id = log.id;
    yard_log.length_mm = log.length_mm;
    yard_log.diameters.top_ub = log.small_end_mm();
    as_yard.push_back(std::move(yard_log));
  }
  const yard::ClassedYard classed =
      yard::ClassLogs(as_yard, diameters, with_options, run.schemes.task.l);
  std::map<const harvest::YardLog*, int32_t> class_of;
  for (const auto& [d_main, logs] : classed.classes) {
    for (const yard::ClassedLog& log : logs) class_of[log.log] = d_main;
  }
  for (const auto& [reason, logs] : classed.apart) {
    for (const harvest::YardLog* log : logs)
      run.kept_apart.push_back(log->id + ": " + yard::ApartText(reason));
  }
  for (size_t i = 0; i < scans.size(); ++i) {
    const auto found = class_of.find(&as_yard[i]);
    if (found == class_of.end()) continue;
    SawnLog& sawn = run.logs.emplace_back();
    sawn.log = std::move(scans[i]);
    sawn.decision.d_main = found->second;
  }
}

ClassSawing Tally(int32_t d_main, const std::vector<const SawnLog*>& logs,
                  const LogDecider& decider) {
  ClassSawing figures;
  figures.d_main = d_main;
  figures.logs = static_cast<int32_t>(logs.size());
  figures.default_vers = decider.DefaultOption(d_main).vers;
  figures.ideal = decider.IdealValue(d_main);
  for (const SawnLog* log : logs) {
    const LogDecision& d = log->decision;
    figures.default_value += d.default_choice.value;
    figures.optimised += d.optimised.value;
    figures.default_with_error += d.default_with_error;
    figures.optimised_with_error += d.optimised_with_error;
    figures.turned += d.optimised.placement.turn_deg != 0.0;
    figures.shifted +=
        d.optimised.placement.shift_x_mm != 0.0 || d.optimised.placement.shift_y_mm != 0.0;
    figures.other_option +=
        d.optimised.d_main != d_main || d.optimised.vers != figures.default_vers;
    figures.below_default += d.optimised.value < d.default_choice.value;
  }
  if (figures.logs > 0) {
    for (double* mean : {&figures.default_value, &figures.optimised, &figures.default_with_error,
                         &figures.optimised_with_error}) {
      *mean /= figures.logs;
    }
  }
  return figures;
}

}  // namespace

int32_t AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

void DecideLogs(SawRun& run, const yard::SizeList& sizes, const SawSettings& settings) {
  const LogDecider decider(run.schemes, sizes, settings.grid, settings.error);
  const int32_t threads =
      std::clamp<int32_t>(settings.threads > 0 ? settings.threads : AvailableCores(), 1,
                          std::max<int32_t>(1, static_cast<int32_t>(run.logs.size())));
  std::vector<std::exception_ptr> failures(threads);
  std::vector<std::thread> workers;
  for (int32_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      try {
        // Every threads-th log: the logs of a class lie together, and so
        // does their cost.
        for (size_t i = t; i < run.logs.size(); i += threads) {
          SawnLog& sawn = run.logs[i];
          sawn.decision =
              decider.Decide(sawn.log, sawn.decision.d_main, StreamSeed(settings.seed, i));
        }
      } catch (...) {
        failures[t] = std::current_exception();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  std::map<int32_t, std::vector<const SawnLog*>> by_class;
  for (const SawnLog& log : run.logs) by_class[log.decision.d_main].push_back(&log);
  run.classes.clear();
  for (const auto& [d_main, logs] : by_class) run.classes.push_back(Tally(d_main, logs, decider));
}

SawRun RunSaw(const std::string& db_path, int32_t nn_task, Method method, const SawSource& source,
              const SawSettings& settings) {
  SawRun run;
  run.nn_task = nn_task;
  std::vector<ShapedLog> scans;
  if (!source.scans_path.empty())
    scans = ReadScans(source.scans_path);  // refused before the database
  run.schemes = report::LoadTaskSchemes(db_path, nn_task, method);
  CuttingDatabase db(db_path);
  std::set<int32_t> diameters;
  for (const CircRow& circ : db.ReadCircRows(nn_task)) diameters.insert(circ.d_main);
  std::set<int32_t> with_options;
  for (const report::DiameterSchemes& diameter : run.schemes.diameters) {
    if (!diameter.options.empty()) with_options.insert(diameter.job.d_main);
  }
  if (!source.scans_path.empty()) {
    run.source = source.scans_path;
    ClassScans(run, std::move(scans), diameters, with_options);
  } else {
    run.source = "generated, seed " + std::to_string(settings.seed);
    for (const auto& [d_main, count] : source.generate) {
      if (!with_options.contains(d_main)) {
        throw std::invalid_argument("--generate " + std::to_string(d_main) + ":" +
                                    std::to_string(count) + ": task " + std::to_string(nn_task) +
                                    " has no class " + std::to_string(d_main) + " with options");
      }
      for (ShapedLog& log :
           GenerateLogs(d_main, count, run.schemes.task.l, settings.seed, source.distributions)) {
        SawnLog& sawn = run.logs.emplace_back();
        sawn.log = std::move(log);
        sawn.decision.d_main = d_main;
      }
    }
  }
  const yard::SizeList sizes(db.ReadSizes(nn_task), run.schemes.task);
  DecideLogs(run, sizes, settings);
  return run;
}

}  // namespace millplan::shaped
