#include "report/option_saw_time.h"

#include <string>

namespace millplan::report {

std::vector<sawtime::SawnBoard> SawnBoards(const SchemeOption& option) {
  std::vector<sawtime::SawnBoard> boards;
  for (const PlacedBoard& board : option.boards) {
    boards.push_back(
        {board.rect.x0, board.rect.x1, board.rect.y0, board.rect.y1, board.row.turn, board.size.l});
  }
  return boards;
}

OptionSawTime SawTimeOf(Method method, const SchemeOption& option, const DiameterJob& job,
                        double kerf, const sawtime::MachineSettings& machine, double value) {
  OptionSawTime time;
  time.work = sawtime::WorkOf(method, SawnBoards(option), kerf, job.l);
  try {
    time.seconds_per_log = sawtime::SecondsPerLog(time.work, machine.For(method), job.l);
  } catch (const sawtime::SettingError& e) {
    throw sawtime::SettingError("the " + std::string(MethodName(method)) +
                                " saw's settings: diameter " + std::to_string(job.d_main) +
                                " mm, option " + std::to_string(option.vers) + ": " + e.what());
  }
  if (time.seconds_per_log > 0.0) time.value_per_hour = value * 3600.0 / time.seconds_per_log;
  return time;
}

}  // namespace millplan::report
