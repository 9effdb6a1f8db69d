// The Run command of the window: turns the settings into the run's diameters,
// lays out the progress labels, and drives the run scheduler with the window
// as its front end (blue and red labels, message boxes, closing at the end).
#pragma once

#include <QObject>

#include <memory>

#include "engine/run_front_end.h"
#include "job/job_runner.h"

namespace millplan {

class MovingTableWriter;
class PlanForm;
class RunScheduler;

class WindowRun : public QObject, public RunFrontEnd {
 public:
  // Attaches itself to the window's Run button; the window owns it.
  WindowRun(PlanForm& form, JobRunner runner);
  // The operator closed the window while workers still run: the process ends
  // here at once, so no worker is left waiting on the stopped event loop.
  ~WindowRun() override;

  // Button1Click: the Run command.
  void Run();

  // RunFrontEnd, all on the main thread except RunOnMainThreadAndWait.
  void RunOnMainThreadAndWait(const std::function<void()>& task) override;
  void DiameterStarted(const DiameterEntry& entry) override;
  void DiameterFinished(const DiameterEntry& entry) override;
  void ShowDataError(int32_t d_main) override;
  void ShowWorkerError(int32_t d_main, const std::string& message) override;
  void StopForCombinationLimit(int32_t d_main) override;
  void RunFinished() override;
  void WaitingForDatabase(double timeout_seconds) override;

  const RunScheduler* scheduler() const { return scheduler_.get(); }

 private:
  void LayOutProgressLabels();

  PlanForm& form_;
  const JobRunner runner_;
  std::unique_ptr<MovingTableWriter> writer_;
  std::unique_ptr<RunScheduler> scheduler_;
};

// The window setup of both programs: attaches the Run command with the
// optimiser of the program's method.
void AttachRunCommand(PlanForm& form);

}  // namespace millplan
