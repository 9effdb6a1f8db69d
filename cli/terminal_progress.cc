#include "cli/terminal_progress.h"

#include <iomanip>
#include <ostream>
#include <sstream>

#include "engine/run_preparation.h"
#include "engine/run_scheduler.h"
#include "job/combination_limit.h"

namespace millplan::cli {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string SecondsText(double seconds) {
  std::ostringstream text;
  text << std::defaultfloat << std::setprecision(3) << seconds;
  return text.str();
}

TerminalProgress::TerminalProgress(std::ostream& out, std::ostream& err, bool interactive,
                                   int32_t diameter_count)
    : out_(out),
      err_(err),
      interactive_(interactive),
      diameter_count_(diameter_count),
      start_(std::chrono::steady_clock::now()) {}

void TerminalProgress::RunOnMainThreadAndWait(const std::function<void()>& task) {
  queue_.RunAndWait(task);
}

double TerminalProgress::ElapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void TerminalProgress::DrawBar() {
  if (!interactive_) return;
  const int filled = diameter_count_ > 0 ? kBarWidth * done_ / diameter_count_ : kBarWidth;
  out_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] " << done_ << "/"
       << diameter_count_ << " diameters, " << running_ << " running, " << std::fixed
       << std::setprecision(1) << ElapsedSeconds() << " s" << std::flush;
}

void TerminalProgress::ClearBar() {
  if (interactive_) out_ << "\r" << std::string(kBarWidth + 60, ' ') << "\r" << std::flush;
}

void TerminalProgress::DiameterStarted(const DiameterEntry&) {
  ++running_;
  DrawBar();
}

void TerminalProgress::DiameterFinished(const DiameterEntry& entry) {
  --running_;
  ++done_;
  if (interactive_) {
    DrawBar();
  } else {
    out_ << "diameter " << entry.d_main << (failed_.count(entry.d_main) ? " failed (" : " done (")
         << done_ << "/" << diameter_count_ << ", " << std::fixed << std::setprecision(1)
         << ElapsedSeconds() << " s)\n"
         << std::flush;
  }
}

void TerminalProgress::ShowDataError(int32_t d_main) {
  if (!data_errors_.insert(d_main).second) return;
  ClearBar();
  const RunRefusal missing{RunRefusal::Kind::kMissingDiameter, 0, 0, 0, d_main};
  err_ << "millplan run: " << RefusalText(missing)
       << "; it and the diameters after it are not computed\n";
  DrawBar();
}

void TerminalProgress::ShowWorkerError(int32_t d_main, const std::string& message) {
  failed_.insert(d_main);
  ClearBar();
  err_ << "millplan run: diameter " << d_main << " failed, its rows were not written: " << message
       << "\n";
  DrawBar();
}

void TerminalProgress::StopForCombinationLimit(int32_t d_main) {
  ClearBar();
  err_ << "millplan run: " << CombinationLimitMessage(d_main) << "\n";
  limit_diameter_ = d_main;
}

void TerminalProgress::RunFinished() {
  ClearBar();
  run_finished_ = true;
}

}  // namespace millplan::cli

namespace millplan::cli {

void TerminalProgress::WaitingForDatabase(double timeout_seconds) {
  // From a worker, or from the main thread while it prepares the run: the
  // line goes to the error stream, which the bar never touches.
  std::lock_guard<std::mutex> lock(wait_note_);
  err_ << (interactive_ ? "\n" : "") << "millplan run: waiting for the database, another program "
       << "holds its lock (up to " << SecondsText(timeout_seconds) << " s)\n"
       << std::flush;
}

}  // namespace millplan::cli
