#include "report/task_schemes.h"

#include <map>

#include "launch/cutting_database.h"

namespace millplan::report {
namespace {

DiameterSchemes& DiameterOf(TaskSchemes& schemes, const TaskContext& context, int32_t d_main) {
  if (!schemes.diameters.empty() && schemes.diameters.back().job.d_main == d_main) {
    return schemes.diameters.back();
  }
  std::optional<DiameterJob> job = MakeDiameterJob(context, d_main);
  if (!job) {
    throw ReportError("task " + std::to_string(context.task.nn_task) +
                      " does not hold exactly one circ row for diameter " + std::to_string(d_main));
  }
  schemes.diameters.push_back({*job, {}});
  return schemes.diameters.back();
}

}  // namespace

const char* MethodName(Method method) { return method == Method::kBand ? "band" : "radial"; }

namespace {

TaskSchemes LoadSchemes(CuttingDatabase& database, int32_t nn_task, Method method,
                        const RowsSource& source) {
  TaskContext context;
  TaskRow no_row;  // a task without a row has no rows in moving either
  no_row.nn_task = nn_task;
  context.task = database.ReadTaskRow(nn_task).value_or(no_row);
  context.circ_rows = database.ReadCircRows(nn_task);
  TaskSchemes schemes = GroupTaskSchemes(method, context, database.ReadSizes(nn_task),
                                         database.ReadTaskMoving(nn_task));
  size_t next = 0;  // both lists ascend
  for (const CircRow& circ : context.circ_rows) {
    while (next < schemes.diameters.size() && schemes.diameters[next].job.d_main < circ.d_main) {
      ++next;
    }
    const bool has_rows =
        next < schemes.diameters.size() && schemes.diameters[next].job.d_main == circ.d_main;
    if (!has_rows) schemes.without_rows.push_back(circ.d_main);
  }
  if (source.kind == RowsSource::Kind::kRecorded) schemes.record = source.record;
  return schemes;
}

}  // namespace

TaskSchemes LoadTaskSchemes(const std::string& db_path, int32_t nn_task, Method method) {
  CuttingDatabase database(db_path);
  const RowsSource source = ReadRowsSource(database.connection(), nn_task);
  const SourceVerdict verdict = JudgeRowsSource(source, nn_task, method);
  if (verdict.refusal) throw ReportError(*verdict.refusal);
  TaskSchemes schemes = LoadSchemes(database, nn_task, method, source);
  if (!schemes.diameters.empty()) schemes.source_note = verdict.note;
  return schemes;
}

TaskSchemes LoadTaskSchemesAsWritten(const std::string& db_path, int32_t nn_task) {
  CuttingDatabase database(db_path);
  const RowsSource source = ReadRowsSource(database.connection(), nn_task);
  const bool known = source.kind == RowsSource::Kind::kRecorded;
  return LoadSchemes(database, nn_task, known ? source.record->method : Method::kBand, source);
}

TaskSchemes GroupTaskSchemes(Method method, const TaskContext& context,
                             const std::vector<SizeItem>& size_list,
                             const std::vector<MovingRow>& rows) {
  std::map<int32_t, SizeItem> sizes;
  for (const SizeItem& size : size_list) sizes[size.nn] = size;
  const int32_t nn_task = context.task.nn_task;

  TaskSchemes schemes;
  schemes.method = method;
  schemes.task = context.task;
  for (const MovingRow& row : rows) {
    const auto size = sizes.find(row.nn_mov);
    if (size == sizes.end()) {
      throw ReportError("moving row " + std::to_string(row.nn) + " refers to size " +
                        std::to_string(row.nn_mov) + ", which is not a size of task " +
                        std::to_string(nn_task) +
                        " in mov: the task's sizes changed after "
                        "the run that wrote its rows; run the optimiser again");
    }
    // Rows carry the diameter doubled, in half-millimetres.
    DiameterSchemes& diameter = DiameterOf(schemes, context, row.d_main / 2);
    if (diameter.options.empty() || diameter.options.back().vers != row.vers) {
      diameter.options.push_back({row.vers, {}});
    }
    diameter.options.back().boards.push_back(
        {row, size->second, PlaceBoard(method, row, size->second.h, size->second.w)});
  }
  return schemes;
}

}  // namespace millplan::report
