#include "engine/job_call.h"

#include <exception>

#include "job/combination_limit.h"

namespace millplan {

JobCallResult RunJob(const JobRunner& runner, const TaskContext& context, const DiameterJob& job,
                     RowWriter& writer) {
  try {
    return {WriteJobRows(runner(MakeDiameterTask(context, job)), writer), std::nullopt};
  } catch (...) {
    return {JobOutcome::kDone, CurrentErrorText()};
  }
}

std::string CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::optional<std::string> FailureOf(const JobCallResult& result, int32_t d_main) {
  if (result.error) return result.error;
  if (result.outcome == JobOutcome::kCombinationLimit) return CombinationLimitMessage(d_main);
  return std::nullopt;
}

}  // namespace millplan
