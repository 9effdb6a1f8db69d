#include "engine/parallel_runner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <system_error>
#include <thread>

#include "engine/job_call.h"
#include "engine/main_thread_queue.h"

namespace millplan {
namespace {

UnitFailure RunUnitCaught(const UnitWork& work, std::size_t unit, int32_t slot) {
  try {
    return work(unit, slot);
  } catch (...) {
    return CurrentErrorText();
  }
}

}  // namespace

void RunLargestFirst(const std::vector<int32_t>& d_mains, int32_t threads, const UnitWork& work,
                     const UnitFinished& finished) {
  std::vector<std::size_t> order(d_mains.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return d_mains[a] > d_mains[b]; });
  MainThreadQueue queue;
  std::atomic<std::size_t> next{0};
  std::size_t handed_over = 0;      // the calling thread's only
  std::exception_ptr finish_error;  // likewise
  auto worker = [&](int32_t slot) {
    for (std::size_t i = next++; i < order.size(); i = next++) {
      const std::size_t unit = order[i];
      const UnitFailure failure = RunUnitCaught(work, unit, slot);
      queue.RunAndWait([&] {
        ++handed_over;
        if (!finished || finish_error) return;
        try {
          finished(unit, failure);
        } catch (...) {
          finish_error = std::current_exception();  // the other units still end
        }
      });
    }
  };
  std::vector<std::thread> workers;
  try {
    for (int32_t slot = 0; slot < std::max(threads, 1); ++slot) workers.emplace_back(worker, slot);
  } catch (const std::system_error&) {
    // The workers already started take every unit; without any there is no run.
    if (workers.empty()) throw;
  }
  queue.RunUntil([&] { return handed_over == order.size(); });
  for (std::thread& thread : workers) thread.join();
  if (finish_error) std::rethrow_exception(finish_error);
}

UnitFailure RunJobInMemory(const JobRunner& runner, const TaskContext& context,
                           const DiameterJob& job, RowWriter& writer) {
  return FailureOf(RunJob(runner, context, job, writer), job.d_main);
}

}  // namespace millplan
