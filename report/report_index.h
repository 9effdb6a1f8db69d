// The page that ties a task's drawings together: per diameter its log, its
// options in rank order with value, boards, board volume and volume yield,
// and the drawings. One self-contained HTML file (inline CSS, drawings as
// relative file references), so it opens in a browser without a network.
#pragma once

#include <cstdint>
#include <string>

#include "report/task_report.h"

namespace millplan::report {

std::string IndexHtml(const TaskReport& report);

}  // namespace millplan::report
