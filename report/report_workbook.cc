#include "report/report_workbook.h"
#include "report/output_file.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "report/text_format.h"

namespace millplan::report {
namespace {

using workbook::ColumnOf;
using workbook::Number;

struct OptionRow {
  const DiameterJob* job;
  const OptionReport* option;
};

// The columns of sheet "Options"; a new figure of an option is one more entry.
std::vector<ColumnOf<OptionRow>> OptionSheetColumns() {
  return {
      {{"d_main", "Ø, mm"}, [](const OptionRow& r) { return Number(r.job->d_main); }},
      {{"vers", "option (vers)"}, [](const OptionRow& r) { return Number(r.option->option.vers); }},
      {{"d_ext", "large end Ø, mm"}, [](const OptionRow& r) { return Number(r.job->d_ext); }},
      {{"sapwood", "small end Ø, mm"},
       [](const OptionRow& r) { return Number(r.job->sapwood_diameter); }},
      {{"value", "value, price × m³", 3},
       [](const OptionRow& r) { return Number(r.option->measures.value); }},
      {{"boards", "boards"},
       [](const OptionRow& r) { return Number(r.option->measures.board_count); }},
      {{"board_volume", "board volume, m³", 4},
       [](const OptionRow& r) { return Number(r.option->measures.board_volume); }},
      {{"log_volume", "log volume, m³", 4},
       [](const OptionRow& r) { return Number(r.option->measures.log_volume); }},
      {{"yield", "yield, %", 1, "IF({log_volume}>0,100*{board_volume}/{log_volume},0)"},
       [](const OptionRow& r) { return Number(100.0 * r.option->measures.yield); }},
      {{"findings", "check findings"},
       [](const OptionRow& r) { return Number(static_cast<double>(r.option->findings.size())); }},
      // The option on the saw of its method.
      {{"passes", "passes"},
       [](const OptionRow& r) { return Number(r.option->saw_time.work.passes); }},
      {{"saw_lines", "saw lines"},
       [](const OptionRow& r) { return Number(r.option->saw_time.work.saw_lines()); }},
      {{"turns", "turns"},
       [](const OptionRow& r) { return Number(r.option->saw_time.work.turns); }},
      {{"seconds_per_log", "time per log, s", 1},
       [](const OptionRow& r) { return Number(r.option->saw_time.seconds_per_log); }},
      {{"value_per_hour", "value per saw-hour, price × m³ / h", 3},
       [](const OptionRow& r) { return Number(r.option->saw_time.value_per_hour); }},
  };
}

}  // namespace

workbook::Table OptionsTable(const TaskReport& report) {
  std::vector<OptionRow> rows;
  for (const DiameterReport& diameter : report.diameters) {
    for (const OptionReport& option : diameter.options) rows.push_back({&diameter.job, &option});
  }
  workbook::Table table = workbook::MakeTable("Options", OptionSheetColumns(), rows);
  table.title = "Task " + std::to_string(report.task.nn_task) + ": sawing schemes, " +
                (report.method == Method::kBand ? "band saw" : "radial method") +
                (report.best_mode ? ", best-value mode" : "");
  return TableInCurrency(std::move(table), report.currency);
}

workbook::Table TableInCurrency(workbook::Table table, const std::string& currency) {
  if (currency.empty()) return table;
  for (workbook::Column& column : table.columns)
    column.header = InCurrency(column.header, currency);
  for (std::vector<workbook::Cell>& row : table.rows) {
    for (workbook::Cell& cell : row) {
      if (auto* text = std::get_if<std::string>(&cell)) *text = InCurrency(*text, currency);
    }
  }
  return table;
}

std::filesystem::path WriteReportWorkbook(const TaskReport& report,
                                          const std::filesystem::path& out_dir) {
  workbook::Workbook book(out_dir / "options.xlsx");
  workbook::WriteTable(book, OptionsTable(report));
  WriteOutputFile(book.path(), book.Close());
  return book.path();
}

}  // namespace millplan::report
