// The run: a list of diameters computed on worker threads, at most one per
// worker slot (the machine's logical processors), each handing its finished
// diameter back to the main thread before it ends.
//
// Thread rules: BuildEntries, StartWaitingDiameters and DiameterDone run on
// the main thread only. A worker reads the context and its job, writes its
// rows through the row writer (which holds the output guard), marks its
// diameter done and hands DiameterDone to the main thread through the front
// end's blocking hand-over.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/run_front_end.h"
#include "engine/run_preparation.h"
#include "job/diameter_job.h"
#include "job/job_runner.h"
#include "job/row_writer.h"
#include "launch/task_context.h"

namespace millplan {

// One diameter of the run, in run order.
struct DiameterEntry {
  int32_t d_main = 0;
  std::optional<DiameterJob> job;  // none: the task does not describe the diameter
  int32_t label_index = 0;         // the front end's handle of the diameter's progress label
  std::atomic<int32_t> done{0};    // 1 once the diameter's worker has finished
};

// One place for a running worker.
struct WorkerSlot {
  int32_t busy = 0;                // 1 from dispatch until DiameterDone frees the slot
  std::atomic<int32_t> d_main{0};  // the diameter computed; the worker sets 0 when finished
  int32_t label_index = 0;
  int32_t entry_index = 0;
};

class RunScheduler {
 public:
  // The context, writer and front end must outlive the scheduler.
  RunScheduler(TaskContext& context, RowWriter& writer, JobRunner runner, RunFrontEnd& front_end);
  // Joins the workers: only call after every started diameter was handed over.
  ~RunScheduler();

  RunScheduler(const RunScheduler&) = delete;
  RunScheduler& operator=(const RunScheduler&) = delete;

  // The entries of a prepared run's diameters (PrepareRun, or RunDiameters of
  // the context). The front end may then set each entry's label_index.
  void BuildEntries(const std::vector<RunDiameter>& diameters);
  // Starts waiting diameters in the free slots, in entry order.
  void StartWaitingDiameters();
  // Main thread, for a finished worker: frees one finished slot, then starts
  // the next waiting diameter or reports the end of the run.
  void DiameterDone();

  std::vector<DiameterEntry>& entries() { return entries_; }
  const std::vector<WorkerSlot>& worker_slots() const { return slots_; }
  // Workers started and not yet handed over.
  int32_t running_count() const;
  // Every entry done.
  bool finished() const;
  // No worker left while a diameter waits that cannot start (a data error).
  bool stalled() const;
  // Diameters whose worker failed.
  int32_t failed_count() const { return failed_count_; }

 private:
  void Execute(DiameterJob job, int32_t slot_index);

  TaskContext& context_;
  RowWriter& writer_;
  const JobRunner runner_;
  RunFrontEnd& front_end_;
  // Entered by the main thread only; re-entrant because a completion starts
  // the next diameter from inside its own critical section.
  std::recursive_mutex completion_guard_;
  std::recursive_mutex dispatch_guard_;
  std::vector<WorkerSlot> slots_;
  std::vector<DiameterEntry> entries_;
  int32_t next_entry_ = 0;
  int32_t failed_count_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace millplan
