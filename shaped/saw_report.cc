#include "shaped/saw_report.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <sstream>

#include "report/drawing_parts.h"
#include "report/output_file.h"
#include "shaped/shaped_sawing.h"
#include "workbook/table.h"

namespace millplan::shaped {
namespace {

std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

const report::SchemeOption* OptionOf(const SawRun& run, int32_t d_main, int32_t vers) {
  for (const report::DiameterSchemes& diameter : run.schemes.diameters) {
    if (diameter.job.d_main != d_main) continue;
    for (const report::SchemeOption& option : diameter.options) {
      if (option.vers == vers) return &option;
    }
  }
  return nullptr;
}

const DiameterJob& JobOf(const SawRun& run, int32_t d_main) {
  for (const report::DiameterSchemes& diameter : run.schemes.diameters) {
    if (diameter.job.d_main == d_main) return diameter.job;
  }
  return run.schemes.diameters.front().job;
}

std::string CsvText(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// One panel of an end view: the log's sections under bark as the placement
// lays them, its core at the butt, the usable section at the small end, and
// the option's boards by their fate, centred on (cx, cy).
void Panel(std::ostringstream& svg, const SawRun& run, const SawnLog& sawn, const SawChoice& choice,
           double cx, double cy, const std::string& caption) {
  const DiameterJob& job = JobOf(run, sawn.decision.d_main);
  DiameterJob bark = job;
  bark.sapwood_diameter = bark.d_main;  // no allowance: the outline itself
  const auto ellipse = [&svg, cx, cy](const Ellipse& e, const std::string& style) {
    svg << "<ellipse cx=\"" << report::SvgNumber(cx + e.x_mm) << "\" cy=\""
        << report::SvgNumber(cy - e.y_mm) << "\" rx=\"" << report::SvgNumber(e.major_mm / 2)
        << "\" ry=\"" << report::SvgNumber(e.minor_mm / 2) << "\" transform=\"rotate("
        << report::SvgNumber(-e.angle_rad * 180 / std::numbers::pi) << " "
        << report::SvgNumber(cx + e.x_mm) << " " << report::SvgNumber(cy - e.y_mm) << ")\" "
        << style << "/>\n";
  };
  for (const ShapeSection& section : sawn.log.sections) {
    ellipse(UsableInSawFrame(sawn.log, bark, choice.placement, section.z_mm),
            "fill=\"none\" stroke=\"#8b5a2b\" stroke-width=\"0.6\"");
  }
  ellipse(UsableInSawFrame(sawn.log, job, choice.placement, sawn.log.length_mm),
          "fill=\"none\" stroke=\"#2b6cb0\" stroke-width=\"0.8\" stroke-dasharray=\"3 2\"");
  if (job.core_diameter > 0) {
    ellipse(CoreInSawFrame(sawn.log, job, choice.placement, 0.0),
            "fill=\"none\" stroke=\"#999\" stroke-width=\"0.6\"");
  }
  const report::SchemeOption* option = OptionOf(run, choice.d_main, choice.vers);
  if (option != nullptr) {
    for (const report::PlacedBoard& board : option->boards) {
      const report::BoardRect& r = board.rect;
      svg << "<rect x=\"" << report::SvgNumber(cx + r.x0) << "\" y=\""
          << report::SvgNumber(cy - r.y1) << "\" width=\"" << report::SvgNumber(r.x1 - r.x0)
          << "\" height=\"" << report::SvgNumber(r.y1 - r.y0)
          << "\" fill=\"#e8c98f\" fill-opacity=\"0.8\" stroke=\"#333\" stroke-width=\"0.5\"/>\n";
    }
  }
  report::SvgText(svg, cx, cy + JobOf(run, sawn.decision.d_main).d_ext / 2.0 + 14,
                  report::kTextFont, caption, " text-anchor=\"middle\"");
}

std::string ChoiceText(const SawChoice& choice) {
  return "Ø " + std::to_string(choice.d_main) + " vers " + std::to_string(choice.vers) + ", turn " +
         Fixed(choice.placement.turn_deg, 0) + "°, shift " + Fixed(choice.placement.shift_x_mm, 0) +
         "/" + Fixed(choice.placement.shift_y_mm, 0) + " mm, " + Fixed(choice.value, 5);
}

}  // namespace

std::string SawText(const SawRun& run) {
  std::ostringstream text;
  text << "Task " << run.nn_task << ": " << run.logs.size() << " logs sawn as they are ("
       << run.source << ")";
  if (!run.kept_apart.empty()) text << ", " << run.kept_apart.size() << " kept apart";
  text
      << "\nMean per log, price x m³: ideal (best option on the task's log), default (it, centred, "
         "horns down), optimised (turn, shift, option); with the carriage's error\n";
  text << "   Ø   logs     ideal   default  optimised   gain  | default  optimised   gain   "
          "turned shifted other\n";
  for (const ClassSawing& c : run.classes) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%4d %6d %9.5f %9.5f %9.5f %6.1f %% | %8.5f %9.5f %6.1f %% %6d %6d %6d\n",
                  c.d_main, c.logs, c.ideal, c.default_value, c.optimised, 100 * c.Gain(),
                  c.default_with_error, c.optimised_with_error, 100 * c.GainWithError(), c.turned,
                  c.shifted, c.other_option);
    text << line;
  }
  return text.str();
}

