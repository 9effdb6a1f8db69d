#include "report/report_index.h"

#include <sstream>

#include "report/text_format.h"

namespace millplan::report {
namespace {

constexpr char kStyle[] = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.15em; margin-top: 2em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { padding: 0.2em 0.7em; text-align: right; border-bottom: 1px solid #e4e4e4; }
th { background: #f3f3f3; }
td.bad { color: #c00000; font-weight: bold; }
p.bad { color: #c00000; font-size: 0.9em; margin: 0.2em 0; }
.pictures { display: flex; flex-wrap: wrap; gap: 1em; align-items: flex-start; }
figure { margin: 0; }
.views { display: flex; gap: 0.5em; align-items: flex-start; }
.views a { min-width: 0; }
img { max-width: 100%; height: auto; }
figcaption { font-size: 0.85em; text-align: center; }
p.note { font-size: 0.85em; color: #555; max-width: 60em; }
)";

std::string CheckCell(size_t findings) {
  if (findings == 0) return "<td>ok</td>";
  return "<td class=\"bad\">" + std::to_string(findings) + " finding(s)</td>";
}

// The option on the saw: passes, saw lines (passes and edging), turns, time
// per log and value per saw-hour.
std::string SawTimeCells(const OptionSawTime& time) {
  return "<td>" + std::to_string(time.work.passes) + "</td><td>" +
         std::to_string(time.work.saw_lines()) + "</td><td>" + std::to_string(time.work.turns) +
         "</td><td>" + Fixed(time.seconds_per_log, 1) + "</td><td>" +
         Fixed(time.value_per_hour, 3) + "</td>";
}

std::string Anchor(int32_t d_main) { return "d" + std::to_string(d_main); }

void Overview(std::ostream& html, const TaskReport& report) {
  html << "<table>\n<tr><th>Ø, mm</th><th>options</th><th>value of vers 0</th>"
          "<th>yield of vers 0</th><th>check</th></tr>\n";
  for (const DiameterReport& diameter : report.diameters) {
    size_t findings = 0;
    for (const OptionReport& option : diameter.options) findings += option.findings.size();
    const OptionReport& best = diameter.options.front();
    html << "<tr><td><a href=\"#" << Anchor(diameter.job.d_main) << "\">" << diameter.job.d_main
         << "</a></td><td>" << diameter.options.size() << "</td><td>"
         << Fixed(best.measures.value, 3) << "</td><td>" << Fixed(100.0 * best.measures.yield, 1)
         << " %</td>" << CheckCell(findings) << "</tr>\n";
  }
  html << "</table>\n";
}

void DiameterSection(std::ostream& html, const DiameterReport& diameter) {
  const DiameterJob& job = diameter.job;
  html << "<h2 id=\"" << Anchor(job.d_main) << "\">Ø " << job.d_main << " mm</h2>\n<p>Large end Ø "
       << job.d_ext << " mm, small end (sapwood) Ø " << job.sapwood_diameter << " mm, core "
       << (job.core_diameter > 0 ? "Ø " + std::to_string(job.core_diameter) + " mm" : "none")
       << ", length " << job.l << " mm: log volume "
       << Fixed(diameter.options.front().measures.log_volume, 4) << " m³.</p>\n";
  html << "<table>\n<tr><th>rank (vers)</th><th>value</th><th>boards</th><th>board volume, m³</th>"
          "<th>yield</th><th>check</th><th>drawing</th><th>passes</th><th>saw lines</th>"
          "<th>turns</th><th>time per log, s</th><th>value per saw-hour</th></tr>\n";
  for (const OptionReport& option : diameter.options) {
    const OptionMeasures& m = option.measures;
    html << "<tr><td>" << option.option.vers << "</td><td>" << Fixed(m.value, 3) << "</td><td>"
         << m.board_count << "</td><td>" << Fixed(m.board_volume, 4) << "</td><td>"
         << Fixed(100.0 * m.yield, 1) << " %</td>" << CheckCell(option.findings.size())
         << "<td><a href=\"" << option.picture << "\">" << option.picture << "</a> · <a href=\""
         << View3dFileName(option.picture) << "\">3-D</a></td>" << SawTimeCells(option.saw_time)
         << "</tr>\n";
  }
  html << "</table>\n";
  for (const OptionReport& option : diameter.options) {
    for (const Finding& finding : option.findings) {
      html << "<p class=\"bad\">" << DescribeFinding(finding) << "</p>\n";
    }
  }
  html << "<div class=\"pictures\">\n";
  for (const OptionReport& option : diameter.options) {
    // At the drawings' own size, which has one scale for every diameter; the
    // 3-D view beside the end view.
    const std::string view_3d = View3dFileName(option.picture);
    html << "<figure><div class=\"views\"><a href=\"" << option.picture << "\"><img src=\""
         << option.picture << "\" alt=\"Ø " << job.d_main << " mm, vers " << option.option.vers
         << "\"></a><a href=\"" << view_3d << "\"><img src=\"" << view_3d << "\" alt=\"Ø "
         << job.d_main << " mm, vers " << option.option.vers
         << ", 3-D view\"></a></div><figcaption>vers " << option.option.vers
         << ": end view and 3-D view</figcaption></figure>\n";
  }
  html << "</div>\n";
}

// Diameters of the task that have no option here, so that none is simply missing.
void WithoutRows(std::ostream& html, const TaskReport& report) {
  if (report.without_rows.empty()) return;
  html << "<p class=\"without-rows\">Diameters of the task without rows in moving (no option "
          "fitted, or no run reached them): ";
  for (size_t i = 0; i < report.without_rows.size(); ++i) {
    html << (i > 0 ? ", " : "") << report.without_rows[i];
  }
  html << " mm.</p>\n";
}

}  // namespace

std::string IndexHtml(const TaskReport& report) {
  const std::string method = report.method == Method::kBand ? "band saw" : "radial method";
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Task "
       << report.task.nn_task << ", " << method << "</title>\n<style>" << kStyle
       << "</style>\n</head>\n<body>\n<h1>Task " << report.task.nn_task << ": sawing schemes, "
       << method << "</h1>\n";
  if (report.diameters.empty()) {
    html << "<p>The task has no result rows.</p>\n";
  } else {
    html << "<p class=\"note\">Value: the sum over the boards of price × (h + dh) × (w + dw) × "
            "(l + dl) in m³, allowances dh "
         << report.task.dh << ", dw " << report.task.dw << ", dl " << report.task.dl
         << " mm. Board volume: h × w × l. Yield: board volume over the log's volume, a cone "
            "frustum of the task's length between the large end (d_ext) and the sapwood circle. "
            "Check: boards leaving the large-end circle or overlapping another board; every board "
            "a finding names is outlined in red in the end view and red in the 3-D view. The 3-D "
            "view looks at the large end with the small end behind; each board is as long as its "
            "size, laid from the large end. Passes: the cuts of the main saw, each one run along "
            "the log; saw lines: the passes and, on a band saw, the edger's lines; time per log: "
            "loading, turns and passes on the main saw (millplan's machine model, see the "
            "README); value per saw-hour: the value over that time.</p>\n";
    Overview(html, report);
    WithoutRows(html, report);
    for (const DiameterReport& diameter : report.diameters) DiameterSection(html, diameter);
  }
  html << "</body>\n</html>\n";
  return html.str();
}

}  // namespace millplan::report
