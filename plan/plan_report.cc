#include "plan/plan_report.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>

#include "report/output_file.h"
#include "report/page_head.h"
#include "report/render_report.h"
#include "report/table_columns.h"
#include "report/task_report.h"
#include "report/text_format.h"

namespace millplan::plan {
namespace {

using report::Fixed;

std::string SizeText(int32_t h, int32_t w, int32_t l) {
  return std::to_string(h) + "x" + std::to_string(w) + "x" + std::to_string(l);
}

std::string MaxText(const SizeFill& fill) { return fill.max ? std::to_string(*fill.max) : "-"; }

// How each solve ended, one line each.
std::string SolverLines(const PlanSolution& solution) {
  std::ostringstream out;
  for (const SolveStage& stage : solution.stages) {
    out << "CBC, " << stage.name << ": ";
    if (stage.proven_optimal) {
      out << "optimal";
    } else {
      out << (stage.stopped_by_time_limit ? "stopped by the time limit" : "stopped") << ", gap "
          << Fixed(100.0 * stage.gap, 4) << " % (objective " << Fixed(stage.objective, 4)
          << ", bound " << Fixed(stage.bound, 4) << ")";
    }
    out << " in " << Fixed(stage.seconds, 2) << " s\n";
  }
  return out.str();
}

template <typename Item>
using Columns = report::TableColumns<Item>;

// The units of the tables' money: a value is the boards' price per m³ times
// their m³; a log's cost is the logs file's price per log.
constexpr char kValueHeader[] = "value, price × m³";
constexpr char kMoneyLegend[] =
    "value: the boards' price per m³ × their volume in m³ (allowances included); log cost: the "
    "logs file's price of a log × the logs sawn; profit: value − log cost; sizes and diameters "
    "in mm, counts in logs and boards";

std::string Signed(double change, int digits) {
  return (change > 0.0 ? "+" : "") + Fixed(change, digits);
}
std::string Signed(int64_t change) { return (change > 0 ? "+" : "") + std::to_string(change); }

// Log prices and profit are shown where they count: under the profit
// objective, or when the yard gives prices.
bool ShowsCost(Objective objective, const PlanSummary& summary) {
  return objective == Objective::kProfit || summary.log_cost != 0.0;
}

// "1580 boards beyond the order at stock price: -10.230, value 192.446".
std::string SurplusText(Objective objective, const PlanSummary& summary) {
  return std::to_string(summary.surplus_boards) +
         " boards beyond the order at stock price: " + Fixed(-summary.surplus_markdown, 3) + ", " +
         WorthName(objective) + " " + Fixed(summary.worth(objective), 3);
}

std::string TotalLine(Objective objective, const PlanSummary& summary) {
  std::string line = std::to_string(summary.logs_sawn) + " logs, " +
                     std::to_string(summary.boards) + " boards, value " + Fixed(summary.value, 3);
  if (ShowsCost(objective, summary)) {
    line += ", log cost " + Fixed(summary.log_cost, 3) + ", profit " + Fixed(summary.profit(), 3);
  }
  if (summary.surplus_markdown > 0.0) line += "; " + SurplusText(objective, summary);
  return line;
}

std::string SizeTextOf(const SizeFill& fill) { return SizeText(fill.h, fill.w, fill.l); }

Columns<SizeFill> FillColumns() {
  return {
      {"size h×w×l, mm", SizeTextOf},
      {"wanted", [](const SizeFill& f) { return std::to_string(f.wanted); }},
      {"max", MaxText},
      {"planned", [](const SizeFill& f) { return std::to_string(f.planned); }},
      {"short",
       [](const SizeFill& f) { return std::to_string(f.short_by); },
       {},
       [](const SizeFill& f) { return std::string(f.short_by > 0 ? "bad" : ""); }},
  };
}

Columns<DiameterLogs> LogsColumns() {
  return {
      {"Ø, mm", [](const DiameterLogs& d) { return std::to_string(d.d_main); }},
      {"in yard", [](const DiameterLogs& d) { return std::to_string(d.yard); }},
      {"sawn", [](const DiameterLogs& d) { return std::to_string(d.sawn); }},
      {"left", [](const DiameterLogs& d) { return std::to_string(d.left); }},
  };
}

// The drawings of an option: its end view and its 3-D view, as the heading names them.
std::string PictureOf(const PlanHeading& heading, const OptionLine& line) {
  return heading.picture_prefix + report::PictureFileName(line.d_main, line.vers);
}

// The options sawn; the terminal shows them per diameter, so without the
// diameter, and the page alone links the drawings.
Columns<OptionLine> OptionColumns(const PlanHeading& heading, const PlanSummary& summary) {
  Columns<OptionLine> columns{
      {"Ø, mm", [](const OptionLine& o) { return std::to_string(o.d_main); }, {}, {}, false},
      {"option (vers)",
       [](const OptionLine& o) {
         return std::to_string(o.vers) + (o.generated ? " (generated)" : "");
       }},
      {"logs", [](const OptionLine& o) { return std::to_string(o.logs); }},
      {"boards", [](const OptionLine& o) { return std::to_string(o.boards); }},
      {kValueHeader, [](const OptionLine& o) { return Fixed(o.value, 3); }},
  };
  if (ShowsCost(heading.objective, summary)) {
    columns.push_back({"log cost", [](const OptionLine& o) { return Fixed(o.log_cost, 3); }});
    columns.push_back(
        {"profit", [](const OptionLine& o) { return Fixed(o.value - o.log_cost, 3); }});
  }
  if (heading.timed) {
    columns.push_back(
        {"saw time per log, s", [](const OptionLine& o) { return Fixed(o.seconds_per_log, 1); }});
    columns.push_back({"saw time, h", [](const OptionLine& o) { return Fixed(o.saw_hours(), 2); }});
  }
  if (heading.picture_prefix.empty()) return columns;  // no drawings to link
  columns.push_back({"drawing",
                     {},
                     [heading](const OptionLine& o) {
                       const std::string picture = PictureOf(heading, o);
                       return "<a href=\"" + picture + "\">" + picture + "</a> · <a href=\"" +
                              report::View3dFileName(picture) + "\">3-D</a>";
                     },
                     {},
                     false});
  return columns;
}

// The shift totals, a table of rows whose first column names the row.
std::string ShiftTableText(const ShiftRows& rows) {
  return report::FixedWidthText(rows, "  ", "l");
}

std::string ShiftTableHtml(const ShiftRows& rows) {
  std::vector<std::vector<report::HtmlCell>> cells;
  for (size_t i = 1; i < rows.size(); ++i) {
    std::vector<report::HtmlCell>& row = cells.emplace_back();
    for (const std::string& text : rows[i]) row.push_back({report::EscapeMarkup(text), ""});
  }
  std::vector<std::string> header;
  for (const std::string& name : rows.front()) header.push_back(report::EscapeMarkup(name));
  return report::HtmlTableOf(header, cells);
}

// Why the order is short: held to hours, which of the hours and the yard is
// the limit; else the boards short.
std::string ShortLine(const PlanHeading& heading, const PlanSummary& summary) {
  if (heading.shifts && heading.to_fill) {
    return HoursToFillLine(summary, *heading.shifts, *heading.to_fill);
  }
  return "The order cannot be filled: " + std::to_string(summary.boards_short) + " boards short";
}

// A cost a stopped solve gave is marked in its own column, with the most it may be off.
std::string Sureness(const LineCost& line) {
  if (line.proven_optimal) return "optimal";
  return line.gap > 0.0 ? "estimate ±" + Fixed(line.gap, 3) : "estimate";
}

Columns<LineCost> CostingColumns(Objective objective, bool order_short) {
  Columns<LineCost> columns{
      {"size h×w×l, mm", [](const LineCost& c) { return SizeText(c.h, c.w, c.l); }},
      {"wanted", [](const LineCost& c) { return std::to_string(c.wanted); }},
  };
  if (order_short) {
    columns.push_back(
        {"cost: boards short", [](const LineCost& c) { return std::to_string(c.boards); }});
  }
  const std::string worth = std::string(order_short ? "then " : "cost (") + WorthName(objective) +
                            (order_short ? ", price × m³" : "), price × m³");
  columns.insert(
      columns.end(),
      {
          {worth, [](const LineCost& c) { return Fixed(c.cost, 3); }},
          {"logs", [](const LineCost& c) { return Signed(c.logs); }},
          {"one more board",
           [](const LineCost& c) {
             return c.one_more_cost ? Fixed(*c.one_more_cost, 3) : std::string("cannot");
           }},
          {"its logs",
           [](const LineCost& c) { return c.one_more_logs ? Signed(*c.one_more_logs) : "-"; }},
          {"solved",
           Sureness,
           {},
           [](const LineCost& c) { return std::string(c.proven_optimal ? "" : "bad"); }},
      });
  return columns;
}

// One figure of both plans side by side.
struct Compared {
  std::string name;
  std::string now;
  std::string with;
  std::string change;
};

std::vector<Compared> SideBySide(Objective objective, const PlanSummary& now,
                                 const PlanSummary& with) {
  std::vector<Compared> rows;
  auto add_amount = [&](const std::string& name, double a, double b) {
    rows.push_back({name, Fixed(a, 3), Fixed(b, 3), Signed(b - a, 3)});
  };
  auto add_count = [&](const std::string& name, int64_t a, int64_t b) {
    rows.push_back({name, std::to_string(a), std::to_string(b), Signed(b - a)});
  };
  add_amount(kValueHeader, now.value, with.value);
  if (ShowsCost(objective, now) || ShowsCost(objective, with)) {
    add_amount("log cost", now.log_cost, with.log_cost);
    add_amount("profit", now.profit(), with.profit());
  }
  add_count("logs sawn", now.logs_sawn, with.logs_sawn);
  add_count("boards", now.boards, with.boards);
  add_count("boards short", now.boards_short, with.boards_short);
  return rows;
}

Columns<Compared> SideBySideColumns() {
  return {
      {"", [](const Compared& c) { return c.name; }},
      {"current", [](const Compared& c) { return c.now; }},
      {"with new order", [](const Compared& c) { return c.with; }},
      {"change", [](const Compared& c) { return c.change; }},
  };
}

Columns<DiameterChange> ChangeColumns() {
  return {
      {"Ø, mm", [](const DiameterChange& c) { return std::to_string(c.d_main); }},
      {"logs now", [](const DiameterChange& c) { return std::to_string(c.sawn_now); }},
      {"logs with", [](const DiameterChange& c) { return std::to_string(c.sawn_with); }},
      {"value now, price × m³", [](const DiameterChange& c) { return Fixed(c.value_now, 3); }},
      {"value with", [](const DiameterChange& c) { return Fixed(c.value_with, 3); }},
      {"options now", [](const DiameterChange& c) { return c.options_now; }},
      {"options with", [](const DiameterChange& c) { return c.options_with; }},
  };
}

// Where the drawings the page links come from.
std::string DrawingsNote(const PlanHeading& heading) {
  return heading.picture_prefix.empty()
             ? "No drawings: the method of the rows in moving is not known (no record of the "
               "run that wrote them); plan with --method band|radial to draw the options sawn."
             : "The drawings are of the options planned, drawn into this folder with this plan.";
}

// What a short order's costs mean, and what an estimate is.
std::string CostingNote(Objective objective, const OrderCosting& costing) {
  std::string note;
  if (costing.order_short) {
    const std::string worth = WorthName(objective);
    note =
        "The order cannot be filled, so the plan fills as much as it can first and a "
        "line's minimum costs boards short first: the boards the plan falls short by "
        "because of it (without the minimum it falls that many fewer short, the line "
        "itself included), then the " +
        worth +
        " the plan without the minimum earns more "
        "at those boards. That " +
        worth +
        " may be negative: without the minimum the "
        "other lines fill more of their boards, at less " +
        worth + ".";
  }
  if (!costing.proven_optimal()) {
    note += std::string(note.empty() ? "" : " ") +
            "Some solves were stopped by the time limit before their optimum: the lines "
            "marked \"estimate\" give the best costs found, not proven ones: the fewest "
            "boards short found, and the " +
            WorthName(objective) +
            " within the ± shown (the "
            "solvers' gaps); a longer --time-limit proves them.";
  }
  return note;
}

}  // namespace

const char* ObjectiveName(Objective objective) {
  switch (objective) {
    case Objective::kLogs:
      return "logs";
    case Objective::kProfit:
      return "profit";
    case Objective::kValuePerHour:
      return "value-per-hour";
    case Objective::kValue:
      break;
  }
  return "value";
}

namespace {

const char* ObjectiveMeaning(Objective objective) {
  switch (objective) {
    case Objective::kLogs:
      return "the fewest logs, then the most value";
    case Objective::kProfit:
      return "the most value less the price of the logs sawn";
    case Objective::kValuePerHour:
      return "the most value per saw-hour, then the most value at that rate";
    case Objective::kValue:
      break;
  }
  return "the most value";
}

}  // namespace

std::string NetEffect(Objective objective, const PlanSummary& now, const PlanSummary& with) {
  if (!with.filled()) {
    return "the combined order cannot be filled: " + std::to_string(with.boards_short) +
           " boards short";
  }
  const double cost = now.worth(objective) - with.worth(objective);
  const int64_t logs = with.logs_sawn - now.logs_sawn;
  const int64_t logs_count = logs < 0 ? -logs : logs;
  return "taking it " + std::string(cost > -1e-9 ? "costs " : "adds ") +
         Fixed(cost > -1e-9 ? std::max(cost, 0.0) : -cost, 3) + " of " + WorthName(objective) +
         " and " + std::to_string(logs_count) + (logs < 0 ? " fewer " : " more ") +
         (logs_count == 1 ? "log" : "logs");
}

std::string CostingText(Objective objective, const OrderCosting& costing) {
  std::ostringstream out;
  out << "Cost of the order (each line's minimum: "
      << (costing.order_short ? "the boards short, then the " : "the ") << WorthName(objective)
      << " the plan gives up for it; one board more of the size)\n"
      << report::TextTable(CostingColumns(objective, costing.order_short), costing.lines);
  if (costing.one_more_hour) out << OneMoreHourLine(*costing.one_more_hour, objective) << "\n";
  if (const std::string note = CostingNote(objective, costing); !note.empty()) {
    out << note << "\n";
  }
  return out.str();
}

std::string CostingProgressText(size_t done, size_t total, const LineCost& line) {
  const std::string boards =
      line.boards > 0 ? std::to_string(line.boards) + " boards short, then " : "";
  return "line " + std::to_string(done) + " of " + std::to_string(total) + ", " +
         SizeText(line.h, line.w, line.l) + ": cost " + boards + Fixed(line.cost, 3) + ", " +
         std::to_string(line.solves) + (line.solves == 1 ? " solve" : " solves") +
         (line.proven_optimal ? ""
                              : ", an estimate (stopped by the time limit" +
                                    (line.gap > 0.0 ? ", ±" + Fixed(line.gap, 3) : "") + ")");
}

std::string WhatIfText(Objective objective, const PlanSummary& now, const WhatIf& what_if,
                       const std::string& new_order, double shift_hours) {
  std::ostringstream out;
  out << "What if the order " << new_order << " is taken too\n"
      << report::TextTable(SideBySideColumns(), SideBySide(objective, now, what_if.summary)) << "\n"
      << "Combined order fill\n"
      << report::TextTable(FillColumns(), what_if.summary.fills) << "\n";
  if (what_if.changes.empty()) {
    out << "No diameter changes.\n";
  } else {
    out << "Diameters that change\n" << report::TextTable(ChangeColumns(), what_if.changes) << "\n";
  }
  out << "Net effect: " << NetEffect(objective, now, what_if.summary) << "\n";
  if (what_if.hours_now && what_if.hours_with) {
    out << ShiftsNeededLine(*what_if.hours_now, *what_if.hours_with, shift_hours) << "\n";
  }
  out << SolverLines(what_if.solution);
  return out.str();
}

std::string PlanText(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution) {
  std::ostringstream out;
  out << "Plan for task " << heading.nn_task << ", objective " << ObjectiveName(heading.objective)
      << " (" << ObjectiveMeaning(heading.objective) << ")\n\n";
  const Columns<OptionLine> option_columns = OptionColumns(heading, summary);
  for (const DiameterLogs& diameter : summary.diameters) {
    if (diameter.sawn == 0) continue;
    std::vector<OptionLine> sawn;
    std::copy_if(summary.options.begin(), summary.options.end(), std::back_inserter(sawn),
                 [&](const OptionLine& line) { return line.d_main == diameter.d_main; });
    out << "Diameter " << diameter.d_main << " mm\n"
        << report::TextTable(option_columns, sawn) << "\n";
  }
  if (summary.options.empty()) out << "No logs are sawn.\n\n";

  out << "Order fill (boards)\n" << report::TextTable(FillColumns(), summary.fills) << "\n";
  out << "Logs\n" << report::TextTable(LogsColumns(), summary.diameters) << "\n";

  out << "Total: " << TotalLine(heading.objective, summary) << "\n";
  if (heading.timed) out << SawTimeLine(summary, heading.shifts) << "\n";
  if (heading.shifts)
    out << "Shift totals\n" << ShiftTableText(ShiftTable(summary, *heading.shifts));
  if (heading.sequence) {
    out << RunSequenceLine(*heading.sequence) << "\n"
        << ShiftTableText(RunSequenceRows(*heading.sequence));
  }
  if (!summary.filled()) out << ShortLine(heading, summary) << "\n";
  out << "(" << kMoneyLegend << ")\n" << SolverLines(solution);
  return out.str();
}

namespace {

// plan.csv's columns; other tools read them by name, so names stay as they are.
// The saw-time columns come last.
constexpr const char* kCsvColumns[] = {"kind",
                                       "d_main",
                                       "vers",
                                       "h",
                                       "w",
                                       "l",
                                       "logs",
                                       "boards",
                                       "value",
                                       "wanted",
                                       "max",
                                       "planned",
                                       "short",
                                       "yard",
                                       "left",
                                       "log_cost",
                                       "profit",
                                       "cost",
                                       "one_more",
                                       "scenario",
                                       "estimate",
                                       "seconds_per_log",
                                       "saw_hours",
                                       "board_volume",
                                       "hours_available",
                                       "gap",
                                       "shift",
                                       "start_hours",
                                       "end_hours",
                                       "setup_seconds"};

// One line of plan.csv: the fields it has, by column name; the others stay empty.
using CsvFields = std::map<std::string, std::string>;

std::string CsvLine(const CsvFields& fields) {
  std::string line;
  size_t used = 0;
  for (const char* column : kCsvColumns) {
    if (!line.empty() || column != kCsvColumns[0]) line += ",";
    if (const auto field = fields.find(column); field != fields.end()) {
      line += field->second;
      ++used;
    }
  }
  if (used != fields.size()) throw std::logic_error("plan.csv has no such column");
  return line + "\n";
}

std::string CsvHeader() {
  std::string line;
  for (const char* column : kCsvColumns) line += (line.empty() ? "" : ",") + std::string(column);
  return line + "\n";
}

// The rows of one plan, each with the scenario it belongs to; with shifts, the
// total carries the hours available and a `shift` row the totals per shift.
std::string SummaryCsvRows(const PlanSummary& summary, const std::string& scenario,
                           const PlanHeading& heading) {
  const auto n = [](auto number) { return std::to_string(number); };
  std::string out;
  for (const OptionLine& line : summary.options) {
    // A pattern --generate made is a line of its own kind, apart from the rules' options.
    out += CsvLine({{"kind", line.generated ? "generated" : "option"},
                    {"d_main", n(line.d_main)},
                    {"vers", n(line.vers)},
                    {"logs", n(line.logs)},
                    {"boards", n(line.boards)},
                    {"value", Fixed(line.value, 6)},
                    {"log_cost", Fixed(line.log_cost, 6)},
                    {"profit", Fixed(line.value - line.log_cost, 6)},
                    {"scenario", scenario},
                    {"seconds_per_log", Fixed(line.seconds_per_log, 3)},
                    {"saw_hours", Fixed(line.saw_hours(), 6)},
                    {"board_volume", Fixed(line.board_volume, 6)}});
  }
  for (const SizeFill& fill : summary.fills) {
    out += CsvLine({{"kind", "size"},
                    {"h", n(fill.h)},
                    {"w", n(fill.w)},
                    {"l", n(fill.l)},
                    {"wanted", n(fill.wanted)},
                    {"max", fill.max ? n(*fill.max) : ""},
                    {"planned", n(fill.planned)},
                    {"short", n(fill.short_by)},
                    {"scenario", scenario}});
  }
  for (const DiameterLogs& diameter : summary.diameters) {
    out += CsvLine({{"kind", "diameter"},
                    {"d_main", n(diameter.d_main)},
                    {"logs", n(diameter.sawn)},
                    {"yard", n(diameter.yard)},
                    {"left", n(diameter.left)},
                    {"scenario", scenario}});
  }
  CsvFields total{{"kind", "total"},
                  {"logs", n(summary.logs_sawn)},
                  {"boards", n(summary.boards)},
                  {"value", Fixed(summary.value, 6)},
                  {"short", n(summary.boards_short)},
                  {"log_cost", Fixed(summary.log_cost, 6)},
                  {"profit", Fixed(summary.profit(), 6)},
                  {"scenario", scenario},
                  {"saw_hours", Fixed(summary.saw_hours(), 6)},
                  {"board_volume", Fixed(summary.board_volume, 6)}};
  if (heading.shifts) total["hours_available"] = Fixed(heading.shifts->available(), 6);
  if (summary.setups > 0) total["setup_seconds"] = Fixed(summary.setup_seconds, 3);
  out += CsvLine(total);
  if (summary.surplus_markdown > 0.0) {
    // What the boards beyond the order lose at their stock price against `value`.
    out += CsvLine({{"kind", "surplus"},
                    {"boards", n(summary.surplus_boards)},
                    {"value", Fixed(-summary.surplus_markdown, 6)},
                    {"scenario", scenario}});
  }
  if (heading.shifts) {
    // The plan's totals spread evenly over its shifts.
    const double shifts = heading.shifts->count;
    CsvFields shift{{"kind", "shift"},
                    {"logs", Fixed(summary.logs_sawn / shifts, 3)},
                    {"boards", Fixed(summary.boards / shifts, 3)},
                    {"value", Fixed(summary.value / shifts, 6)},
                    {"scenario", scenario},
                    {"saw_hours", Fixed(summary.saw_hours() / shifts, 6)},
                    {"board_volume", Fixed(summary.board_volume / shifts, 6)},
                    {"hours_available", Fixed(heading.shifts->hours, 6)}};
    if (summary.setups > 0) shift["setup_seconds"] = Fixed(summary.setup_seconds / shifts, 3);
    out += CsvLine(shift);
  }
  return out;
}

std::string CostingCsvRows(const OrderCosting& costing) {
  std::string out;
  for (const LineCost& line : costing.lines) {
    out += CsvLine({{"kind", "cost"},
                    {"h", std::to_string(line.h)},
                    {"w", std::to_string(line.w)},
                    {"l", std::to_string(line.l)},
                    {"logs", std::to_string(line.logs)},
                    {"wanted", std::to_string(line.wanted)},
                    {"short", std::to_string(line.boards)},
                    {"cost", Fixed(line.cost, 6)},
                    {"one_more", line.one_more_cost ? Fixed(*line.one_more_cost, 6) : "cannot"},
                    {"estimate", line.proven_optimal ? "0" : "1"},
                    {"gap", Fixed(line.gap, 6)}});
  }
  if (const std::optional<HourValue>& hour = costing.one_more_hour) {
    // What one more saw-hour is worth, as `cost`, with the hours it makes.
    out += CsvLine({{"kind", "hour"},
                    {"logs", std::to_string(hour->logs)},
                    {"planned", std::to_string(hour->boards)},
                    {"cost", Fixed(hour->worth, 6)},
                    {"estimate", hour->proven_optimal ? "0" : "1"},
                    {"hours_available", Fixed(hour->hours + 1.0, 6)},
                    {"gap", Fixed(hour->gap, 6)}});
  }
  return out;
}

// The run sequence: a row `run` per step, its times in hours from the start
// of its shift, the set-up it opens with in `setup_seconds` (0: none).
std::string RunCsvRows(const RunSequence& sequence) {
  std::string out;
  for (const RunStep& step : sequence.steps) {
    out += CsvLine({{"kind", "run"},
                    {"d_main", std::to_string(step.d_main)},
                    {"vers", std::to_string(step.vers)},
                    {"logs", std::to_string(step.logs)},
                    {"shift", std::to_string(step.shift)},
                    {"start_hours", Fixed(step.start_seconds / 3600.0, 6)},
                    {"end_hours", Fixed(step.end_seconds / 3600.0, 6)},
                    {"setup_seconds", Fixed(step.set_up ? sequence.setup_seconds : 0.0, 3)}});
  }
  return out;
}

// The fewest hours that fill an order: its rows `to_fill`, what stays short
// even so in `short`.
std::string ToFillCsvRow(const HoursToFill& to_fill, const std::string& scenario) {
  CsvFields fields{{"kind", "to_fill"},
                   {"short", std::to_string(to_fill.boards_short)},
                   {"scenario", scenario},
                   {"saw_hours", Fixed(to_fill.saw_hours, 6)}};
  if (to_fill.setup_seconds > 0.0) fields["setup_seconds"] = Fixed(to_fill.setup_seconds, 3);
  return CsvLine(fields);
}

}  // namespace

std::string PlanCsv(const PlanSummary& summary, const PlanQuestions& questions,
                    const PlanHeading& heading) {
  std::string out = CsvHeader() + SummaryCsvRows(summary, "", heading);
  if (heading.sequence) out += RunCsvRows(*heading.sequence);
  if (heading.to_fill && !summary.filled()) out += ToFillCsvRow(*heading.to_fill, "");
  if (questions.costing != nullptr) out += CostingCsvRows(*questions.costing);
  if (questions.what_if != nullptr) {
    out += SummaryCsvRows(questions.what_if->summary, "with-new-order", heading);
    if (questions.what_if->hours_with) {
      out += ToFillCsvRow(*questions.what_if->hours_with, "with-new-order");
    }
  }
  return out;
}

std::string PlanHtml(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution, const PlanQuestions& questions) {
  std::ostringstream html;
  const std::string style = "\n" + report::PageBodyStyle() + report::PageTableStyle("0.7em") +
                            "td.bad, p.bad { color: #c00000; font-weight: bold; }\n"
                            ".pictures { display: flex; flex-wrap: wrap; gap: 1em; }\n"
                            "figure { margin: 0; }\n"
                            "img { width: 260px; height: auto; }\n"
                            "figcaption { font-size: 0.85em; text-align: center; }\n"
                            "p.note { font-size: 0.85em; color: #555; max-width: 60em; }\n";
  html << report::PageHead("Plan, task " + std::to_string(heading.nn_task), style)
       << "<h1>Plan for task " << heading.nn_task << ", objective "
       << ObjectiveName(heading.objective) << "</h1>\n";
  html << "<p>" << summary.logs_sawn << " logs sawn into " << summary.boards << " boards of value "
       << Fixed(summary.value, 3);
  if (ShowsCost(heading.objective, summary)) {
    html << "; the logs cost " << Fixed(summary.log_cost, 3) << ", profit "
         << Fixed(summary.profit(), 3);
  }
  if (summary.surplus_markdown > 0.0) {
    html << "; " << report::EscapeMarkup(SurplusText(heading.objective, summary));
  }
  html << ".</p>\n";
  for (const std::string& note : heading.notes)
    html << "<p>" << report::EscapeMarkup(note) << "</p>\n";
  if (!summary.filled()) {
    html << "<p class=\"bad\">" << report::EscapeMarkup(ShortLine(heading, summary)) << ".</p>\n";
  }
  if (heading.timed) {
    html << "<p>" << report::EscapeMarkup(SawTimeLine(summary, heading.shifts)) << ".</p>\n";
  }
  if (heading.shifts) {
    html << "<h2>Shift totals</h2>\n" << ShiftTableHtml(ShiftTable(summary, *heading.shifts));
  }
  if (heading.sequence) {
    html << "<h2>Run sequence</h2>\n<p>" << report::EscapeMarkup(RunSequenceLine(*heading.sequence))
         << ".</p>\n"
         << ShiftTableHtml(RunSequenceRows(*heading.sequence));
  }

  html << "<h2>Options sawn</h2>\n"
       << report::HtmlTable(OptionColumns(heading, summary), summary.options)
       << "<p class=\"note\">" << kMoneyLegend << ". " << DrawingsNote(heading) << "</p>\n";
  html << "<h2>Order fill, boards</h2>\n" << report::HtmlTable(FillColumns(), summary.fills);
  html << "<h2>Logs</h2>\n" << report::HtmlTable(LogsColumns(), summary.diameters);

  if (questions.costing != nullptr) {
    const OrderCosting& costing = *questions.costing;
    html << "<h2>Cost of the order</h2>\n<p>Per line, most costly first: "
         << (costing.order_short ? "the boards short, then the " : "the ")
         << WorthName(heading.objective)
         << " the plan gives up for the line's minimum, the logs it adds, and what one board "
            "more of the size would cost.</p>\n"
         << report::HtmlTable(CostingColumns(heading.objective, costing.order_short),
                              costing.lines);
    if (questions.costing->one_more_hour) {
      html << "<p>"
           << report::EscapeMarkup(
                  OneMoreHourLine(*questions.costing->one_more_hour, heading.objective))
           << ".</p>\n";
    }
    if (const std::string note = CostingNote(heading.objective, costing); !note.empty()) {
      html << "<p>" << report::EscapeMarkup(note) << "</p>\n";
    }
  }
  if (questions.what_if != nullptr) {
    const WhatIf& what_if = *questions.what_if;
    html << "<h2>What if " << report::EscapeMarkup(questions.new_order) << " is taken too</h2>\n"
         << report::HtmlTable(SideBySideColumns(),
                              SideBySide(heading.objective, summary, what_if.summary))
         << "<h3>Combined order fill</h3>\n"
         << report::HtmlTable(FillColumns(), what_if.summary.fills);
    html << "<h3>Diameters that change</h3>\n"
         << (what_if.changes.empty() ? "<p>No diameter changes.</p>\n"
                                     : report::HtmlTable(ChangeColumns(), what_if.changes));
    html << "<p" << (what_if.summary.filled() ? "" : " class=\"bad\"")
         << ">Net effect: " << NetEffect(heading.objective, summary, what_if.summary) << ".</p>\n";
    if (what_if.hours_now && what_if.hours_with) {
      html << "<p>"
           << report::EscapeMarkup(ShiftsNeededLine(*what_if.hours_now, *what_if.hours_with,
                                                    heading.shifts ? heading.shifts->hours : 0.0))
           << ".</p>\n";
    }
  }

  if (!heading.picture_prefix.empty()) {  // else the plan drew none
    html << "<h2>Drawings of the options sawn</h2>\n<div class=\"pictures\">\n";
    for (const OptionLine& line : summary.options) {
      const std::string picture = PictureOf(heading, line);
      html << "<figure><a href=\"" << picture << "\"><img src=\"" << picture << "\" alt=\"Ø "
           << line.d_main << " option " << line.vers << "\"></a><figcaption>Ø " << line.d_main
           << " mm, option " << line.vers << ": " << line.logs << " logs · <a href=\""
           << report::View3dFileName(picture) << "\">3-D view</a></figcaption></figure>\n";
    }
    html << "</div>\n";
  }
  html << "</div>\n<pre>" << SolverLines(solution) << "</pre>\n</body>\n</html>\n";
  return report::InCurrency(html.str(), heading.currency);
}

std::filesystem::path WritePlanFiles(const PlanHeading& heading, const PlanSummary& summary,
                                     const PlanSolution& solution,
                                     const std::filesystem::path& out_dir,
                                     const PlanQuestions& questions) {
  report::MakeOutputFolder(out_dir);
  report::WriteOutputFile(out_dir / "plan.csv", PlanCsv(summary, questions, heading));
  const std::filesystem::path page = out_dir / "plan.html";
  report::WriteOutputFile(page, PlanHtml(heading, summary, solution, questions));
  return page;
}

std::vector<std::filesystem::path> WriteSawnDrawings(const report::TaskReport& searched,
                                                     const std::string& prefix,
                                                     const PlanSummary& summary,
                                                     const std::filesystem::path& out_dir) {
  report::MakeOutputFolder(out_dir);
  std::vector<std::filesystem::path> pictures;
  for (const report::DiameterReport& diameter : searched.diameters) {
    for (const report::OptionReport& option : diameter.options) {
      const bool sawn =
          std::any_of(summary.options.begin(), summary.options.end(), [&](const OptionLine& line) {
            return line.d_main == diameter.job.d_main && line.vers == option.option.vers;
          });
      if (!sawn) continue;
      report::OptionReport named = option;
      named.picture = prefix + option.picture;
      pictures.push_back(report::WriteOptionDrawings(searched.method, diameter.job, named,
                                                     searched.palette, out_dir)
                             .picture);
    }
  }
  return pictures;
}

}  // namespace millplan::plan
