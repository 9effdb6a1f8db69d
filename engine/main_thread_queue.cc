#include "engine/main_thread_queue.h"

namespace millplan {

void MainThreadQueue::RunAndWait(const std::function<void()>& task) {
  Posted posted{&task};
  std::unique_lock<std::mutex> lock(mutex_);
  posted_.push_back(&posted);
  changed_.notify_all();
  changed_.wait(lock, [&posted] { return posted.ran; });
}

void MainThreadQueue::RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    Posted* next = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !posted_.empty(); });
      next = posted_.front();
      posted_.pop_front();
    }
    (*next->task)();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      next->ran = true;
    }
    changed_.notify_all();
  }
}

}  // namespace millplan
