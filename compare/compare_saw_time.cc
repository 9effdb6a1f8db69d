#include "compare/compare_saw_time.h"

#include <sstream>

#include "report/text_format.h"

namespace millplan::compare {
namespace {

using report::Fixed;

constexpr const char* kSlugs[] = {"band", "band_lafet", "radial", "radial_centre"};

// Value and saw-hours of one log of each diameter where the column has an option.
std::pair<double, double> ValueAndHours(const Comparison& comparison, size_t column) {
  double value = 0.0;
  double hours = 0.0;
  for (const DiameterComparison& diameter : comparison.diameters) {
    const Cell& cell = diameter.cells[column];
    if (!cell.best) continue;
    value += cell.best->measures.value;
    hours += cell.best->saw_time.seconds_per_log / 3600.0;
  }
  return {value, hours};
}

std::string PerHour(const Comparison& comparison, size_t column) {
  const auto [value, hours] = ValueAndHours(comparison, column);
  return hours > 0.0 ? Fixed(value / hours, 3) : "—";
}

}  // namespace

std::vector<std::string> SawTimeLines(const Comparison& comparison) {
  std::vector<std::string> lines;
  for (const KerfSummary& summary : comparison.summaries) {
    std::string line = "Value per saw-hour (one log of each diameter";
    if (comparison.summaries.size() > 1) line += ", kerf " + std::to_string(summary.kerf) + " mm";
    line += "):";
    for (size_t i = 0; i < summary.columns.size(); ++i) {
      const size_t column = summary.columns[i];
      line += std::string(i == 0 ? " " : ", ") + VariantName(comparison.columns[column].variant) +
              " " + PerHour(comparison, column);
    }
    lines.push_back(line);
  }
  return lines;
}

std::string SawTimeSection(const Comparison& comparison) {
  std::ostringstream html;
  html << "<h2>Saw time of the best option</h2>\n<p class=\"note\">Per variant: passes of the "
          "main saw / saw lines (with the edger's), seconds per log on the main saw, and the "
          "value per saw-hour beside the value per log. Band saw: "
       << sawtime::SettingsText(comparison.machine.band)
       << "; radial saw: " << sawtime::SettingsText(comparison.machine.radial)
       << " (millplan's machine model, see the README).</p>\n<ul class=\"summary\">\n";
  for (const std::string& line : SawTimeLines(comparison)) html << "<li>" << line << "</li>\n";
  html << "</ul>\n";
  for (const KerfSummary& summary : comparison.summaries) {
    if (comparison.summaries.size() > 1) html << "<h3>Kerf " << summary.kerf << " mm</h3>\n";
    html << "<table class=\"saw-time\" data-kerf=\"" << summary.kerf << "\">\n<tr><th>Ø, mm</th>";
    for (const size_t c : summary.columns) {
      html << "<th>" << VariantName(comparison.columns[c].variant)
           << ": passes / lines, s per log</th><th>value per log</th><th>value per saw-hour</th>";
    }
    html << "</tr>\n";
    for (const DiameterComparison& diameter : comparison.diameters) {
      html << "<tr><td>" << diameter.job.d_main << "</td>";
      for (const size_t c : summary.columns) {
        const Cell& cell = diameter.cells[c];
        if (!cell.best) {
          html << "<td class=\"none\">—</td><td></td><td></td>";
          continue;
        }
        const report::OptionSawTime& time = cell.best->saw_time;
        html << "<td>" << time.work.passes << " / " << time.work.saw_lines() << ", "
             << Fixed(time.seconds_per_log, 1) << "</td><td>" << Fixed(cell.best->measures.value, 4)
             << "</td><td>" << Fixed(time.value_per_hour, 3) << "</td>";
      }
      html << "</tr>\n";
    }
    html << "<tr><th>all</th>";
    for (const size_t c : summary.columns) {
      const auto [value, hours] = ValueAndHours(comparison, c);
      html << "<th>" << Fixed(hours * 3600.0, 1) << " s</th><th>" << Fixed(value, 4) << "</th><th>"
           << PerHour(comparison, c) << "</th>";
    }
    html << "</tr>\n</table>\n";
  }
  return html.str();
}

std::string SawTimeCsvHeader() {
  std::string header;
  for (const char* slug : kSlugs) {
    const std::string s = slug;
    header +=
        "," + s + "_passes," + s + "_saw_lines," + s + "_seconds_per_log," + s + "_value_per_hour";
  }
  return header;
}

std::string SawTimeCsvFields(const DiameterComparison& diameter, const KerfSummary& summary) {
  std::string fields;
  for (const size_t c : summary.columns) {
    const Cell& cell = diameter.cells[c];
    if (!cell.best) {
      fields += ",,,,";
      continue;
    }
    const report::OptionSawTime& time = cell.best->saw_time;
    fields += "," + std::to_string(time.work.passes) + "," + std::to_string(time.work.saw_lines()) +
              "," + Fixed(time.seconds_per_log, 3) + "," + Fixed(time.value_per_hour, 6);
  }
  return fields;
}

}  // namespace millplan::compare
