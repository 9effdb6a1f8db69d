// The main thread's side of a run, as the scheduler sees it: the window with
// its progress labels and message boxes, or the command line's terminal.
// Every method but RunOnMainThreadAndWait and WaitingForDatabase is called on
// the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace millplan {

struct DiameterEntry;

class RunFrontEnd {
 public:
  virtual ~RunFrontEnd() = default;

  // Called from a worker thread: runs task on the main thread and returns
  // once it has run (the blocking hand-over of a finished diameter).
  virtual void RunOnMainThreadAndWait(const std::function<void()>& task) = 0;

  // A diameter's worker was started (the window turns its label blue).
  virtual void DiameterStarted(const DiameterEntry& entry) = 0;
  // A finished diameter's slot was freed (the window turns its label red).
  virtual void DiameterFinished(const DiameterEntry& entry) = 0;
  // The task has no single `circ` row for d_main; that diameter is not started.
  virtual void ShowDataError(int32_t d_main) = 0;
  // A worker failed; its diameter's rows were rolled back.
  virtual void ShowWorkerError(int32_t d_main, const std::string& message) = 0;
  // The radial search of d_main needs too many stacks: tell the operator,
  // then end the process. Does not return in the programs.
  virtual void StopForCombinationLimit(int32_t d_main) = 0;
  // Every diameter is done (the window closes).
  virtual void RunFinished() = 0;
  // Any thread: a statement of the run waits for a lock another program holds
  // on the database; it goes on waiting up to timeout_seconds. The next
  // progress event shows that the run goes on.
  virtual void WaitingForDatabase(double /*timeout_seconds*/) {}
};

}  // namespace millplan
