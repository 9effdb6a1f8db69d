#include "report/task_schemes.h"

#include <SQLiteCpp/Statement.h>

#include <map>

#include "launch/column_reader.h"
#include "launch/cutting_database.h"

namespace millplan::report {
namespace {

constexpr char kMovingSql[] =
    "select * from moving where nn_task = :nn_task order by d_main, vers, nn";
// Every size a row refers to, whatever its dimensions: the report shows what
// was written, and a size with a zero dimension would still be drawn.
constexpr char kBoardSizesSql[] =
    "select * from mov where nn in (select nn_mov from moving where nn_task = :nn_task)";

std::vector<MovingRow> ReadMovingRows(SQLite::Database& db, int32_t nn_task) {
  SQLite::Statement query(db, kMovingSql);
  query.bind(":nn_task", nn_task);
  std::vector<MovingRow> rows;
  while (query.executeStep()) {
    MovingRow row;
    row.nn = ReadInt(query, "moving", "nn");
    row.nn_task = ReadInt(query, "moving", "nn_task");
    row.nn_mov = ReadInt(query, "moving", "nn_mov");
    row.d_main = ReadInt(query, "moving", "d_main");
    row.topx = ReadInt(query, "moving", "topx");
    row.leftx = ReadInt(query, "moving", "leftx");
    row.turn = ReadBool(query, "moving", "turn");
    row.vers = ReadInt(query, "moving", "vers");
    rows.push_back(row);
  }
  return rows;
}

std::map<int32_t, SizeItem> ReadBoardSizes(SQLite::Database& db, int32_t nn_task) {
  SQLite::Statement query(db, kBoardSizesSql);
  query.bind(":nn_task", nn_task);
  std::map<int32_t, SizeItem> sizes;
  while (query.executeStep()) {
    SizeItem size;
    size.nn = ReadInt(query, "mov", "nn");
    size.nn_task = ReadInt(query, "mov", "nn_task");
    size.h = ReadInt(query, "mov", "h");
    size.w = ReadInt(query, "mov", "w");
    size.l = ReadInt(query, "mov", "l");
    size.stoim = ReadReal(query, "mov", "stoim");
    size.q = ReadBool(query, "mov", "q");
    sizes[size.nn] = size;
  }
  return sizes;
}

DiameterSchemes& DiameterOf(TaskSchemes& schemes, const TaskContext& context, int32_t d_main) {
  if (!schemes.diameters.empty() && schemes.diameters.back().job.d_main == d_main) {
    return schemes.diameters.back();
  }
  std::optional<DiameterJob> job = MakeDiameterJob(context, d_main);
  if (!job) {
    throw ReportError("task " + std::to_string(context.task.nn_task) +
                      " does not hold exactly one circ row for diameter " +
                      std::to_string(d_main));
  }
  schemes.diameters.push_back({*job, {}});
  return schemes.diameters.back();
}

}  // namespace

const char* MethodName(Method method) { return method == Method::kBand ? "band" : "radial"; }

TaskSchemes LoadTaskSchemes(const std::string& db_path, int32_t nn_task, Method method) {
  CuttingDatabase database(db_path);
  TaskContext context;
  context.task = database.ReadTaskRow(nn_task);
  context.circ_rows = database.ReadCircRows(nn_task);
  const std::map<int32_t, SizeItem> sizes = ReadBoardSizes(database.connection(), nn_task);

  TaskSchemes schemes;
  schemes.method = method;
  schemes.task = context.task;
  for (const MovingRow& row : ReadMovingRows(database.connection(), nn_task)) {
    const auto size = sizes.find(row.nn_mov);
    if (size == sizes.end()) {
      throw ReportError("moving row " + std::to_string(row.nn) + " refers to size " +
                        std::to_string(row.nn_mov) + ", which mov does not hold");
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
