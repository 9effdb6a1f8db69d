// Fuzz target: the CSV files of `millplan plan` (the yard of --logs, the order
// of --order and --what-if). The first byte picks the reader, the rest is the
// file. A file is either read into values inside the bounds the readers
// promise, or refused with a short printable message naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

#include "fuzz/fuzz_message.h"
#include "plan/plan_inputs.h"

namespace {

using namespace millplan;

// Two `mov` rows of 25x100x3000 and one of 50x200x4000; diameters 200 to 300,
// with options at 200, 220 and 300.
std::vector<SizeItem> Sizes() {
  std::vector<SizeItem> sizes(3);
  sizes[0] = {25, 100, 3000, 11, false, 1, 0, 1.0};
  sizes[1] = {25, 100, 3000, 12, false, 1, 0, 1.1};
  sizes[2] = {50, 200, 4000, 13, false, 1, 0, 1.5};
  return sizes;
}

const plan::YardDiameters kDiameters{
    {200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300}, {200, 220, 300}, "none fitted"};

// Every log in a class of the task: those with options in the plan, the
// others kept apart; each classed line in the class at or below it.
void CheckYard(const plan::Yard& yard) {
  if (yard.counts.empty()) std::abort();
  for (const auto& [d_main, count] : yard.counts) {
    if (!kDiameters.with_options.contains(d_main) || count < 0 || count > plan::kMostLogs) {
      std::abort();
    }
  }
  for (const auto& [d_main, count] : yard.unsawable) {
    if (!kDiameters.of_task.contains(d_main) || kDiameters.with_options.contains(d_main) ||
        count < 0 || count > plan::kMostLogs) {
      std::abort();
    }
  }
  for (const plan::ClassedLine& line : yard.classed) {
    const auto above = kDiameters.of_task.upper_bound(line.measured);
    if (above == kDiameters.of_task.begin() || *std::prev(above) != line.d_class ||
        line.d_class == line.measured) {
      std::abort();
    }
  }
  for (const auto& [d_main, cost] : yard.costs) {
    if (!yard.counts.contains(d_main) || !(cost >= 0.0 && cost <= plan::kMostLogCost)) std::abort();
  }
  for (const std::string& line : plan::YardClassingText(yard)) fuzz::RequireShortPrintable(line);
}

void CheckOrder(const std::vector<plan::OrderedSize>& order) {
  if (order.empty()) std::abort();
  for (const plan::OrderedSize& size : order) {
    if (size.size_nns.empty() || size.min < 0 || size.min > plan::kMostBoards) std::abort();
    if (size.max && (*size.max < size.min || *size.max > plan::kMostBoards)) std::abort();
    if (size.surplus_price && !(*size.surplus_price >= 0.0 && *size.surplus_price <= 1.0)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool yard = (data[0] & 1) == 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::string file = yard ? "logs.csv" : "order.csv";
  try {
    if (yard) {
      CheckYard(plan::ReadYard(in, file, kDiameters));
    } else {
      CheckOrder(plan::ReadOrder(in, file, Sizes()));
    }
  } catch (const plan::InputError& e) {
    const std::string message = e.what();
    if (!message.starts_with(file)) std::abort();
    fuzz::RequireShortPrintable(message);
  }
  return 0;
}