std::string SawLogsCsv(const SawRun& run) {
  std::ostringstream csv;
  csv << "id,class,default_vers,default_value,d_main,vers,turn_deg,shift_x_mm,shift_y_mm,value,"
         "miss_turn_deg,miss_x_mm,miss_y_mm,default_with_error,value_with_error\n";
  for (const SawnLog& sawn : run.logs) {
    const LogDecision& d = sawn.decision;
    csv << CsvText(sawn.log.id) << "," << d.d_main << "," << d.default_choice.vers << ","
        << Fixed(d.default_choice.value, 6) << "," << d.optimised.d_main << "," << d.optimised.vers
        << "," << Fixed(d.optimised.placement.turn_deg, 1) << ","
        << Fixed(d.optimised.placement.shift_x_mm, 1) << ","
        << Fixed(d.optimised.placement.shift_y_mm, 1) << "," << Fixed(d.optimised.value, 6) << ","
        << Fixed(d.miss.turn_deg, 2) << "," << Fixed(d.miss.shift_x_mm, 2) << ","
        << Fixed(d.miss.shift_y_mm, 2) << "," << Fixed(d.default_with_error, 6) << ","
        << Fixed(d.optimised_with_error, 6) << "\n";
  }
  return csv.str();
}

std::string EndViewSvg(const SawRun& run, const SawnLog& sawn) {
  const DiameterJob& job = JobOf(run, sawn.decision.d_main);
  const double span =
      std::max<double>(job.d_ext, sawn.log.sections.front().under_bark.major_mm) + 40;
  const report::DrawingFrame frame{0, 0, 2 * span + 2 * report::kDrawingMargin,
                                   span + 40 + 2 * report::kDrawingMargin};
  std::ostringstream svg;
  const std::string title = "Log " + sawn.log.id + ", Ø " + std::to_string(sawn.decision.d_main) +
                            ": default and optimised";
  report::OpenDrawing(svg, frame, title);
  report::SvgText(svg, report::kDrawingMargin, report::kDrawingMargin + 4, report::kTextFont, title,
                  " font-weight=\"bold\"");
  const double cy = report::kDrawingMargin + 20 + span / 2;
  Panel(svg, run, sawn, sawn.decision.default_choice, report::kDrawingMargin + span / 2, cy,
        "default: " + ChoiceText(sawn.decision.default_choice));
  Panel(svg, run, sawn, sawn.decision.optimised, report::kDrawingMargin + 1.5 * span, cy,
        "optimised: " + ChoiceText(sawn.decision.optimised));
  svg << "</svg>\n";
  return svg.str();
}

