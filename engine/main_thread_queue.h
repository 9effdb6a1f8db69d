// A blocking hand-over to a thread that runs a plain loop instead of an event
// loop (the command line, tests): workers post a task and wait until the
// loop's thread has run it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace millplan {

class MainThreadQueue {
 public:
  // Any thread but the loop's: posts task and returns once it has run.
  void RunAndWait(const std::function<void()>& task);
  // The loop's thread: runs posted tasks in order until done() holds after a task.
  void RunUntil(const std::function<bool()>& done);

 private:
  struct Posted {
    const std::function<void()>* task;
    bool ran = false;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Posted*> posted_;  // guarded by mutex_
};

}  // namespace millplan
