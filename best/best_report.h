// The report of a task's best-value options: what render draws and lists for
// the rows `millplan run --best` would write, searched now in memory, with
// per diameter the rules' best value, the bound and the share of it taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "best/best_search.h"
#include "launch/program_variant.h"
#include "report/task_report.h"
#include "sawtime/machine_settings.h"

namespace millplan::best {

// The task's best-value options with its stored settings (RunBestModeOnTask
// on `threads` workers), each checked under the stored settings and timed on
// `machine`; a diameter whose search failed is listed without options.
// Refusals are thrown as RunBestModeOnTask throws them. With `classes_note`,
// how a task of diameter classes departs from the programs' 10 mm steps.
report::TaskReport BestTaskReport(const std::string& db_path, int32_t nn_task, Method method,
                                  int32_t threads, const sawtime::MachineSettings& machine,
                                  const SearchProgress& progress = {},
                                  std::optional<std::string>* classes_note = nullptr);

}  // namespace millplan::best
