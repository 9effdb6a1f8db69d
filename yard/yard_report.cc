#include "yard/yard_report.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "report/output_file.h"
#include "report/page_head.h"
#include "report/table_columns.h"
#include "report/text_format.h"
#include "workbook/table.h"
#include "yard/real_log.h"

namespace millplan::yard {
namespace {

using report::Fixed;

ClassFigures FiguresOf(const std::vector<ClassedLog>& logs, const DiameterJob& job) {
  ClassFigures figures;
  figures.d_main = job.d_main;
  figures.d_ext = job.d_ext;
  figures.task_taper_mm_per_m = job.l > 0 ? 1000.0 * (job.d_ext - job.d_main) / job.l : 0.0;
  figures.logs = static_cast<int32_t>(logs.size());
  if (logs.empty()) return figures;
  figures.shortest_mm = logs.front().log->length_mm;
  for (const ClassedLog& classed : logs) {
    const harvest::YardLog& log = *classed.log;
    ++figures.species[log.species];
    figures.mean_length_mm += log.length_mm;
    figures.shortest_mm = std::min(figures.shortest_mm, log.length_mm);
    figures.longest_mm = std::max(figures.longest_mm, log.length_mm);
    const RealLog real(log, job);
    const double butt = real.sections().front().d_mm;
    figures.mean_butt_mm += butt;
    figures.mean_taper_mm_per_m += 1000.0 * (butt - real.sections().back().d_mm) / log.length_mm;
    figures.with_profile += !log.profile.empty() && !log.profile_over_bark;
  }
  figures.mean_length_mm /= figures.logs;
  figures.mean_butt_mm /= figures.logs;
  figures.mean_taper_mm_per_m /= figures.logs;
  return figures;
}

std::string SpeciesText(const ClassFigures& figures) {
  std::string text;
  for (const auto& [name, count] : figures.species) {
    text += (text.empty() ? "" : ", ") + (name.empty() ? std::string("unnamed") : name) + " " +
            std::to_string(count);
  }
  return text;
}

// One row of the recovery table: an option of a class.
struct OptionRow {
  int32_t d_main = 0;
  int32_t logs = 0;
  OptionRecovery figures;
};

std::vector<OptionRow> OptionRows(const YardRecovery& recovery) {
  std::vector<OptionRow> rows;
  for (const ClassRecovery& class_recovery : recovery.classes) {
    for (const OptionRecovery& option : class_recovery.options) {
      rows.push_back({class_recovery.d_main, class_recovery.logs, option});
    }
  }
  return rows;
}

// One line of the apart table.
struct ApartRow {
  std::string reason;
  int32_t logs = 0;
};

std::vector<ApartRow> ApartRows(const YardReport& report) {
  std::vector<ApartRow> rows;
  for (const auto& [reason, logs] : report.apart) rows.push_back({ApartText(reason), logs});
  return rows;
}

const report::TableColumns<ClassFigures>& ClassColumns() {
  static const report::TableColumns<ClassFigures> columns{
      {"Ø, mm", [](const ClassFigures& c) { return std::to_string(c.d_main); }},
      {"logs", [](const ClassFigures& c) { return std::to_string(c.logs); }},
      {"species", SpeciesText},
      {"length, m (shortest-longest)",
       [](const ClassFigures& c) {
         return Fixed(c.mean_length_mm / 1000, 2) + " (" + Fixed(c.shortest_mm / 1000, 2) + "-" +
                Fixed(c.longest_mm / 1000, 2) + ")";
       }},
      {"butt ub, mm", [](const ClassFigures& c) { return Fixed(c.mean_butt_mm, 1); }},
      {"task's d_ext, mm", [](const ClassFigures& c) { return std::to_string(c.d_ext); }},
      {"taper, mm/m", [](const ClassFigures& c) { return Fixed(c.mean_taper_mm_per_m, 1); }},
      {"task's taper, mm/m", [](const ClassFigures& c) { return Fixed(c.task_taper_mm_per_m, 1); }},
      {"with profile", [](const ClassFigures& c) { return std::to_string(c.with_profile); }},
  };
  return columns;
}

const report::TableColumns<OptionRow>& OptionColumns() {
  static const report::TableColumns<OptionRow> columns{
      {"Ø, mm", [](const OptionRow& r) { return std::to_string(r.d_main); }},
      {"option", [](const OptionRow& r) { return std::to_string(r.figures.vers); }},
      {"logs", [](const OptionRow& r) { return std::to_string(r.logs); }},
      {"ideal value", [](const OptionRow& r) { return Fixed(r.figures.ideal_value, 4); }},
      {"recovered mean", [](const OptionRow& r) { return Fixed(r.figures.mean_value, 4); }},
      {"lowest", [](const OptionRow& r) { return Fixed(r.figures.lowest_value, 4); }},
      {"spread (sd)", [](const OptionRow& r) { return Fixed(r.figures.spread, 4); }},
      {"recovered, %",
       [](const OptionRow& r) { return Fixed(100 * r.figures.recovered_share(), 1); }},
      {"boards edged / trimmed / lost",
       [](const OptionRow& r) {
         return std::to_string(r.figures.edged) + " / " + std::to_string(r.figures.trimmed) +
                " / " + std::to_string(r.figures.lost) + " of " + std::to_string(r.figures.boards);
       }},
  };
  return columns;
}

const report::TableColumns<ApartRow>& ApartColumns() {
  static const report::TableColumns<ApartRow> columns{
      {"kept apart: why", [](const ApartRow& r) { return r.reason; }},
      {"logs", [](const ApartRow& r) { return std::to_string(r.logs); }},
  };
  return columns;
}

// The classes whose logs the class below saws to more value.
std::vector<std::string> BoundaryLines(const YardRecovery& recovery) {
  std::vector<std::string> lines;
  for (const ClassRecovery& c : recovery.classes) {
    if (c.better_below == 0) continue;
    lines.push_back("class " + std::to_string(c.d_main) + ": " + std::to_string(c.better_below) +
                    " of its " + std::to_string(c.logs) +
                    " logs recover more with the options of class " + std::to_string(c.below) +
                    " (" + Fixed(c.gain_below, 4) +
                    " of value more in all): the boundary does not pay for them");
  }
  return lines;
}

std::string LacksText(const YardReport& report) {
  std::string text;
  for (const auto& [what, logs] : report.lacks) {
    text += (text.empty() ? "" : "; ") + what + ": " + std::to_string(logs);
  }
  return text;
}

std::string Heading(const YardReport& report) {
  std::ostringstream out;
  out << report.logs_read << " logs read from " << report.files.size() << " file"
      << (report.files.size() == 1 ? "" : "s");
  if (report.stems > 0) out << " (" << report.stems << " stems)";
  int32_t classed = 0;
  for (const ClassFigures& c : report.classes) classed += c.logs;
  int32_t apart = 0;
  for (const auto& [reason, logs] : report.apart) apart += logs;
  out << ": " << classed << " classed into task " << report.nn_task << "'s diameters, " << apart
      << " kept apart";
  return out.str();
}

const char kRecoveredNote[] =
    "Ideal value: the option on the task's log of its class. Recovered: the option's boards placed "
    "on each real log as the rows put them, centred, from its butt; a board that leaves the log's "
    "usable section anywhere along it is edged or trimmed to a size of the list of its thickness "
    "that the log holds, or lost. Values in price x m3.";

std::string LogsCsv(const YardReport& report) {
  std::string csv = "d_main,count\n";
  for (const ClassFigures& c : report.classes) {
    csv += std::to_string(c.d_main) + "," + std::to_string(c.logs) + "\n";
  }
  return csv;
}

// A field of the per-log file: quoted where it holds a comma, a quote or a
// line end, as RFC 4180 has it.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string LogLine(const harvest::YardLog& log, const std::string& d_main,
                    const std::string& apart, const std::string& ideal,
                    const std::string& recovered) {
  const std::optional<double> small_end = harvest::SmallEndUnderBark(log);
  std::string lacks;
  for (const std::string& what : log.lacks) lacks += (lacks.empty() ? "" : "; ") + what;
  return CsvField(log.id) + "," + CsvField(log.source) + "," + CsvField(log.species) + "," +
         CsvField(log.product) + "," + report::Millimetres(log.length_mm) + "," +
         (small_end ? Fixed(*small_end, 1) : std::string()) + "," + d_main + "," + CsvField(apart) +
         "," + ideal + "," + recovered + "," + CsvField(lacks) + "\n";
}

// Every log read: its class and the most its class's options are worth on
// the task's log and on it, or why it is kept apart.
std::string LogsOfYardCsv(const YardReport& report, const ClassedYard& classed) {
  std::string csv =
      "id,source,species,product,length_mm,top_ub_mm,d_main,apart,ideal_value,"
      "recovered_value,lacks\n";
  for (const ClassRecovery& c : report.recovery.classes) {
    double ideal = 0.0;
    for (const OptionRecovery& option : c.options) ideal = std::max(ideal, option.ideal_value);
    const std::vector<ClassedLog>& logs = classed.classes.at(c.d_main);
    for (size_t i = 0; i < logs.size(); ++i) {
      csv += LogLine(*logs[i].log, std::to_string(c.d_main), "", Fixed(ideal, 6),
                     Fixed(c.best_recovered[i], 6));
    }
  }
  for (const auto& [reason, logs] : classed.apart) {
    for (const harvest::YardLog* log : logs) csv += LogLine(*log, "", ApartText(reason), "", "");
  }
  return csv;
}

std::string YardHtml(const YardReport& report) {
  std::ostringstream html;
  html << report::PageHead("Yard, task " + std::to_string(report.nn_task),
                           "\n" + report::PageBodyStyle() + report::PageTableStyle("0.7em") +
                               "p.note { font-size: 0.85em; color: #555; max-width: 60em; }\n")
       << "<h1>Yard for task " << report.nn_task << "</h1>\n<p>"
       << report::EscapeMarkup(Heading(report)) << ".</p>\n";
  html << "<h2>Logs per class</h2>\n" << report::HtmlTable(ClassColumns(), report.classes);
  if (!report.apart.empty())
    html << "<h2>Kept apart</h2>\n" << report::HtmlTable(ApartColumns(), ApartRows(report));
  if (!report.lacks.empty()) {
    html << "<p class=\"note\">What the files do not give: "
         << report::EscapeMarkup(LacksText(report)) << ".</p>\n";
  }
  html << "<h2>Value on the task's log and recovered on the yard's</h2>\n"
       << report::HtmlTable(OptionColumns(), OptionRows(report.recovery));
  for (const std::string& line : BoundaryLines(report.recovery)) {
    html << "<p>" << report::EscapeMarkup(line) << ".</p>\n";
  }
  html << "<p class=\"note\">" << report::EscapeMarkup(kRecoveredNote)
       << "</p>\n</body>\n</html>\n";
  return html.str();
}

std::string YardWorkbook(const YardReport& report, const std::filesystem::path& path) {
  using workbook::Cell;
  using workbook::Number;
  workbook::Workbook book(path);
  // Each sheet titled for the task, its printed pages headed alike.
  const auto write = [&book, &report](workbook::Table table) {
    table.title = "Task " + std::to_string(report.nn_task) + ": the real yard";
    workbook::WriteTable(book, table);
  };
  write(workbook::MakeTable<ClassFigures>(
      "Classes",
      {{{"d_main", "Ø, mm"}, [](const ClassFigures& c) { return Number(c.d_main); }},
       {{"logs", "logs", 0, "", workbook::Total::kSum},
        [](const ClassFigures& c) { return Number(c.logs); }},
       {{"species", "species"}, [](const ClassFigures& c) { return Cell(SpeciesText(c)); }},
       {{"length", "mean length, m", 2},
        [](const ClassFigures& c) { return Number(c.mean_length_mm / 1000); }},
       {{"shortest", "shortest, m", 2},
        [](const ClassFigures& c) { return Number(c.shortest_mm / 1000); }},
       {{"longest", "longest, m", 2},
        [](const ClassFigures& c) { return Number(c.longest_mm / 1000); }},
       {{"butt", "butt ub, mm", 1}, [](const ClassFigures& c) { return Number(c.mean_butt_mm); }},
       {{"d_ext", "task's d_ext, mm"}, [](const ClassFigures& c) { return Number(c.d_ext); }},
       {{"taper", "taper, mm/m", 1},
        [](const ClassFigures& c) { return Number(c.mean_taper_mm_per_m); }},
       {{"task_taper", "task's taper, mm/m", 1},
        [](const ClassFigures& c) { return Number(c.task_taper_mm_per_m); }},
       {{"profile", "with profile"}, [](const ClassFigures& c) { return Number(c.with_profile); }}},
      report.classes));
  write(workbook::MakeTable<OptionRow>(
      "Recovered",
      {{{"d_main", "Ø, mm"}, [](const OptionRow& r) { return Number(r.d_main); }},
       {{"vers", "option"}, [](const OptionRow& r) { return Number(r.figures.vers); }},
       {{"logs", "logs"}, [](const OptionRow& r) { return Number(r.logs); }},
       {{"ideal", "ideal value, price × m³", 4},
        [](const OptionRow& r) { return Number(r.figures.ideal_value); }},
       {{"mean", "recovered mean, price × m³", 4},
        [](const OptionRow& r) { return Number(r.figures.mean_value); }},
       {{"lowest", "lowest, price × m³", 4},
        [](const OptionRow& r) { return Number(r.figures.lowest_value); }},
       {{"spread", "spread (sd), price × m³", 4},
        [](const OptionRow& r) { return Number(r.figures.spread); }},
       {{"share", "recovered, %", 1, "IF({ideal}>0,100*{mean}/{ideal},0)"},
        [](const OptionRow& r) { return Number(100 * r.figures.recovered_share()); }},
       {{"boards", "boards"},
        [](const OptionRow& r) { return Number(static_cast<double>(r.figures.boards)); }},
       {{"edged", "edged"},
        [](const OptionRow& r) { return Number(static_cast<double>(r.figures.edged)); }},
       {{"trimmed", "trimmed"},
        [](const OptionRow& r) { return Number(static_cast<double>(r.figures.trimmed)); }},
       {{"lost", "lost"},
        [](const OptionRow& r) { return Number(static_cast<double>(r.figures.lost)); }}},
      OptionRows(report.recovery)));
  write(workbook::MakeTable<ApartRow>(
      "Apart",
      {{{"reason", "kept apart: why"}, [](const ApartRow& r) { return Cell(r.reason); }},
       {{"logs", "logs", 0, "", workbook::Total::kSum},
        [](const ApartRow& r) { return Number(r.logs); }}},
      ApartRows(report)));
  return book.Close();
}

}  // namespace

