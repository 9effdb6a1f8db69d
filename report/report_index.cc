#include "report/report_index.h"

#include <functional>
#include <sstream>

#include "report/page_head.h"
#include "report/table_columns.h"
#include "report/text_format.h"

namespace millplan::report {
namespace {

// The index's own rules, after the shared ones of every page.
constexpr char kIndexRules[] = R"(td.bad { color: #c00000; font-weight: bold; }
p.bad { color: #c00000; font-size: 0.9em; margin: 0.2em 0; }
.pictures { display: flex; flex-wrap: wrap; gap: 1em; align-items: flex-start; }
figure { margin: 0; }
.views { display: flex; gap: 0.5em; align-items: flex-start; }
.views a { min-width: 0; }
img { max-width: 100%; height: auto; }
figcaption { font-size: 0.85em; text-align: center; }
p.note { font-size: 0.85em; color: #555; max-width: 60em; }
)";

std::string IndexStyle() {
  return "\n" + PageBodyStyle() +
         "h1 { font-size: 1.4em; }\n"
         "h2 { font-size: 1.15em; margin-top: 2em; border-bottom: 1px solid #ccc; }\n" +
         PageTableStyle("0.7em") + kIndexRules;
}

// The check column: "ok", or the findings in red.
template <typename Item>
TableColumn<Item> CheckColumn(std::function<size_t(const Item&)> findings) {
  return {"check",
          [findings](const Item& item) {
            const size_t n = findings(item);
            return n == 0 ? std::string("ok") : std::to_string(n) + " finding(s)";
          },
          {},
          [findings](const Item& item) { return std::string(findings(item) == 0 ? "" : "bad"); }};
}

std::string Anchor(int32_t d_main) { return "d" + std::to_string(d_main); }

size_t DiameterFindings(const DiameterReport& diameter) {
  size_t findings = 0;
  for (const OptionReport& option : diameter.options) findings += option.findings.size();
  return findings;
}

const OptionMeasures& FirstMeasures(const DiameterReport& diameter) {
  return diameter.options.front().measures;
}

// Best-value reports: the rules' value, the gain on it and, for band saws,
// the bound and the share of it the best option takes.
void AddBestColumns(TableColumns<DiameterReport>& columns) {
  const auto value = [](const DiameterReport& d) { return FirstMeasures(d).value; };
  columns.push_back({"rules' value, price × m³",
                     [](const DiameterReport& d) { return Fixed(d.best.rules_value, 3); }});
  columns.push_back({"gain on the rules, %", [value](const DiameterReport& d) {
                       return d.best.rules_value > 0
                                  ? Fixed(100.0 * (value(d) / d.best.rules_value - 1), 2)
                                  : std::string("-");
                     }});
  columns.push_back({"bound, price × m³", [](const DiameterReport& d) {
                       return d.best.bound > 0 ? Fixed(d.best.bound, 3) : std::string("-");
                     }});
  columns.push_back({"best / bound, %", [value](const DiameterReport& d) {
                       return d.best.bound > 0 ? Fixed(100.0 * value(d) / d.best.bound, 1)
                                               : std::string("-");
                     }});
  columns.push_back({"gap, %", [value](const DiameterReport& d) {
                       return d.best.bound > 0 ? Fixed(100.0 * (1 - value(d) / d.best.bound), 2)
                                               : std::string("-");
                     }});
  columns.push_back({"pairs of cuts searched", [](const DiameterReport& d) {
                       if (d.best.bound <= 0) return std::string("-");
                       return std::to_string(d.best.pairs_searched) +
                              (d.best.pairs_closed ? "" : " (stopped, pairs left open)");
                     }});
}

TableColumns<DiameterReport> OverviewColumns(bool best_mode) {
  TableColumns<DiameterReport> columns = {
      {"Ø, mm", [](const DiameterReport& d) { return std::to_string(d.job.d_main); },
       [](const DiameterReport& d) {
         return "<a href=\"#" + Anchor(d.job.d_main) + "\">" + std::to_string(d.job.d_main) +
                "</a>";
       }},
      {"options", [](const DiameterReport& d) { return std::to_string(d.options.size()); }},
      {"value of vers 0, price × m³",
       [](const DiameterReport& d) { return Fixed(FirstMeasures(d).value, 3); }},
      {"volume yield of vers 0, %",
       [](const DiameterReport& d) { return Fixed(100.0 * FirstMeasures(d).yield, 1); }},
      CheckColumn<DiameterReport>(DiameterFindings),
  };
  if (best_mode) AddBestColumns(columns);
  return columns;
}

TableColumns<OptionReport> OptionColumns() {
  return {
      {"rank (vers)", [](const OptionReport& o) { return std::to_string(o.option.vers); }},
      {"value, price × m³", [](const OptionReport& o) { return Fixed(o.measures.value, 3); }},
      {"boards", [](const OptionReport& o) { return std::to_string(o.measures.board_count); }},
      {"board volume, m³", [](const OptionReport& o) { return Fixed(o.measures.board_volume, 4); }},
      {"volume yield, %", [](const OptionReport& o) { return Fixed(100.0 * o.measures.yield, 1); }},
      CheckColumn<OptionReport>([](const OptionReport& o) { return o.findings.size(); }),
      {"drawing", [](const OptionReport& o) { return o.picture; },
       [](const OptionReport& o) {
         return "<a href=\"" + o.picture + "\">" + o.picture + "</a> · <a href=\"" +
                View3dFileName(o.picture) + "\">3-D</a>";
       }},
      // The option on the saw: passes, saw lines (passes and edging), turns,
      // time per log and value per saw-hour.
      {"passes", [](const OptionReport& o) { return std::to_string(o.saw_time.work.passes); }},
      {"saw lines",
       [](const OptionReport& o) { return std::to_string(o.saw_time.work.saw_lines()); }},
      {"turns", [](const OptionReport& o) { return std::to_string(o.saw_time.work.turns); }},
      {"time per log, s",
       [](const OptionReport& o) { return Fixed(o.saw_time.seconds_per_log, 1); }},
      {"value per saw-hour, price × m³ / h",
       [](const OptionReport& o) { return Fixed(o.saw_time.value_per_hour, 3); }},
  };
}

void DiameterSection(std::ostream& html, const DiameterReport& diameter) {
  const DiameterJob& job = diameter.job;
  html << "<h2 id=\"" << Anchor(job.d_main) << "\">Ø " << job.d_main << " mm</h2>\n<p>Large end Ø "
       << job.d_ext << " mm, small end (sapwood) Ø " << job.sapwood_diameter << " mm, core "
       << (job.core_diameter > 0 ? "Ø " + std::to_string(job.core_diameter) + " mm" : "none")
       << ", length " << job.l << " mm: log volume "
       << Fixed(diameter.options.front().measures.log_volume, 4) << " m³.</p>\n";
  html << HtmlTable(OptionColumns(), diameter.options);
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
  html << (report.best_mode
               ? "<p class=\"without-rows\">Diameters of the task without a best-value option "
                 "(no option fitted, or the search failed): "
               : "<p class=\"without-rows\">Diameters of the task without rows in moving (no "
                 "option fitted, or no run reached them): ");
  for (size_t i = 0; i < report.without_rows.size(); ++i) {
    html << (i > 0 ? ", " : "") << report.without_rows[i];
  }
  html << " mm.</p>\n";
}

// What the best-value columns mean, for a planner.
void BestNote(std::ostream& html, Method method) {
  html << "<p class=\"note best\">Best-value mode: these options are searched in memory with the "
          "stored settings, as millplan run --best writes them, not the rules' rows. Rules' "
          "value: the rules' best option at the diameter; gain: vers 0 over it.";
  if (method == Method::kBand) {
    html << " Bound: no band-saw pattern of the kind searched (a band of layers between two "
            "parallel cuts, columns beyond them, each board inside the log's section at its own "
            "length) earns more; best / bound: the share of it vers 0 takes, the gap the rest. At "
            "97 % no such pattern earns more than about 3 % above it; a larger gap says more may "
            "be left, not that it is. Pairs of cuts searched: the bands with columns packed in "
            "full, the most promising by the bound first, until the best lies within 0.1 % of the "
            "bound or every pair left is bound below it.";
  }
  html << "</p>\n";
}

}  // namespace

std::string IndexHtml(const TaskReport& report) {
  const std::string method = report.method == Method::kBand ? "band saw" : "radial method";
  std::ostringstream html;
  html << PageHead("Task " + std::to_string(report.task.nn_task) + ", " + method, IndexStyle())
       << "<h1>Task " << report.task.nn_task << ": sawing schemes, " << method
       << (report.best_mode ? ", best-value mode" : "") << "</h1>\n";
  if (report.diameters.empty()) {
    html << "<p>The task has no result rows.</p>\n";
  } else {
    html << "<p class=\"note\">Value: the sum over the boards of their size's price per m³ × "
            "(h + dh) × (w + dw) × (l + dl) in m³, allowances dh "
         << report.task.dh << ", dw " << report.task.dw << ", dl " << report.task.dl
         << " mm. Board volume: h × w × l. Yield: board volume over the log's volume, a cone "
            "frustum of the task's length between the large end (d_ext) and the sapwood circle. "
            "Check: the full check of millplan check under the kerf and variant flag stored in "
            "parameters1 (a board leaving the large-end circle or the log's section at its own "
            "length, reaching into the core, overlapping another board or facing one closer "
            "than the kerf); every board a finding names is outlined in red in the end view and "
            "red in the 3-D view. The 3-D "
            "view looks at the large end with the small end behind; each board is as long as its "
            "size, laid from the large end. Passes: the cuts of the main saw, each one run along "
            "the log; saw lines: the passes and, on a band saw, the edger's lines; time per log: "
            "loading, turns and passes on the main saw (millplan's machine model, see the "
            "README); value per saw-hour: the value over that time.</p>\n";
    if (report.best_mode) BestNote(html, report.method);
    html << HtmlTable(OverviewColumns(report.best_mode), report.diameters);
    WithoutRows(html, report);
    for (const DiameterReport& diameter : report.diameters) DiameterSection(html, diameter);
  }
  html << "</body>\n</html>\n";
  return InCurrency(html.str(), report.currency);
}

}  // namespace millplan::report