std::filesystem::path WriteSawFiles(const SawRun& run, const std::filesystem::path& out_dir,
                                    bool with_workbook) {
  // Everything made in memory first: a failure leaves no half of the files.
  const std::string logs_csv = SawLogsCsv(run);
  std::vector<std::pair<std::filesystem::path, std::string>> views;
  std::map<int32_t, int32_t> drawn;
  for (size_t i = 0; i < run.logs.size(); ++i) {
    const SawnLog& sawn = run.logs[i];
    if (drawn[sawn.decision.d_main]++ >= kEndViewsPerClass) continue;
    views.emplace_back(out_dir / ("saw_" + std::to_string(sawn.decision.d_main) + "_" +
                                  std::to_string(i + 1) + ".svg"),
                       EndViewSvg(run, sawn));
  }
  std::string book_bytes;
  const std::filesystem::path book = out_dir / "saw.xlsx";
  if (with_workbook) {
    using workbook::Number;
    workbook::Workbook workbook(book);
    const auto write = [&workbook, &run](workbook::Table table) {
      table.title = "Task " + std::to_string(run.nn_task) + ": logs as they are";
      workbook::WriteTable(workbook, table);
    };
    write(workbook::MakeTable<ClassSawing>(
        "Classes",
        {{{"d_main", "Ø, mm"}, [](const ClassSawing& c) { return Number(c.d_main); }},
         {{"logs", "logs", 0, "", workbook::Total::kSum},
          [](const ClassSawing& c) { return Number(c.logs); }},
         {{"ideal", "ideal, price × m³", 5}, [](const ClassSawing& c) { return Number(c.ideal); }},
         {{"default", "default, price × m³", 5},
          [](const ClassSawing& c) { return Number(c.default_value); }},
         {{"optimised", "optimised, price × m³", 5},
          [](const ClassSawing& c) { return Number(c.optimised); }},
         {{"gain", "gain, %", 1}, [](const ClassSawing& c) { return Number(100 * c.Gain()); }},
         {{"default_e", "default with error, price × m³", 5},
          [](const ClassSawing& c) { return Number(c.default_with_error); }},
         {{"optimised_e", "optimised with error, price × m³", 5},
          [](const ClassSawing& c) { return Number(c.optimised_with_error); }},
         {{"gain_e", "gain with error, %", 1},
          [](const ClassSawing& c) { return Number(100 * c.GainWithError()); }},
         {{"turned", "logs turned"}, [](const ClassSawing& c) { return Number(c.turned); }},
         {{"shifted", "logs shifted"}, [](const ClassSawing& c) { return Number(c.shifted); }},
         {{"other", "logs with another option"},
          [](const ClassSawing& c) { return Number(c.other_option); }}},
        run.classes));
    write(workbook::MakeTable<SawnLog>(
        "Logs",
        {{{"id", "log"}, [](const SawnLog& s) { return workbook::Cell(s.log.id); }},
         {{"class", "Ø, mm"}, [](const SawnLog& s) { return Number(s.decision.d_main); }},
         {{"default", "default, price × m³", 5},
          [](const SawnLog& s) { return Number(s.decision.default_choice.value); }},
         {{"d_main", "option's Ø, mm"},
          [](const SawnLog& s) { return Number(s.decision.optimised.d_main); }},
         {{"vers", "option"}, [](const SawnLog& s) { return Number(s.decision.optimised.vers); }},
         {{"turn", "turn, °"},
          [](const SawnLog& s) { return Number(s.decision.optimised.placement.turn_deg); }},
         {{"x", "shift x, mm"},
          [](const SawnLog& s) { return Number(s.decision.optimised.placement.shift_x_mm); }},
         {{"y", "shift y, mm"},
          [](const SawnLog& s) { return Number(s.decision.optimised.placement.shift_y_mm); }},
         {{"value", "optimised, price × m³", 5},
          [](const SawnLog& s) { return Number(s.decision.optimised.value); }},
         {{"value_e", "optimised with error, price × m³", 5},
          [](const SawnLog& s) { return Number(s.decision.optimised_with_error); }}},
        run.logs));
    book_bytes = workbook.Close();
  }
  report::MakeOutputFolder(out_dir);
  const std::filesystem::path csv = out_dir / "saw_logs.csv";
  report::WriteOutputFile(csv, logs_csv);
  for (const auto& [path, bytes] : views) report::WriteOutputFile(path, bytes);
  if (with_workbook) report::WriteOutputFile(book, book_bytes);
  return csv;
}

}  // namespace millplan::shaped
