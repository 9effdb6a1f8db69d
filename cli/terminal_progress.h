// The command line's front end of a run: a progress bar on a terminal, one
// line per finished diameter otherwise, and the hand-over loop of the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <set>
#include <string>

#include "engine/main_thread_queue.h"
#include "engine/run_front_end.h"

namespace millplan::cli {

// A number of seconds as people write it: "0.4", "120".
std::string SecondsText(double seconds);

class TerminalProgress : public RunFrontEnd {
 public:
  TerminalProgress(std::ostream& out, std::ostream& err, bool interactive, int32_t diameter_count);

  void RunOnMainThreadAndWait(const std::function<void()>& task) override;
  void DiameterStarted(const DiameterEntry& entry) override;
  void DiameterFinished(const DiameterEntry& entry) override;
  void ShowDataError(int32_t d_main) override;
  void ShowWorkerError(int32_t d_main, const std::string& message) override;
  void StopForCombinationLimit(int32_t d_main) override;
  void RunFinished() override;
  void WaitingForDatabase(double timeout_seconds) override;

  MainThreadQueue& queue() { return queue_; }
  bool run_finished() const { return run_finished_; }
  bool data_error() const { return !data_errors_.empty(); }
  // Diameters whose worker failed; their rows were not written.
  const std::set<int32_t>& failed() const { return failed_; }
  int32_t limit_diameter() const { return limit_diameter_; }

 private:
  double ElapsedSeconds() const;
  void DrawBar();
  void ClearBar();

  std::ostream& out_;
  std::ostream& err_;
  const bool interactive_;
  const int32_t diameter_count_;
  const std::chrono::steady_clock::time_point start_;
  MainThreadQueue queue_;
  int32_t done_ = 0;
  int32_t running_ = 0;
  bool run_finished_ = false;
  int32_t limit_diameter_ = 0;
  std::set<int32_t> data_errors_;  // each reported once, though every completion retries it
  std::set<int32_t> failed_;
  std::mutex wait_note_;  // the waiting note may come from a worker
};

}  // namespace millplan::cli