YardReport MakeYardReport(int32_t nn_task, const std::vector<std::string>& files,
                          const harvest::YardFiles& read, const ClassedYard& classed,
                          const report::TaskSchemes& schemes, YardRecovery recovery) {
  YardReport report;
  report.nn_task = nn_task;
  report.files = files;
  report.logs_read = static_cast<int32_t>(read.logs.size());
  report.stems = read.stems;
  report.felled_without_logs = read.felled_without_logs;
  for (const auto& [reason, logs] : classed.apart)
    report.apart[reason] = static_cast<int32_t>(logs.size());
  for (const harvest::YardLog& log : read.logs) {
    for (const std::string& what : log.lacks) ++report.lacks[what.substr(0, what.find(" ("))];
  }
  for (const auto& [d_main, logs] : classed.classes) {
    for (const report::DiameterSchemes& diameter : schemes.diameters) {
      if (diameter.job.d_main == d_main) report.classes.push_back(FiguresOf(logs, diameter.job));
    }
  }
  report.recovery = std::move(recovery);
  return report;
}

std::string YardText(const YardReport& report) {
  std::ostringstream out;
  out << Heading(report) << "\n";
  if (report.felled_without_logs > 0) {
    out << report.felled_without_logs << " felled stems hold no logs (another machine cuts them)\n";
  }
  out << "\nLogs per class\n" << report::TextTable(ClassColumns(), report.classes);
  if (!report.apart.empty()) out << "\n" << report::TextTable(ApartColumns(), ApartRows(report));
  if (!report.lacks.empty()) out << "\nWhat the files do not give: " << LacksText(report) << "\n";
  out << "\nValue on the task's log (ideal) and recovered on the yard's logs, price x m3\n"
      << report::TextTable(OptionColumns(), OptionRows(report.recovery));
  for (const std::string& line : BoundaryLines(report.recovery)) out << line << "\n";
  return out.str();
}

std::filesystem::path WriteYardFiles(const YardReport& report, const ClassedYard& classed,
                                     const std::filesystem::path& out_dir, bool workbook) {
  report::MakeOutputFolder(out_dir);
  report::WriteOutputFile(out_dir / "LOGS.csv", LogsCsv(report));
  report::WriteOutputFile(out_dir / "yard_logs.csv", LogsOfYardCsv(report, classed));
  const std::filesystem::path page = out_dir / "yard.html";
  report::WriteOutputFile(page, YardHtml(report));
  if (workbook) {
    const std::filesystem::path book = out_dir / "yard.xlsx";
    report::WriteOutputFile(book, YardWorkbook(report, book));
  }
  return page;
}

}  // namespace millplan::yard
