#include "plan/plan_report.h"

#include <fstream>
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

}  // namespace

const char* ObjectiveName(Objective objective) {
  return objective == Objective::kValue ? "value" : "logs";
}

std::string PlanText(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution) {
  std::ostringstream out;
  out << "Plan for task " << heading.nn_task << ", objective " << ObjectiveName(heading.objective)
      << (heading.objective == Objective::kValue ? " (the most value)"
                                                 : " (the fewest logs, then the most value)")
      << "\n\n";
  for (const DiameterLogs& diameter : summary.diameters) {
    if (diameter.sawn == 0) continue;
    out << "Diameter " << diameter.d_main << " mm\n";
    TextTable table({"option", "logs", "boards", "value"});
    for (const OptionLine& line : summary.options) {
      if (line.d_main != diameter.d_main) continue;
      table.Add({std::to_string(line.vers), std::to_string(line.logs),
                 std::to_string(line.boards), Fixed(line.value, 3)});
    }
    out << table.Text("  ") << "\n";
  }
  if (summary.options.empty()) out << "No logs are sawn.\n\n";

  out << "Order fill\n";
  TextTable fill({"size", "wanted", "max", "planned", "short"});
  for (const SizeFill& size : summary.fills) {
    fill.Add({SizeText(size.h, size.w, size.l), std::to_string(size.wanted), MaxText(size),
              std::to_string(size.planned), std::to_string(size.short_by)});
  }
  out << fill.Text("  ") << "\n";

  out << "Logs\n";
  TextTable logs({"diameter", "yard", "sawn", "left"});
  for (const DiameterLogs& diameter : summary.diameters) {
    logs.Add({std::to_string(diameter.d_main), std::to_string(diameter.yard),
              std::to_string(diameter.sawn), std::to_string(diameter.left)});
  }
  out << logs.Text("  ") << "\n";

  out << "Total: " << summary.logs_sawn << " logs, " << summary.boards << " boards, value "
      << Fixed(summary.value, 3) << "\n";
  if (!summary.filled()) {
    out << "The order cannot be filled: " << summary.boards_short << " boards short\n";
  }
  out << SolverLines(solution);
  return out.str();
}

std::string PlanCsv(const PlanSummary& summary) {
  std::ostringstream out;
  out << "kind,d_main,vers,h,w,l,logs,boards,value,wanted,max,planned,short,yard,left\n";
  for (const OptionLine& line : summary.options) {
    out << "option," << line.d_main << "," << line.vers << ",,,," << line.logs << ","
        << line.boards << "," << Fixed(line.value, 6) << ",,,,,,\n";
  }
  for (const SizeFill& fill : summary.fills) {
    out << "size,,," << fill.h << "," << fill.w << "," << fill.l << ",,,," << fill.wanted << ","
        << (fill.max ? std::to_string(*fill.max) : "") << "," << fill.planned << ","
        << fill.short_by << ",,\n";
  }
  for (const DiameterLogs& diameter : summary.diameters) {
    out << "diameter," << diameter.d_main << ",,,,," << diameter.sawn << ",,,,,,,"
        << diameter.yard << "," << diameter.left << "\n";
  }
  out << "total,,,,,," << summary.logs_sawn << "," << summary.boards << ","
      << Fixed(summary.value, 6) << ",,,," << summary.boards_short << ",,\n";
  return out.str();
}

std::string PlanHtml(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution) {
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
       << " boards of value " << Fixed(summary.value, 3) << ".</p>\n";
  if (!summary.filled()) {
    html << "<p class=\"bad\">The order cannot be filled: " << summary.boards_short
         << " boards short.</p>\n";
  }

  html << "<h2>Options sawn</h2>\n<table>\n<tr><th>Ø, mm</th><th>option (vers)</th><th>logs</th>"
          "<th>boards</th><th>value</th><th>drawing</th></tr>\n";
  for (const OptionLine& line : summary.options) {
    const std::string picture = report::PictureFileName(line.d_main, line.vers);
    html << "<tr>" << Cell(std::to_string(line.d_main)) << Cell(std::to_string(line.vers))
         << Cell(std::to_string(line.logs)) << Cell(std::to_string(line.boards))
         << Cell(Fixed(line.value, 3))
         << Cell("<a href=\"" + picture + "\">" + picture + "</a> · <a href=\"" +
                 report::View3dFileName(picture) + "\">3-D</a>")
         << "</tr>\n";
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
                                     const std::filesystem::path& out_dir) {
  std::filesystem::create_directories(out_dir);
  WriteFile(out_dir / "plan.csv", PlanCsv(summary));
  const std::filesystem::path page = out_dir / "plan.html";
  WriteFile(page, PlanHtml(heading, summary, solution));
  return page;
}

}  // namespace millplan::plan
