#include "compare/compare_page.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "compare/compare_saw_time.h"
#include "compare/line_chart.h"
#include "report/output_file.h"
#include "report/page_head.h"
#include "report/render_report.h"
#include "report/table_columns.h"
#include "report/text_format.h"

namespace millplan::compare {
namespace {

using report::Fixed;

// The comparison's own rules, after the shared ones of every page.
constexpr char kCompareRules[] = R"(td.win { background: #cdeec6; font-weight: bold; }
td.tie { background: #e8f6e4; }
td.name { text-align: left; }
td.none { color: #888; }
td.failed { color: #c00000; }
span.bad { color: #c00000; }
span.best { color: #555; font-weight: normal; font-size: 0.85em; }
svg.chart { max-width: 100%; height: auto; display: block; margin: 0.5em 0 1.2em; }
p.note { font-size: 0.85em; color: #555; max-width: 62em; }
span.swatch { display: inline-block; width: 0.8em; height: 0.8em; margin-right: 0.3em; }
)";

std::string CompareStyle() {
  return "\n" + report::PageBodyStyle() +
         "h1 { font-size: 1.4em; }\n"
         "h2 { font-size: 1.15em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }\n"
         "ul.summary li { margin: 0.25em 0; }\n" +
         report::PageTableStyle("0.6em") + kCompareRules;
}

bool SeveralKerfs(const Comparison& comparison) { return comparison.kerfs.size() > 1; }

// What a chart shows of one variant's cell at one diameter; nothing leaves a gap.
using FigureOf = std::function<std::optional<double>(const DiameterComparison&, size_t column)>;

FigureOf MeasureOfBest(std::function<double(const report::OptionMeasures&)> measure) {
  return [measure](const DiameterComparison& diameter, size_t c) -> std::optional<double> {
    const Cell& cell = diameter.cells[c];
    if (!cell.best) return std::nullopt;
    return measure(cell.best->measures);
  };
}

// A chart over the diameters, a line per column of `columns` named by its variant.
LineChart ChartOver(const Comparison& comparison, const std::vector<size_t>& columns,
                    const std::string& title, const std::string& y_label, const FigureOf& figure,
                    bool whole_numbers) {
  LineChart chart;
  chart.title = title;
  chart.x_label = "log diameter d_main, mm";
  chart.y_label = y_label;
  chart.whole_numbers = whole_numbers;
  for (const DiameterComparison& diameter : comparison.diameters) {
    chart.x.push_back(diameter.job.d_main);
  }
  for (const size_t c : columns) {
    ChartSeries& series = chart.series.emplace_back();
    series.name = VariantName(comparison.columns[c].variant);
    series.colour = VariantColour(comparison.columns[c].variant);
    for (const DiameterComparison& diameter : comparison.diameters) {
      series.y.push_back(figure(diameter, c));
    }
  }
  return chart;
}

// The chart with the kerf's winner by value marked at each diameter.
LineChart MarkWinners(const Comparison& comparison, size_t kerf_index, LineChart chart) {
  const std::vector<size_t>& columns = comparison.summaries[kerf_index].columns;
  chart.mark_label = "best variant (by value) at the diameter";
  for (size_t d = 0; d < comparison.diameters.size(); ++d) {
    const std::optional<size_t> winner = comparison.diameters[d].rankings[kerf_index].winner;
    const auto at = winner ? std::find(columns.begin(), columns.end(), *winner) : columns.end();
    if (at != columns.end()) chart.marks.push_back({static_cast<size_t>(at - columns.begin()), d});
  }
  return chart;
}

// The chart's title, with the kerf where the page compares several.
std::string KerfTitle(const Comparison& comparison, size_t kerf_index, const std::string& title) {
  if (!SeveralKerfs(comparison)) return title;
  return title + ", kerf " + std::to_string(comparison.summaries[kerf_index].kerf) + " mm";
}

// 100 × part / whole, nothing where either is missing or the whole is not positive.
std::optional<double> ShareInPercent(std::optional<double> part, std::optional<double> whole) {
  if (!part || !whole || *whole <= 0.0) return std::nullopt;
  return 100.0 * *part / *whole;
}

std::optional<double> BestValue(const Cell& cell) {
  return cell.best ? std::optional<double>(cell.best->measures.value) : std::nullopt;
}

// The charts of one kerf, each comparing its four variants: value, value
// against the best of the variants (where a difference of a few per cent
// shows), the best-value mode's gain, volume yield and boards. All but the
// gain mark the winner at each diameter.
std::vector<LineChart> KerfCharts(const Comparison& comparison, size_t kerf_index) {
  const std::vector<size_t>& columns = comparison.summaries[kerf_index].columns;
  std::vector<LineChart> charts;
  const auto marked = [&](LineChart chart) {
    return MarkWinners(comparison, kerf_index, std::move(chart));
  };
  charts.push_back(marked(ChartOver(
      comparison, columns, KerfTitle(comparison, kerf_index, "Value of the best option per log"),
      "value, price × m³", MeasureOfBest([](const report::OptionMeasures& m) { return m.value; }),
      false)));
  charts.push_back(marked(ChartOver(
      comparison, columns,
      KerfTitle(comparison, kerf_index, "Each variant against the best of the variants"),
      "value, % of the best variant's",
      [kerf_index](const DiameterComparison& diameter, size_t c) -> std::optional<double> {
        const std::optional<size_t> winner = diameter.rankings[kerf_index].winner;
        if (!winner) return std::nullopt;
        return ShareInPercent(BestValue(diameter.cells[c]), BestValue(diameter.cells[*winner]));
      },
      false)));
  if (comparison.best) {
    charts.push_back(ChartOver(
        comparison, columns,
        KerfTitle(comparison, kerf_index, "Best-value mode against the rules' option"),
        "gain in value, % of the rules' option",
        [](const DiameterComparison& diameter, size_t c) -> std::optional<double> {
          const Cell& cell = diameter.cells[c];
          const std::optional<double> share = ShareInPercent(cell.best_mode_value, BestValue(cell));
          return share ? std::optional<double>(*share - 100.0) : std::nullopt;
        },
        false));
  }
  charts.push_back(marked(ChartOver(
      comparison, columns, KerfTitle(comparison, kerf_index, "Volume yield of the best option"),
      "volume yield, %",
      MeasureOfBest([](const report::OptionMeasures& m) { return 100.0 * m.yield; }), false)));
  charts.push_back(marked(
      ChartOver(comparison, columns, KerfTitle(comparison, kerf_index, "Boards in the best option"),
                "boards per log", MeasureOfBest([](const report::OptionMeasures& m) {
                  return static_cast<double>(m.board_count);
                }),
                true)));
  return charts;
}

// With several kerfs, each later kerf's value against the first kerf's, variant by variant.
LineChart KerfAgainstFirstChart(const Comparison& comparison, size_t kerf_index) {
  const std::vector<size_t>& first = comparison.summaries.front().columns;
  const std::vector<size_t>& columns = comparison.summaries[kerf_index].columns;
  return ChartOver(
      comparison, columns,
      "Kerf " + std::to_string(comparison.summaries[kerf_index].kerf) + " mm against " +
          std::to_string(comparison.summaries.front().kerf) + " mm",
      "value, % of the same variant's at " + std::to_string(comparison.summaries.front().kerf) +
          " mm",
      [&comparison, &first](const DiameterComparison& diameter, size_t c) -> std::optional<double> {
        for (const size_t f : first) {
          if (comparison.columns[f].variant != comparison.columns[c].variant) continue;
          return ShareInPercent(BestValue(diameter.cells[c]), BestValue(diameter.cells[f]));
        }
        return std::nullopt;
      },
      false);
}

void Charts(std::ostream& html, const Comparison& comparison) {
  html << "<h2>Charts</h2>\n";
  for (size_t k = 0; k < comparison.summaries.size(); ++k) {
    if (SeveralKerfs(comparison)) {
      html << "<h3>Kerf " << comparison.summaries[k].kerf << " mm</h3>\n";
    }
    for (const LineChart& chart : KerfCharts(comparison, k)) html << LineChartSvg(chart);
  }
  if (!SeveralKerfs(comparison)) return;
  html << "<h3>Kerf against kerf</h3>\n";
  for (size_t k = 1; k < comparison.summaries.size(); ++k) {
    html << LineChartSvg(KerfAgainstFirstChart(comparison, k));
  }
}

// The best-value mode's gain over the rules in a table cell: "+0.0123".
std::string BestModeGain(const Cell& cell) {
  if (!cell.best_mode_value) return "";
  const double gain = *cell.best_mode_value - (cell.best ? cell.best->measures.value : 0.0);
  std::string text =
      " <span class=\"best\" title=\"best-value mode: " + Fixed(*cell.best_mode_value, 4) +
      "\">best +" + Fixed(gain, 4) + "</span>";
  if (cell.best_mode_bound && *cell.best_mode_bound > 0) {
    text += " <span class=\"best\" title=\"bound on every pattern searched: " +
            Fixed(*cell.best_mode_bound, 4) + "\">" +
            Fixed(100 * *cell.best_mode_value / *cell.best_mode_bound, 1) + " % of bound</span>";
  }
  return text;
}

// How a column's cell stands at a diameter: "win", "tie" or "" (the page's classes).
std::string Standing(const DiameterComparison& diameter, size_t kerf_index, size_t c) {
  const Ranking& ranking = diameter.rankings[kerf_index];
  if (!diameter.cells[c].failure.empty()) return "failed";
  if (!diameter.cells[c].best) return "none";
  if (ranking.winner == c) return "win";
  const bool tied =
      ranking.tie && diameter.cells[c].best->measures.value >=
                         diameter.cells[*ranking.winner].best->measures.value - kValueTolerance;
  return tied ? "tie" : "";
}

std::string ValueText(const Cell& cell) {
  if (!cell.failure.empty()) return "failed";
  return cell.best ? Fixed(cell.best->measures.value, 4) : "—";
}

// The value linked to its option's drawing, "!" where the check found a fault,
// and the best-value mode's gain.
std::string ValueMarkup(const Cell& cell) {
  if (!cell.failure.empty()) {
    return "<span title=\"" + report::EscapeMarkup(cell.failure) + "\">failed</span>";
  }
  if (!cell.best) return "—" + BestModeGain(cell);
  std::string text =
      "<a href=\"" + cell.best->picture + "\">" + Fixed(cell.best->measures.value, 4) + "</a>";
  if (!cell.best->findings.empty()) {
    text += " <span class=\"bad\" title=\"the geometric check found " +
            std::to_string(cell.best->findings.size()) + " problem(s)\">!</span>";
  }
  return text + BestModeGain(cell);
}

std::string GainText(const Comparison& comparison, const DiameterComparison& diameter,
                     const Ranking& ranking) {
  if (!ranking.winner) return "";
  if (ranking.tie) return "tie with " + VariantName(comparison.columns[*ranking.runner_up].variant);
  if (!ranking.runner_up) return "no other option";
  const double runner_up = diameter.cells[*ranking.runner_up].best->measures.value;
  std::string text = "+" + Fixed(ranking.gain, 4);
  if (runner_up > 0.0) text += " (+" + Fixed(100.0 * ranking.gain / runner_up, 1) + " %)";
  return text + " over " + VariantName(comparison.columns[*ranking.runner_up].variant);
}

// A kerf's table, one row per diameter (an index into comparison.diameters).
report::TableColumns<size_t> KerfColumns(const Comparison& comparison, size_t kerf_index) {
  using KerfColumn = report::TableColumn<size_t>;
  const auto diameter = [&comparison](size_t d) -> const DiameterComparison& {
    return comparison.diameters[d];
  };
  const auto ranking = [&comparison, kerf_index](size_t d) -> const Ranking& {
    return comparison.diameters[d].rankings[kerf_index];
  };
  report::TableColumns<size_t> columns{
      KerfColumn("Ø, mm", [=](size_t d) { return std::to_string(diameter(d).job.d_main); }),
      KerfColumn("large end Ø, mm",
                 [=](size_t d) { return std::to_string(diameter(d).job.d_ext); }),
  };
  for (const size_t c : comparison.summaries[kerf_index].columns) {
    const Variant variant = comparison.columns[c].variant;
    KerfColumn& column = columns.emplace_back(
        VariantName(variant), [=](size_t d) { return ValueText(diameter(d).cells[c]); },
        [=](size_t d) { return ValueMarkup(diameter(d).cells[c]); },
        [=](size_t d) { return Standing(diameter(d), kerf_index, c); });
    column.header_markup =
        "<span class=\"swatch\" style=\"background:" + std::string(VariantColour(variant)) +
        "\"></span>" + report::EscapeMarkup(VariantName(variant));
  }
  const auto winner_name = [&comparison, ranking](size_t d) {
    const std::optional<size_t> winner = ranking(d).winner;
    return winner ? VariantName(comparison.columns[*winner].variant) : std::string("none");
  };
  columns.emplace_back("winner", winner_name, KerfColumn::Cell{}, [=](size_t d) {
    return std::string(ranking(d).winner ? "name" : "name none");
  });
  columns.emplace_back("gain over runner-up, price × m³",
                       [&comparison, diameter, ranking](size_t d) {
                         return GainText(comparison, diameter(d), ranking(d));
                       });
  columns.emplace_back(
      "winner's option",
      [=](size_t d) {
        return ranking(d).winner ? diameter(d).cells[*ranking(d).winner].best->picture : "";
      },
      [=](size_t d) {
        if (!ranking(d).winner) return std::string();
        const std::string picture = diameter(d).cells[*ranking(d).winner].best->picture;
        return "<a href=\"" + picture + "\">drawing</a> · <a href=\"" +
               report::View3dFileName(picture) + "\">3-D</a>";
      },
      [](size_t) { return std::string("name"); });
  return columns;
}

// The totals: each variant's sum, and what choosing the variant per diameter gives.
std::vector<report::HtmlCell> TotalsRow(const Comparison& comparison, const KerfSummary& summary) {
  std::vector<report::HtmlCell> row{{"total", ""}, {"", ""}};
  for (size_t i = 0; i < summary.totals.size(); ++i) {
    std::string text = Fixed(summary.totals[i], 4);
    if (comparison.best) text += "<br>best " + Fixed(summary.best_totals[i], 4);
    row.push_back({text, ""});
  }
  row.push_back({"per diameter", "name"});
  row.push_back({Fixed(summary.chosen_total, 4), ""});
  row.push_back({"", ""});
  return row;
}

void KerfTable(std::ostream& html, const Comparison& comparison, size_t kerf_index) {
  const KerfSummary& summary = comparison.summaries[kerf_index];
  if (SeveralKerfs(comparison)) html << "<h3>Kerf " << summary.kerf << " mm</h3>\n";
  std::vector<size_t> diameters(comparison.diameters.size());
  for (size_t d = 0; d < diameters.size(); ++d) diameters[d] = d;
  html << report::HtmlTable(
      KerfColumns(comparison, kerf_index), diameters,
      "class=\"comparison\" data-kerf=\"" + std::to_string(summary.kerf) + "\"",
      TotalsRow(comparison, summary));
}

std::string Header(const Comparison& comparison) {
  std::ostringstream text;
  text << "Diameters " << comparison.d_start << "–" << comparison.d_fin
       << " mm in steps of 10 mm, log length " << comparison.task.l << " mm, up to "
       << comparison.depth << " options per diameter, saw kerf ";
  for (size_t k = 0; k < comparison.kerfs.size(); ++k) {
    text << (k == 0 ? "" : ", ") << comparison.kerfs[k];
  }
  text << " mm. Every variant ran on the same optimisers as <code>millplan run</code>; "
          "the results were not stored in the database.";
  return text.str();
}

// A CSV field; names hold commas.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string CompareHtml(const Comparison& comparison) {
  std::ostringstream html;
  html << report::PageHead(
              "Task " + std::to_string(comparison.task.nn_task) + ": band saw or radial method",
              CompareStyle())
       << "<h1>Task " << comparison.task.nn_task << ": which method for which log</h1>\n<p>"
       << Header(comparison) << "</p>\n";
  html << "<h2>Summary</h2>\n<ul class=\"summary\">\n";
  for (const std::string& line : SummaryLines(comparison)) html << "<li>" << line << "</li>\n";
  html << "</ul>\n";

  Charts(html, comparison);

  html << "<h2>Best value per diameter, price × m³ per log</h2>\n";
  for (size_t k = 0; k < comparison.summaries.size(); ++k) KerfTable(html, comparison, k);
  html << "<p class=\"note\">Value: the sum over the boards of the best option (the "
          "optimiser's first, vers 0) of their size's price per m³ × (h + dh) × (w + dw) × "
          "(l + dl) in m³, "
          "allowances dh "
       << comparison.task.dh << ", dw " << comparison.task.dw << ", dl " << comparison.task.dl
       << " mm. Volume yield: board volume h × w × l over the log's volume, a cone frustum of "
          "the task's length between the large end and the sapwood circle. Values within "
       << kValueTolerance
       << " are a tie, won by the variant listed first. Totals count one log of each diameter. "
          "Each value links to the drawing of its option, the winner's option also to its 3-D "
          "view; ! marks an option in which the full check of millplan check, under the "
          "variant's flag and kerf, found a board leaving the log or its section at the board's "
          "length, reaching into the core, overlapping another or facing one closer than the "
          "kerf.";
  if (comparison.best) {
    html << " Best: the best-value mode's first option beside the rules' (its gain); it takes "
            "the rules' options, a wider search and the options of smaller logs and thicker "
            "kerfs that pass the full check of the log, and for band saws the most valuable "
            "layered pattern; % of bound is its share of the most any pattern it searched can "
            "earn. These are not the rules' rows.";
  }
  html << "</p>\n";
  html << SawTimeSection(comparison);
  html << "</body>\n</html>\n";
  return report::InCurrency(html.str(), comparison.currency);
}

std::string CompareCsv(const Comparison& comparison) {
  static constexpr const char* kSlugs[] = {"band", "band_lafet", "radial", "radial_centre"};
  std::ostringstream csv;
  csv << "d_main,kerf";
  for (const char* slug : kSlugs) {
    csv << "," << slug << "_value," << slug << "_yield_pct," << slug << "_boards";
  }

  csv << ",winner,runner_up,gain,gain_pct,tie";
  if (comparison.best) {
    for (const char* slug : kSlugs) csv << "," << slug << "_best_value," << slug << "_best_gain";
    for (const char* slug : kSlugs)
      csv << "," << slug << "_best_bound," << slug << "_best_of_bound";
  }
  csv << SawTimeCsvHeader() << "\n";
  for (const DiameterComparison& diameter : comparison.diameters) {
    for (size_t k = 0; k < comparison.summaries.size(); ++k) {
      const KerfSummary& summary = comparison.summaries[k];
      const Ranking& ranking = diameter.rankings[k];
      csv << diameter.job.d_main << "," << summary.kerf;
      for (const size_t c : summary.columns) {
        const Cell& cell = diameter.cells[c];
        if (cell.best) {
          const report::OptionMeasures& m = cell.best->measures;
          csv << "," << Fixed(m.value, 6) << "," << Fixed(100.0 * m.yield, 2) << ","
              << m.board_count;
        } else {
          csv << ",,,";
        }
      }
      csv << ",";
      if (ranking.winner) csv << Quoted(VariantName(comparison.columns[*ranking.winner].variant));
      csv << ",";
      if (ranking.runner_up) {
        const double runner_up = diameter.cells[*ranking.runner_up].best->measures.value;
        csv << Quoted(VariantName(comparison.columns[*ranking.runner_up].variant)) << ","
            << Fixed(ranking.gain, 6) << ","
            << (runner_up > 0.0 ? Fixed(100.0 * ranking.gain / runner_up, 2) : "") << ","
            << (ranking.tie ? 1 : 0);
      } else {
        csv << ",,,";
      }
      if (comparison.best) {
        for (const size_t c : summary.columns) {
          const Cell& cell = diameter.cells[c];
          if (!cell.best_mode_value) {
            csv << ",,";
            continue;
          }
          const double exact = cell.best ? cell.best->measures.value : 0.0;
          csv << "," << Fixed(*cell.best_mode_value, 6) << ","
              << Fixed(*cell.best_mode_value - exact, 6);
        }
        for (const size_t c : summary.columns) {
          const Cell& cell = diameter.cells[c];
          if (!cell.best_mode_value || !cell.best_mode_bound || !(*cell.best_mode_bound > 0)) {
            csv << ",,";
            continue;
          }
          csv << "," << Fixed(*cell.best_mode_bound, 6) << ","
              << Fixed(*cell.best_mode_value / *cell.best_mode_bound, 4);
        }
      }
      csv << SawTimeCsvFields(diameter, summary) << "\n";
    }
  }
  return csv.str();
}

ComparisonFiles WriteComparison(const Comparison& comparison,
                                const std::filesystem::path& out_dir) {
  report::MakeOutputFolder(out_dir);
  ComparisonFiles files;
  for (const DiameterComparison& diameter : comparison.diameters) {
    for (size_t c = 0; c < comparison.columns.size(); ++c) {
      const Cell& cell = diameter.cells[c];
      if (!cell.best) continue;
      const report::OptionDrawings drawings =
          report::WriteOptionDrawings(MethodOf(comparison.columns[c].variant), diameter.job,
                                      *cell.best, comparison.palette, out_dir);
      files.drawings.push_back(drawings.picture);
      files.drawings.push_back(drawings.view_3d);
    }
  }
  files.table = out_dir / "compare.csv";
  report::WriteOutputFile(files.table, CompareCsv(comparison));
  files.page = out_dir / "compare.html";
  report::WriteOutputFile(files.page, CompareHtml(comparison));
  return files;
}

}  // namespace millplan::compare
