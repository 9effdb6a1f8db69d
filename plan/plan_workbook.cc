#include "plan/plan_workbook.h"
#include "report/output_file.h"

#include <utility>

#include "report/report_workbook.h"

namespace millplan::plan {
namespace {

using workbook::Cell;
using workbook::ColumnOf;
using workbook::Number;
using workbook::Total;

// Per log of an option line: a plan saws every log of an option alike.
double AveragePerLog(double amount, int32_t logs) { return logs > 0 ? amount / logs : 0.0; }

std::vector<ColumnOf<OptionLine>> OptionSheetColumns() {
  return {
      {{"d_main", "Ø, mm"}, [](const OptionLine& l) { return Number(l.d_main); }},
      {{"vers", "option (vers)"}, [](const OptionLine& l) { return Number(l.vers); }},
      {{"pattern", "pattern"},
       [](const OptionLine& l) {
         return workbook::Cell(std::string(l.generated ? "generated" : "rules"));
       }},
      {{"logs", "logs", 0, "", Total::kSum}, [](const OptionLine& l) { return Number(l.logs); }},
      {{"boards_per_log", "boards per log"},
       [](const OptionLine& l) {
         return Number(AveragePerLog(static_cast<double>(l.boards), l.logs));
       }},
      {{"boards", "boards", 0, "{logs}*{boards_per_log}", Total::kSum},
       [](const OptionLine& l) { return Number(static_cast<double>(l.boards)); }},
      {{"value_per_log", "value per log, price × m³", 3},
       [](const OptionLine& l) { return Number(AveragePerLog(l.value, l.logs)); }},
      {{"value", "value, price × m³", 3, "{logs}*{value_per_log}", Total::kSum},
       [](const OptionLine& l) { return Number(l.value); }},
      {{"log_price", "price of a log, price × m³", 3},
       [](const OptionLine& l) { return Number(AveragePerLog(l.log_cost, l.logs)); }},
      {{"log_cost", "log cost, price × m³", 3, "{logs}*{log_price}", Total::kSum},
       [](const OptionLine& l) { return Number(l.log_cost); }},
      {{"profit", "profit, price × m³", 3, "{value}-{log_cost}", Total::kSum},
       [](const OptionLine& l) { return Number(l.value - l.log_cost); }},
  };
}

// Saw time of the options on the saw of their method.
std::vector<ColumnOf<OptionLine>> SawTimeSheetColumns() {
  return {
      {{"seconds_per_log", "saw time per log, s", 1},
       [](const OptionLine& l) { return Number(l.seconds_per_log); }},
      {{"saw_hours", "saw time, h", 2, "{logs}*{seconds_per_log}/3600", Total::kSum},
       [](const OptionLine& l) { return Number(l.saw_hours()); }},
  };
}

std::vector<ColumnOf<ShiftTotal>> ShiftSheetColumns() {
  return {
      {{"totals", "totals"}, [](const ShiftTotal& t) { return Cell{t.name}; }},
      {{"logs", "logs", 1}, [](const ShiftTotal& t) { return Number(t.logs); }},
      {{"boards", "boards", 1}, [](const ShiftTotal& t) { return Number(t.boards); }},
      {{"board_volume", "board volume, m³", 3},
       [](const ShiftTotal& t) { return Number(t.board_volume); }},
      {{"value", "value, price × m³", 3}, [](const ShiftTotal& t) { return Number(t.value); }},
      {{"saw_hours", "saw time, h", 2}, [](const ShiftTotal& t) { return Number(t.saw_hours); }},
      {{"setup_hours", "set-ups, h", 2}, [](const ShiftTotal& t) { return Number(t.setup_hours); }},
  };
}

// The size of an order line in its three columns, as the order file gives it.
template <typename Line>
std::vector<ColumnOf<Line>> SizeSheetColumns() {
  return {
      {{"h", "h, mm"}, [](const Line& l) { return Number(l.h); }},
      {{"w", "w, mm"}, [](const Line& l) { return Number(l.w); }},
      {{"l", "l, mm"}, [](const Line& l) { return Number(l.l); }},
  };
}

std::vector<ColumnOf<SizeFill>> FillSheetColumns() {
  std::vector<ColumnOf<SizeFill>> columns = SizeSheetColumns<SizeFill>();
  columns.insert(columns.end(),
                 {
                     {{"wanted", "wanted (min), boards", 0, "", Total::kSum},
                      [](const SizeFill& f) { return Number(f.wanted); }},
                     {{"max", "max, boards"},
                      [](const SizeFill& f) { return f.max ? Number(*f.max) : Cell{}; }},
                     {{"planned", "planned, boards", 0, "", Total::kSum},
                      [](const SizeFill& f) { return Number(static_cast<double>(f.planned)); }},
                     {{"short", "short, boards", 0, "MAX(0,{wanted}-{planned})", Total::kSum},
                      [](const SizeFill& f) { return Number(static_cast<double>(f.short_by)); }},
                 });
  return columns;
}

std::vector<ColumnOf<DiameterLogs>> LogsSheetColumns() {
  return {
      {{"d_main", "Ø, mm"}, [](const DiameterLogs& d) { return Number(d.d_main); }},
      {{"yard", "in the yard, logs", 0, "", Total::kSum},
       [](const DiameterLogs& d) { return Number(d.yard); }},
      {{"sawn", "sawn, logs", 0, "", Total::kSum},
       [](const DiameterLogs& d) { return Number(d.sawn); }},
      {{"left", "left, logs", 0, "{yard}-{sawn}", Total::kSum},
       [](const DiameterLogs& d) { return Number(d.left); }},
  };
}

std::vector<ColumnOf<LineCost>> CostingSheetColumns(Objective objective) {
  const std::string worth = WorthName(objective);
  std::vector<ColumnOf<LineCost>> columns = SizeSheetColumns<LineCost>();
  columns.insert(
      columns.end(),
      {
          {{"wanted", "wanted (min), boards"}, [](const LineCost& c) { return Number(c.wanted); }},
          {{"boards", "boards short for the minimum (they count before its cost)"},
           [](const LineCost& c) { return Number(static_cast<double>(c.boards)); }},
          {{"cost", "cost of the minimum (" + worth + "), price × m³", 3},
           [](const LineCost& c) { return Number(c.cost); }},
          {{"logs", "logs of the minimum"},
           [](const LineCost& c) { return Number(static_cast<double>(c.logs)); }},
          {{"one_more", "one board more (" + worth + "), price × m³", 3},
           [](const LineCost& c) {
             return c.one_more_cost ? Number(*c.one_more_cost) : Cell{std::string("cannot")};
           }},
          {{"one_more_logs", "logs of one more"},
           [](const LineCost& c) {
             return c.one_more_logs ? Number(static_cast<double>(*c.one_more_logs)) : Cell{};
           }},
          {{"optimal", "solves proven optimal (1: yes, 0: estimate)"},
           [](const LineCost& c) { return Number(c.proven_optimal ? 1 : 0); }},
          {{"gap", "an estimate's costs within ±, price × m³", 3},
           [](const LineCost& c) { return Number(c.gap); }},
      });
  return columns;
}

// One figure of both plans of a what-if.
struct Figure {
  std::string name;
  double now = 0.0;
  double with = 0.0;
};

std::vector<ColumnOf<Figure>> FigureSheetColumns() {
  return {
      {{"figure", "figure"}, [](const Figure& f) { return Cell{f.name}; }},
      {{"now", "current order", 3}, [](const Figure& f) { return Number(f.now); }},
      {{"with", "with the new order", 3}, [](const Figure& f) { return Number(f.with); }},
      {{"change", "change", 3, "{with}-{now}"},
       [](const Figure& f) { return Number(f.with - f.now); }},
  };
}

std::vector<ColumnOf<DiameterChange>> ChangeSheetColumns() {
  return {
      {{"d_main", "Ø, mm"}, [](const DiameterChange& c) { return Number(c.d_main); }},
      {{"sawn_now", "logs now", 0, "", Total::kSum},
       [](const DiameterChange& c) { return Number(c.sawn_now); }},
      {{"sawn_with", "logs with the new order", 0, "", Total::kSum},
       [](const DiameterChange& c) { return Number(c.sawn_with); }},
      {{"value_now", "value now, price × m³", 3, "", Total::kSum},
       [](const DiameterChange& c) { return Number(c.value_now); }},
      {{"value_with", "value with the new order, price × m³", 3, "", Total::kSum},
       [](const DiameterChange& c) { return Number(c.value_with); }},
      {{"options_now", "options now"}, [](const DiameterChange& c) { return Cell{c.options_now}; }},
      {{"options_with", "options with the new order"},
       [](const DiameterChange& c) { return Cell{c.options_with}; }},
  };
}

}  // namespace

workbook::Table OptionsTable(const PlanSummary& summary, const std::string& suffix, bool timed) {
  std::vector<ColumnOf<OptionLine>> columns = OptionSheetColumns();
  if (timed) {
    const std::vector<ColumnOf<OptionLine>> saw_time = SawTimeSheetColumns();
    columns.insert(columns.end(), saw_time.begin(), saw_time.end());
  }
  return workbook::MakeTable("Plan" + suffix, columns, summary.options);
}

std::vector<ColumnOf<RunStep>> RunSheetColumns() {
  return {
      {{"shift", "shift"}, [](const RunStep& s) { return Number(s.shift); }},
      {{"from", "from, h:mm"}, [](const RunStep& s) { return Cell{ClockText(s.start_seconds)}; }},
      {{"to", "to, h:mm"}, [](const RunStep& s) { return Cell{ClockText(s.end_seconds)}; }},
      {{"d_main", "Ø, mm"}, [](const RunStep& s) { return Number(s.d_main); }},
      {{"vers", "option (vers)"}, [](const RunStep& s) { return Number(s.vers); }},
      {{"logs", "logs", 0, "", Total::kSum}, [](const RunStep& s) { return Number(s.logs); }},
      {{"set_up", "set-up"},
       [](const RunStep& s) { return Cell{std::string(s.set_up ? "yes" : "")}; }},
  };
}

workbook::Table RunSequenceTable(const RunSequence& sequence) {
  return workbook::MakeTable("Run sequence", RunSheetColumns(), sequence.steps);
}

workbook::Table ShiftTotalsTable(const PlanSummary& summary, const Shifts& shifts) {
  return workbook::MakeTable("Shift totals", ShiftSheetColumns(), ShiftTotals(summary, shifts));
}

workbook::Table FillTable(const PlanSummary& summary, const std::string& suffix) {
  return workbook::MakeTable("Order fill" + suffix, FillSheetColumns(), summary.fills);
}

workbook::Table LogsTable(const PlanSummary& summary, const std::string& suffix) {
  return workbook::MakeTable("Logs" + suffix, LogsSheetColumns(), summary.diameters);
}

workbook::Table CostingTable(Objective objective, const OrderCosting& costing) {
  return workbook::MakeTable("Costing", CostingSheetColumns(objective), costing.lines);
}

workbook::Table WhatIfTable(const PlanSummary& now, const PlanSummary& with) {
  const std::vector<Figure> figures{
      {"value, price × m³", now.value, with.value},
      {"log cost, price × m³", now.log_cost, with.log_cost},
      {"profit, price × m³", now.profit(), with.profit()},
      {"logs sawn", static_cast<double>(now.logs_sawn), static_cast<double>(with.logs_sawn)},
      {"boards", static_cast<double>(now.boards), static_cast<double>(with.boards)},
      {"boards short", static_cast<double>(now.boards_short),
       static_cast<double>(with.boards_short)},
  };
  return workbook::MakeTable("What-if", FigureSheetColumns(), figures);
}

// The boards beyond the order's minimum priced at stock: how many, what they
// lose against the list price, and the plan's worth at list and at stock price.
workbook::Table SurplusTable(const PlanSummary& summary, const std::string& suffix) {
  struct Line {
    std::string name;
    double amount = 0.0;
  };
  const std::vector<ColumnOf<Line>> columns{
      {{"figure", "figure"}, [](const Line& l) { return Cell{l.name}; }},
      {{"amount", "amount", 3}, [](const Line& l) { return Number(l.amount); }},
  };
  const std::vector<Line> lines{
      {"boards beyond the order at stock price", static_cast<double>(summary.surplus_boards)},
      {"what they lose at stock price, price × m³", -summary.surplus_markdown},
      {"value at list price, price × m³", summary.value},
      {"value at stock price, price × m³", summary.value - summary.surplus_markdown},
  };
  return workbook::MakeTable("Surplus" + suffix, columns, lines);
}

workbook::Table ChangesTable(const WhatIf& what_if) {
  return workbook::MakeTable("Changes, new order", ChangeSheetColumns(), what_if.changes);
}

std::vector<workbook::Table> PlanTables(const PlanHeading& heading, const PlanSummary& summary,
                                        const PlanQuestions& questions) {
  std::vector<workbook::Table> tables{OptionsTable(summary, "", heading.timed), FillTable(summary),
                                      LogsTable(summary)};
  if (summary.surplus_markdown > 0.0) tables.push_back(SurplusTable(summary));
  if (heading.shifts) tables.push_back(ShiftTotalsTable(summary, *heading.shifts));
  if (heading.sequence) tables.push_back(RunSequenceTable(*heading.sequence));
  if (questions.costing != nullptr) {
    tables.push_back(CostingTable(heading.objective, *questions.costing));
  }
  if (questions.what_if != nullptr) {
    const PlanSummary& with = questions.what_if->summary;
    const std::string suffix = ", new order";
    tables.push_back(WhatIfTable(summary, with));
    tables.push_back(OptionsTable(with, suffix, heading.timed));
    tables.push_back(FillTable(with, suffix));
    tables.push_back(LogsTable(with, suffix));
    if (with.surplus_markdown > 0.0) tables.push_back(SurplusTable(with, suffix));
    tables.push_back(ChangesTable(*questions.what_if));
  }
  const std::string title = "Plan for task " + std::to_string(heading.nn_task) + ", objective " +
                            ObjectiveName(heading.objective);
  for (workbook::Table& table : tables) {
    table.title = title;
    table = report::TableInCurrency(std::move(table), heading.currency);
  }
  return tables;
}

std::filesystem::path WritePlanWorkbook(const PlanHeading& heading, const PlanSummary& summary,
                                        const std::filesystem::path& out_dir,
                                        const PlanQuestions& questions) {
  workbook::Workbook book(out_dir / "plan.xlsx");
  for (const workbook::Table& table : PlanTables(heading, summary, questions)) {
    workbook::WriteTable(book, table);
  }
  report::WriteOutputFile(book.path(), book.Close());
  return book.path();
}

}  // namespace millplan::plan
