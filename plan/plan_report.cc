#include "plan/plan_report.h"

#include <fstream>
#include <map>
#include <iomanip>
#include <sstream>
#include <stdexcept>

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
      out << (stage.stopped_by_time_limit ? "stopped by the time limit" : "stopped")
          << ", gap " << Fixed(100.0 * stage.gap, 4) << " % (objective " << Fixed(stage.objective, 4)
          << ", bound " << Fixed(stage.bound, 4) << ")";
    }
    out << " in " << Fixed(stage.seconds, 2) << " s\n";
  }
  return out.str();
}

// A fixed-width text table: right-aligned columns sized to their widest cell.
class TextTable {
 public:
  explicit TextTable(std::vector<std::string> header) { rows_.push_back(std::move(header)); }
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  std::string Text(const std::string& indent) const {
    std::vector<size_t> widths(rows_.front().size(), 0);
    for (const auto& row : rows_) {
      for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    std::ostringstream out;
    for (const auto& row : rows_) {
      out << indent;
      for (size_t i = 0; i < row.size(); ++i) {
        out << (i == 0 ? "" : "  ") << std::setw(static_cast<int>(widths[i])) << row[i];
      }
      out << "\n";
    }
    return out.str();
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }

// A table as its header row, then its rows, in text and in a page.
using Rows = std::vector<std::vector<std::string>>;

std::string TextOf(const Rows& rows) {
  TextTable table(rows.front());
  for (size_t i = 1; i < rows.size(); ++i) table.Add(rows[i]);
  return table.Text("  ");
}

std::string HtmlOf(const Rows& rows) {
  std::ostringstream html;
  html << "<table>\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    html << "<tr>";
    for (const std::string& cell : rows[i]) {
      const char* tag = i == 0 ? "th" : "td";
      html << "<" << tag << ">" << report::EscapeMarkup(cell) << "</" << tag << ">";
    }
    html << "</tr>\n";
  }
  html << "</table>\n";
  return html.str();
}

std::string Signed(double change, int digits) {
  return (change > 0.0 ? "+" : "") + Fixed(change, digits);
}
std::string Signed(int64_t change) { return (change > 0 ? "+" : "") + std::to_string(change); }

// Log prices and profit are shown where they count: under the profit
// objective, or when the yard gives prices.
bool ShowsCost(Objective objective, const PlanSummary& summary) {
  return objective == Objective::kProfit || summary.log_cost != 0.0;
}

std::string TotalLine(Objective objective, const PlanSummary& summary) {
  std::string line = std::to_string(summary.logs_sawn) + " logs, " +
                     std::to_string(summary.boards) + " boards, value " + Fixed(summary.value, 3);
  if (ShowsCost(objective, summary)) {
    line += ", log cost " + Fixed(summary.log_cost, 3) + ", profit " + Fixed(summary.profit(), 3);
  }
  return line;
}

Rows FillRows(const PlanSummary& summary) {
  Rows rows{{"size", "wanted", "max", "planned", "short"}};
  for (const SizeFill& size : summary.fills) {
    rows.push_back({SizeText(size.h, size.w, size.l), std::to_string(size.wanted), MaxText(size),
                    std::to_string(size.planned), std::to_string(size.short_by)});
  }
  return rows;
}

Rows CostingRows(Objective objective, const OrderCosting& costing) {
  Rows rows{{"size", "wanted", std::string("cost (") + WorthName(objective) + ")", "logs",
             "one more board", "its logs"}};
  for (const LineCost& line : costing.lines) {
    rows.push_back({SizeText(line.h, line.w, line.l), std::to_string(line.wanted),
                    Fixed(line.cost, 3), Signed(line.logs),
                    line.one_more_cost ? Fixed(*line.one_more_cost, 3) : "cannot",
                    line.one_more_logs ? Signed(*line.one_more_logs) : "-"});
  }
  return rows;
}

Rows SideBySideRows(Objective objective, const PlanSummary& now, const PlanSummary& with) {
  Rows rows{{"", "current", "with new order", "change"}};
  auto add_amount = [&](const char* name, double a, double b) {
    rows.push_back({name, Fixed(a, 3), Fixed(b, 3), Signed(b - a, 3)});
  };
  auto add_count = [&](const char* name, int64_t a, int64_t b) {
    rows.push_back({name, std::to_string(a), std::to_string(b), Signed(b - a)});
  };
  add_amount("value", now.value, with.value);
  if (ShowsCost(objective, now) || ShowsCost(objective, with)) {
    add_amount("log cost", now.log_cost, with.log_cost);
    add_amount("profit", now.profit(), with.profit());
  }
  add_count("logs sawn", now.logs_sawn, with.logs_sawn);
  add_count("boards", now.boards, with.boards);
  add_count("boards short", now.boards_short, with.boards_short);
  return rows;
}

Rows ChangeRows(const WhatIf& what_if) {
  Rows rows{{"diameter", "logs now", "logs with", "value now", "value with", "options now",
             "options with"}};
  for (const DiameterChange& change : what_if.changes) {
    rows.push_back({std::to_string(change.d_main), std::to_string(change.sawn_now),
                    std::to_string(change.sawn_with), Fixed(change.value_now, 3),
                    Fixed(change.value_with, 3), change.options_now, change.options_with});
  }
  return rows;
}

std::string CostingNote(const OrderCosting& costing) {
  return costing.proven_optimal()
             ? ""
             : "Some solves were stopped before their optimum: those costs are estimates.";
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
  out << "Cost of the order (each line's minimum: the " << WorthName(objective)
      << " the plan gives up for it; one board more of the size)\n"
      << TextOf(CostingRows(objective, costing));
  if (costing.one_more_hour) out << OneMoreHourLine(*costing.one_more_hour, objective) << "\n";
  if (const std::string note = CostingNote(costing); !note.empty()) out << note << "\n";
  return out.str();
}

std::string WhatIfText(Objective objective, const PlanSummary& now, const WhatIf& what_if,
                       const std::string& new_order, double shift_hours) {
  std::ostringstream out;
  out << "What if the order " << new_order << " is taken too\n"
      << TextOf(SideBySideRows(objective, now, what_if.summary)) << "\n"
      << "Combined order fill\n"
      << TextOf(FillRows(what_if.summary)) << "\n";
  if (what_if.changes.empty()) {
    out << "No diameter changes.\n";
  } else {
    out << "Diameters that change\n" << TextOf(ChangeRows(what_if)) << "\n";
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
  const bool shows_cost = ShowsCost(heading.objective, summary);
  for (const DiameterLogs& diameter : summary.diameters) {
    if (diameter.sawn == 0) continue;
    out << "Diameter " << diameter.d_main << " mm\n";
    Rows rows{{"option", "logs", "boards", "value"}};
    if (shows_cost) rows[0].insert(rows[0].end(), {"log cost", "profit"});
    if (heading.timed) rows[0].insert(rows[0].end(), {"s/log", "saw h"});
    for (const OptionLine& line : summary.options) {
      if (line.d_main != diameter.d_main) continue;
      std::vector<std::string>& row = rows.emplace_back(std::vector<std::string>{
          std::to_string(line.vers), std::to_string(line.logs), std::to_string(line.boards),
          Fixed(line.value, 3)});
      if (shows_cost) {
        row.insert(row.end(), {Fixed(line.log_cost, 3), Fixed(line.value - line.log_cost, 3)});
      }
      if (heading.timed) {
        row.insert(row.end(), {Fixed(line.seconds_per_log, 1), Fixed(line.saw_hours(), 2)});
      }
    }
    out << TextOf(rows) << "\n";
  }
  if (summary.options.empty()) out << "No logs are sawn.\n\n";

  out << "Order fill\n" << TextOf(FillRows(summary)) << "\n";

  out << "Logs\n";
  TextTable logs({"diameter", "yard", "sawn", "left"});
  for (const DiameterLogs& diameter : summary.diameters) {
    logs.Add({std::to_string(diameter.d_main), std::to_string(diameter.yard),
              std::to_string(diameter.sawn), std::to_string(diameter.left)});
  }
  out << logs.Text("  ") << "\n";

  out << "Total: " << TotalLine(heading.objective, summary) << "\n";
  if (heading.timed) out << SawTimeLine(summary, heading.shifts) << "\n";
  if (heading.shifts) out << "Shift totals\n" << TextOf(ShiftTable(summary, *heading.shifts));
  if (!summary.filled()) {
    out << "The order cannot be filled: " << summary.boards_short << " boards short\n";
    if (heading.shifts && heading.to_fill) {
      out << HoursToFillLine(summary, *heading.shifts, *heading.to_fill) << "\n";
    }
  }
  out << SolverLines(solution);
  return out.str();
}

namespace {

// The columns of plan.csv after `scenario`: saw time, board volume, hours.
enum SawColumn { kSecondsPerLog, kSawHours, kBoardVolume, kHoursAvailable, kSawColumns };

// The saw-time fields of a row, each after a comma.
std::string SawFields(const std::map<SawColumn, std::string>& fields) {
  std::string text;
  for (int column = 0; column < kSawColumns; ++column) {
    const auto found = fields.find(static_cast<SawColumn>(column));
    text += "," + (found != fields.end() ? found->second : std::string());
  }
  return text;
}

// The rows of one plan, each ending with the scenario they belong to and
// then the saw-time fields.
std::string SummaryCsvRows(const PlanSummary& summary, const std::string& scenario,
                           const PlanHeading& heading) {
  std::ostringstream out;
  for (const OptionLine& line : summary.options) {
    out << "option," << line.d_main << "," << line.vers << ",,,," << line.logs << ","
        << line.boards << "," << Fixed(line.value, 6) << ",,,,,,," << Fixed(line.log_cost, 6)
        << "," << Fixed(line.value - line.log_cost, 6) << ",,," << scenario
        << SawFields({{kSecondsPerLog, Fixed(line.seconds_per_log, 3)},
                      {kSawHours, Fixed(line.saw_hours(), 6)},
                      {kBoardVolume, Fixed(line.board_volume, 6)}})
        << "\n";
  }
  for (const SizeFill& fill : summary.fills) {
    out << "size,,," << fill.h << "," << fill.w << "," << fill.l << ",,,," << fill.wanted << ","
        << (fill.max ? std::to_string(*fill.max) : "") << "," << fill.planned << ","
        << fill.short_by << ",,,,,,," << scenario << SawFields({}) << "\n";
  }
  for (const DiameterLogs& diameter : summary.diameters) {
    out << "diameter," << diameter.d_main << ",,,,," << diameter.sawn << ",,,,,,,"
        << diameter.yard << "," << diameter.left << ",,,,," << scenario << SawFields({}) << "\n";
  }
  std::map<SawColumn, std::string> totals{{kSawHours, Fixed(summary.saw_hours(), 6)},
                                          {kBoardVolume, Fixed(summary.board_volume, 6)}};
  if (heading.shifts) totals[kHoursAvailable] = Fixed(heading.shifts->available(), 6);
  out << "total,,,,,," << summary.logs_sawn << "," << summary.boards << ","
      << Fixed(summary.value, 6) << ",,,," << summary.boards_short << ",,,"
      << Fixed(summary.log_cost, 6) << "," << Fixed(summary.profit(), 6) << ",,," << scenario
      << SawFields(totals) << "\n";
  if (heading.shifts) {
    // The plan's totals spread evenly over its shifts.
    const double shifts = heading.shifts->count;
    out << "shift,,,,,," << Fixed(summary.logs_sawn / shifts, 3) << ","
        << Fixed(summary.boards / shifts, 3) << "," << Fixed(summary.value / shifts, 6)
        << ",,,,,,,,,,," << scenario
        << SawFields({{kSawHours, Fixed(summary.saw_hours() / shifts, 6)},
                      {kBoardVolume, Fixed(summary.board_volume / shifts, 6)},
                      {kHoursAvailable, Fixed(heading.shifts->hours, 6)}})
        << "\n";
  }
  return out.str();
}

// The fewest hours that fill an order: its rows `to_fill`, what stays short
// even so in `short`.
std::string ToFillCsvRow(const HoursToFill& to_fill, const std::string& scenario) {
  return "to_fill,,,,,,,,,,,," + std::to_string(to_fill.boards_short) + ",,,,,,," + scenario +
         SawFields({{kSawHours, Fixed(to_fill.saw_hours, 6)}}) + "\n";
}

}  // namespace

std::string PlanCsv(const PlanSummary& summary, const PlanQuestions& questions,
                    const PlanHeading& heading) {
  std::ostringstream out;
  out << "kind,d_main,vers,h,w,l,logs,boards,value,wanted,max,planned,short,yard,left,"
         "log_cost,profit,cost,one_more,scenario,"
      << kShiftCsvColumns << "\n"
      << SummaryCsvRows(summary, "", heading);
  if (heading.to_fill && !summary.filled()) out << ToFillCsvRow(*heading.to_fill, "");
  if (questions.costing != nullptr) {
    for (const LineCost& line : questions.costing->lines) {
      out << "cost,,," << line.h << "," << line.w << "," << line.l << "," << line.logs << ",,,"
          << line.wanted << ",,,,,,,," << Fixed(line.cost, 6) << ","
          << (line.one_more_cost ? Fixed(*line.one_more_cost, 6) : "cannot") << ","
          << SawFields({}) << "\n";
    }
    if (const std::optional<HourValue>& hour = questions.costing->one_more_hour) {
      out << "hour,,,,,," << hour->logs << ",,,,,,,,,,," << Fixed(hour->worth, 6) << ",,"
          << SawFields({{kHoursAvailable, Fixed(hour->hours + 1.0, 6)}}) << "\n";
    }
  }
  if (questions.what_if != nullptr) {
    out << SummaryCsvRows(questions.what_if->summary, "with-new-order", heading);
    if (questions.what_if->hours_with) {
      out << ToFillCsvRow(*questions.what_if->hours_with, "with-new-order");
    }
  }
  return out.str();
}

std::string PlanHtml(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution, const PlanQuestions& questions) {
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Plan, task "
       << heading.nn_task << "</title>\n<style>\n"
       << "body { font-family: \"DejaVu Sans\", Arial, sans-serif; margin: 1.5em; color: #222; }\n"
       << "table { border-collapse: collapse; margin: 0.5em 0 1em; }\n"
       << "th, td { padding: 0.2em 0.7em; text-align: right; border-bottom: 1px solid #e4e4e4; }\n"
       << "th { background: #f3f3f3; }\ntd.bad, p.bad { color: #c00000; font-weight: bold; }\n"
       << ".pictures { display: flex; flex-wrap: wrap; gap: 1em; }\nfigure { margin: 0; }\n"
       << "img { width: 260px; height: auto; }\nfigcaption { font-size: 0.85em; text-align: center; }\n"
       << "</style>\n</head>\n<body>\n<h1>Plan for task " << heading.nn_task << ", objective "
       << ObjectiveName(heading.objective) << "</h1>\n";
  html << "<p>" << summary.logs_sawn << " logs sawn into " << summary.boards
       << " boards of value " << Fixed(summary.value, 3);
  if (ShowsCost(heading.objective, summary)) {
    html << "; the logs cost " << Fixed(summary.log_cost, 3) << ", profit "
         << Fixed(summary.profit(), 3);
  }
  html << ".</p>\n";
  if (!summary.filled()) {
    html << "<p class=\"bad\">The order cannot be filled: " << summary.boards_short
         << " boards short.</p>\n";
    if (heading.shifts && heading.to_fill) {
      html << "<p class=\"bad\">"
           << report::EscapeMarkup(HoursToFillLine(summary, *heading.shifts, *heading.to_fill))
           << ".</p>\n";
    }
  }
  if (heading.timed) {
    html << "<p>" << report::EscapeMarkup(SawTimeLine(summary, heading.shifts)) << ".</p>\n";
  }
  if (heading.shifts) {
    html << "<h2>Shift totals</h2>\n" << HtmlOf(ShiftTable(summary, *heading.shifts));
  }

  html << "<h2>Options sawn</h2>\n<table>\n<tr><th>Ø, mm</th><th>option (vers)</th><th>logs</th>"
          "<th>boards</th><th>value</th><th>drawing</th>"
       << (heading.timed ? "<th>saw time per log, s</th><th>saw hours</th>" : "") << "</tr>\n";
  for (const OptionLine& line : summary.options) {
    const std::string picture = report::PictureFileName(line.d_main, line.vers);
    html << "<tr>" << Cell(std::to_string(line.d_main)) << Cell(std::to_string(line.vers))
         << Cell(std::to_string(line.logs)) << Cell(std::to_string(line.boards))
         << Cell(Fixed(line.value, 3))
         << Cell("<a href=\"" + picture + "\">" + picture + "</a> · <a href=\"" +
                 report::View3dFileName(picture) + "\">3-D</a>");
    if (heading.timed) {
      html << Cell(Fixed(line.seconds_per_log, 1)) << Cell(Fixed(line.saw_hours(), 2));
    }
    html << "</tr>\n";
  }
  html << "</table>\n";

  html << "<h2>Order fill</h2>\n<table>\n<tr><th>size h×w×l, mm</th><th>wanted</th><th>max</th>"
          "<th>planned</th><th>short</th></tr>\n";
  for (const SizeFill& fill : summary.fills) {
    html << "<tr>" << Cell(SizeText(fill.h, fill.w, fill.l)) << Cell(std::to_string(fill.wanted))
         << Cell(MaxText(fill)) << Cell(std::to_string(fill.planned))
         << (fill.short_by > 0 ? "<td class=\"bad\">" + std::to_string(fill.short_by) + "</td>"
                               : Cell("0"))
         << "</tr>\n";
  }
  html << "</table>\n";

  html << "<h2>Logs</h2>\n<table>\n<tr><th>Ø, mm</th><th>yard</th><th>sawn</th><th>left</th></tr>\n";
  for (const DiameterLogs& diameter : summary.diameters) {
    html << "<tr>" << Cell(std::to_string(diameter.d_main)) << Cell(std::to_string(diameter.yard))
         << Cell(std::to_string(diameter.sawn)) << Cell(std::to_string(diameter.left)) << "</tr>\n";
  }
  html << "</table>\n";

  if (questions.costing != nullptr) {
    html << "<h2>Cost of the order</h2>\n<p>Per line, most costly first: the "
         << WorthName(heading.objective)
         << " the plan gives up for the line's minimum, the logs it adds, and what one board "
            "more of the size would cost.</p>\n"
         << HtmlOf(CostingRows(heading.objective, *questions.costing));
    if (questions.costing->one_more_hour) {
      html << "<p>"
           << report::EscapeMarkup(
                  OneMoreHourLine(*questions.costing->one_more_hour, heading.objective))
           << ".</p>\n";
    }
    if (const std::string note = CostingNote(*questions.costing); !note.empty()) {
      html << "<p>" << note << "</p>\n";
    }
  }
  if (questions.what_if != nullptr) {
    const WhatIf& what_if = *questions.what_if;
    html << "<h2>What if " << report::EscapeMarkup(questions.new_order) << " is taken too</h2>\n"
         << HtmlOf(SideBySideRows(heading.objective, summary, what_if.summary))
         << "<h3>Combined order fill</h3>\n" << HtmlOf(FillRows(what_if.summary));
    if (!what_if.changes.empty()) {
      html << "<h3>Diameters that change</h3>\n" << HtmlOf(ChangeRows(what_if));
    }
    html << "<p" << (what_if.summary.filled() ? "" : " class=\"bad\"") << ">Net effect: "
         << NetEffect(heading.objective, summary, what_if.summary) << ".</p>\n";
    if (what_if.hours_now && what_if.hours_with) {
      html << "<p>"
           << report::EscapeMarkup(ShiftsNeededLine(*what_if.hours_now, *what_if.hours_with,
                                                    heading.shifts ? heading.shifts->hours : 0.0))
           << ".</p>\n";
    }
  }

  html << "<h2>Drawings of the options sawn</h2>\n<div class=\"pictures\">\n";
  for (const OptionLine& line : summary.options) {
    const std::string picture = report::PictureFileName(line.d_main, line.vers);
    html << "<figure><a href=\"" << picture << "\"><img src=\"" << picture << "\" alt=\"Ø "
         << line.d_main << " option " << line.vers << "\"></a><figcaption>Ø " << line.d_main
         << " mm, option " << line.vers << ": " << line.logs << " logs · <a href=\""
         << report::View3dFileName(picture) << "\">3-D view</a></figcaption></figure>\n";
  }
  html << "</div>\n<pre>" << SolverLines(solution) << "</pre>\n</body>\n</html>\n";
  return html.str();
}

std::filesystem::path WritePlanFiles(const PlanHeading& heading, const PlanSummary& summary,
                                     const PlanSolution& solution,
                                     const std::filesystem::path& out_dir,
                                     const PlanQuestions& questions) {
  std::filesystem::create_directories(out_dir);
  WriteFile(out_dir / "plan.csv", PlanCsv(summary, questions, heading));
  const std::filesystem::path page = out_dir / "plan.html";
  WriteFile(page, PlanHtml(heading, summary, solution, questions));
  return page;
}

}  // namespace millplan::plan
