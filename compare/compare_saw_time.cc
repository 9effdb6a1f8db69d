#include "compare/compare_saw_time.h"

#include <sstream>

#include "report/table_columns.h"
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

// Per variant of the kerf its best option's passes / saw lines and seconds
// per log, its value per log and its value per saw-hour; "—" where it has none.
report::TableColumns<DiameterComparison> SawTimeColumns(const Comparison& comparison,
                                                        const KerfSummary& summary) {
  using Column = report::TableColumn<DiameterComparison>;
  report::TableColumns<DiameterComparison> columns{
      {"Ø, mm", [](const DiameterComparison& d) { return std::to_string(d.job.d_main); }}};
  for (const size_t c : summary.columns) {
    const std::string name = VariantName(comparison.columns[c].variant);
    const auto none = [c](const DiameterComparison& d) {
      return std::string(d.cells[c].best ? "" : "none");
    };
    columns.push_back(Column{name + ": passes / lines, s per log",
                             [c](const DiameterComparison& d) {
                               const Cell& cell = d.cells[c];
                               if (!cell.best) return std::string("—");
                               const report::OptionSawTime& time = cell.best->saw_time;
                               return std::to_string(time.work.passes) + " / " +
                                      std::to_string(time.work.saw_lines()) + ", " +
                                      Fixed(time.seconds_per_log, 1);
                             },
                             {},
                             none});
    columns.push_back(Column{"value per log, price × m³", [c](const DiameterComparison& d) {
                               const Cell& cell = d.cells[c];
                               return cell.best ? Fixed(cell.best->measures.value, 4) : "";
                             }});
    columns.push_back(
        Column{"value per saw-hour, price × m³ / h", [c](const DiameterComparison& d) {
                 const Cell& cell = d.cells[c];
                 return cell.best ? Fixed(cell.best->saw_time.value_per_hour, 3) : "";
               }});
  }
  return columns;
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
    std::vector<report::HtmlCell> footer{{"all", ""}};
    for (const size_t c : summary.columns) {
      const auto [value, hours] = ValueAndHours(comparison, c);
      footer.push_back({Fixed(hours * 3600.0, 1) + " s", ""});
      footer.push_back({Fixed(value, 4), ""});
      footer.push_back({PerHour(comparison, c), ""});
    }
    html << report::HtmlTable(
        SawTimeColumns(comparison, summary), comparison.diameters,
        "class=\"saw-time\" data-kerf=\"" + std::to_string(summary.kerf) + "\"", footer);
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
