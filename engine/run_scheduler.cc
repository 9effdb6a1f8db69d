#include "engine/run_scheduler.h"

#include <optional>
#include <string>

#include "engine/job_call.h"
#include "engine/run_preparation.h"

namespace millplan {
RunScheduler::RunScheduler(TaskContext& context, RowWriter& writer, JobRunner runner,
                           RunFrontEnd& front_end)
    : context_(context),
      writer_(writer),
      runner_(std::move(runner)),
      front_end_(front_end),
      slots_(static_cast<std::size_t>(context.processor_count < 1 ? 1 : context.processor_count)) {}

RunScheduler::~RunScheduler() {
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void RunScheduler::BuildEntries(const std::vector<RunDiameter>& diameters) {
  entries_ = std::vector<DiameterEntry>(diameters.size());
  context_.label_diameter = context_.d_start;
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    entries_[k].d_main = diameters[k].d_main;
    entries_[k].job = diameters[k].job;
    entries_[k].label_index = static_cast<int32_t>(k);
    context_.label_diameter += 10;
  }
  next_entry_ = 0;
}

void RunScheduler::StartWaitingDiameters() {
  std::lock_guard<std::recursive_mutex> lock(dispatch_guard_);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (next_entry_ >= static_cast<int32_t>(entries_.size())) break;
    WorkerSlot& slot = slots_[i];
    if (slot.busy != 0) continue;
    DiameterEntry& entry = entries_[static_cast<std::size_t>(next_entry_)];
    const std::optional<DiameterJob>& job = entry.job;
    if (!job) {
      // The diameter stays next in line; every later completion tries it again.
      front_end_.ShowDataError(entry.d_main);
      return;
    }
    slot.busy = 1;
    slot.d_main = entry.d_main;
    slot.label_index = entry.label_index;
    slot.entry_index = next_entry_;
    front_end_.DiameterStarted(entry);
    workers_.emplace_back(&RunScheduler::Execute, this, *job, static_cast<int32_t>(i));
    ++next_entry_;
  }
}

void RunScheduler::DiameterDone() {
  std::lock_guard<std::recursive_mutex> lock(completion_guard_);
  // Frees the first finished slot, which need not be the caller's own: each
  // hand-over frees exactly one, so the count of free slots stays right.
  for (WorkerSlot& slot : slots_) {
    if (slot.busy != 0 && slot.d_main == 0) {
      slot.busy = 0;
      front_end_.DiameterFinished(entries_[static_cast<std::size_t>(slot.entry_index)]);
      break;
    }
  }
  // The run ends with the last hand-over rather than when the last diameter is
  // marked done, so no worker is left waiting on a main thread that has stopped.
  if (finished() && running_count() == 0) {
    front_end_.RunFinished();
  } else {
    StartWaitingDiameters();
  }
}

int32_t RunScheduler::running_count() const {
  int32_t running = 0;
  for (const WorkerSlot& slot : slots_) running += slot.busy;
  return running;
}

bool RunScheduler::finished() const {
  for (const DiameterEntry& entry : entries_) {
    if (entry.done == 0) return false;
  }
  return true;
}

bool RunScheduler::stalled() const {
  return running_count() == 0 && next_entry_ < static_cast<int32_t>(entries_.size());
}

void RunScheduler::Execute(DiameterJob job, int32_t slot_index) {
  const JobCallResult result = RunJob(runner_, context_, job, writer_);
  if (result.outcome == JobOutcome::kCombinationLimit) {
    front_end_.RunOnMainThreadAndWait(
        [this, &job] { front_end_.StopForCombinationLimit(job.d_main); });
    return;
  }
  WorkerSlot& slot = slots_[static_cast<std::size_t>(slot_index)];
  entries_[static_cast<std::size_t>(slot.entry_index)].done = 1;
  slot.d_main = 0;
  front_end_.RunOnMainThreadAndWait([this, &job, &result] {
    if (result.error) {
      ++failed_count_;
      front_end_.ShowWorkerError(job.d_main, *result.error);
    }
    DiameterDone();
  });
}

}  // namespace millplan
