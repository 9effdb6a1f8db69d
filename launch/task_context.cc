#include "launch/task_context.h"

#include "launch/cutting_database.h"

namespace millplan {

TaskContext::TaskContext() = default;
TaskContext::~TaskContext() = default;
TaskContext::TaskContext(TaskContext&&) noexcept = default;
TaskContext& TaskContext::operator=(TaskContext&&) noexcept = default;

}  // namespace millplan
