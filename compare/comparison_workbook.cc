#include "compare/comparison_workbook.h"
#include "report/output_file.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "report/report_workbook.h"

namespace millplan::compare {
namespace {

using workbook::ColumnOf;
using workbook::Number;
using workbook::Total;

// One diameter of one kerf.
struct KerfRow {
  const Comparison* comparison;
  const DiameterComparison* diameter;
  size_t kerf_index;

  const compare::Cell& At(size_t column) const { return diameter->cells[column]; }
  const Ranking& ranking() const { return diameter->rankings[kerf_index]; }
};

// The keys match the columns of compare.csv.
std::string Slug(Variant variant) {
  static constexpr std::array<const char*, 4> kSlugs = {"band", "band_lafet", "radial",
                                                        "radial_centre"};
  return kSlugs[static_cast<size_t>(variant)];
}

workbook::Cell NameOf(const Comparison& comparison, const std::optional<size_t>& column) {
  if (!column) return {};
  return VariantName(comparison.columns[*column].variant);
}

// Each variant's best option: value, yield and boards; nothing where it has none.
void AddVariantColumns(const Variant variant, size_t column, std::vector<ColumnOf<KerfRow>>& out) {
  const std::string slug = Slug(variant);
  const std::string name = VariantName(variant);
  auto measure = [column](auto field) {
    return [column, field](const KerfRow& row) -> workbook::Cell {
      const compare::Cell& cell = row.At(column);
      return cell.best ? Number(field(cell.best->measures)) : workbook::Cell{};
    };
  };
  out.push_back({{slug + "_value", name + ": value, price × m³", 3, "", Total::kSum},
                 measure([](const report::OptionMeasures& m) { return m.value; })});
  out.push_back({{slug + "_yield_pct", name + ": yield, %", 2},
                 measure([](const report::OptionMeasures& m) { return 100.0 * m.yield; })});
  out.push_back({{slug + "_boards", name + ": boards"},
                 measure([](const report::OptionMeasures& m) { return m.board_count; })});
}

// The best-value mode's option of a variant beside the rules' option, and what
// it adds to it.
void AddBestModeColumns(const Variant variant, size_t column, std::vector<ColumnOf<KerfRow>>& out) {
  const std::string slug = Slug(variant);
  const std::string name = VariantName(variant);
  out.push_back({{slug + "_value", name + ": value, price × m³", 3, "", Total::kSum},
                 [column](const KerfRow& row) -> workbook::Cell {
                   const compare::Cell& cell = row.At(column);
                   return cell.best ? Number(cell.best->measures.value) : workbook::Cell{};
                 }});
  out.push_back({{slug + "_best_value", name + ": best-value mode, price × m³", 3, "", Total::kSum},
                 [column](const KerfRow& row) -> workbook::Cell {
                   const compare::Cell& cell = row.At(column);
                   return cell.best_mode_value ? Number(*cell.best_mode_value) : workbook::Cell{};
                 }});
  out.push_back({{slug + "_best_gain", name + ": best-value gain, price × m³", 3,
                  "{" + slug + "_best_value}-{" + slug + "_value}", Total::kSum},
                 [column](const KerfRow& row) -> workbook::Cell {
                   const compare::Cell& cell = row.At(column);
                   if (!cell.best_mode_value) return {};
                   return Number(*cell.best_mode_value -
                                 (cell.best ? cell.best->measures.value : 0.0));
                 }});
}

// Each variant's best option on the saw of its method, as compare.csv has it.
void AddSawTimeColumns(const Variant variant, size_t column, std::vector<ColumnOf<KerfRow>>& out) {
  const std::string slug = Slug(variant);
  const std::string name = VariantName(variant);
  auto timed = [column](auto field) {
    return [column, field](const KerfRow& row) -> workbook::Cell {
      const compare::Cell& cell = row.At(column);
      return cell.best ? Number(field(cell.best->saw_time)) : workbook::Cell{};
    };
  };
  out.push_back({{slug + "_passes", name + ": passes"},
                 timed([](const report::OptionSawTime& t) { return t.work.passes; })});
  out.push_back({{slug + "_saw_lines", name + ": saw lines"},
                 timed([](const report::OptionSawTime& t) { return t.work.saw_lines(); })});
  out.push_back({{slug + "_seconds_per_log", name + ": time per log, s", 1},
                 timed([](const report::OptionSawTime& t) { return t.seconds_per_log; })});
  out.push_back({{slug + "_value_per_hour", name + ": value per saw-hour, price × m³ / h", 3},
                 timed([](const report::OptionSawTime& t) { return t.value_per_hour; })});
}

ColumnOf<KerfRow> DiameterColumn() {
  return {{"d_main", "Ø, mm"}, [](const KerfRow& row) { return Number(row.diameter->job.d_main); }};
}

std::vector<ColumnOf<KerfRow>> KerfSheetColumns(const Comparison& comparison,
                                                const KerfSummary& kerf) {
  std::vector<ColumnOf<KerfRow>> columns{DiameterColumn()};
  std::string values;  // the variants' value cells, for the best of them
  for (const size_t c : kerf.columns) {
    const Variant variant = comparison.columns[c].variant;
    AddVariantColumns(variant, c, columns);
    values += (values.empty() ? "{" : ",{") + Slug(variant) + "_value}";
  }
  columns.push_back(
      {{"chosen_value", "best of the variants, price × m³", 3, "MAX(" + values + ")", Total::kSum},
       [](const KerfRow& row) -> workbook::Cell {
         const Ranking& ranking = row.ranking();
         if (!ranking.winner) return {};
         return Number(row.At(*ranking.winner).best->measures.value);
       }});
  columns.push_back({{"winner", "winner"}, [](const KerfRow& row) {
                       return NameOf(*row.comparison, row.ranking().winner);
                     }});
  columns.push_back({{"runner_up", "runner-up"}, [](const KerfRow& row) {
                       return NameOf(*row.comparison, row.ranking().runner_up);
                     }});
  columns.push_back({{"gain", "gain, price × m³", 6}, [](const KerfRow& row) -> workbook::Cell {
                       if (!row.ranking().runner_up) return {};
                       return Number(row.ranking().gain);
                     }});
  columns.push_back({{"gain_pct", "gain, %", 2}, [](const KerfRow& row) -> workbook::Cell {
                       const Ranking& ranking = row.ranking();
                       if (!ranking.runner_up) return {};
                       const double runner_up = row.At(*ranking.runner_up).best->measures.value;
                       if (runner_up <= 0.0) return {};
                       return Number(100.0 * ranking.gain / runner_up);
                     }});
  columns.push_back({{"tie", "tie (1: yes)"}, [](const KerfRow& row) -> workbook::Cell {
                       if (!row.ranking().runner_up) return {};
                       return Number(row.ranking().tie ? 1 : 0);
                     }});
  return columns;
}

std::vector<ColumnOf<KerfRow>> BestModeSheetColumns(const Comparison& comparison,
                                                    const KerfSummary& kerf) {
  std::vector<ColumnOf<KerfRow>> columns{DiameterColumn()};
  for (const size_t c : kerf.columns) AddBestModeColumns(comparison.columns[c].variant, c, columns);
  return columns;
}

std::vector<ColumnOf<KerfRow>> SawTimeSheetColumns(const Comparison& comparison,
                                                   const KerfSummary& kerf) {
  std::vector<ColumnOf<KerfRow>> columns{DiameterColumn()};
  for (const size_t c : kerf.columns) AddSawTimeColumns(comparison.columns[c].variant, c, columns);
  return columns;
}

using SheetColumns = std::vector<ColumnOf<KerfRow>> (*)(const Comparison&, const KerfSummary&);

// A sheet of the kerf at `kerf_index`, a row per diameter; `part` follows the
// kerf in the sheet's name.
workbook::Table KerfSheet(const Comparison& comparison, size_t kerf_index, const std::string& part,
                          SheetColumns columns) {
  const KerfSummary& kerf = comparison.summaries[kerf_index];
  std::vector<KerfRow> rows;
  for (const DiameterComparison& diameter : comparison.diameters) {
    rows.push_back({&comparison, &diameter, kerf_index});
  }
  workbook::Table table = workbook::MakeTable("Kerf " + std::to_string(kerf.kerf) + " mm" + part,
                                              columns(comparison, kerf), rows);
  table.title = "Task " + std::to_string(comparison.task.nn_task) + ": which method for which log";
  return report::TableInCurrency(std::move(table), comparison.currency);
}

}  // namespace

workbook::Table KerfTable(const Comparison& comparison, size_t kerf_index) {
  return KerfSheet(comparison, kerf_index, "", KerfSheetColumns);
}

workbook::Table BestModeTable(const Comparison& comparison, size_t kerf_index) {
  return KerfSheet(comparison, kerf_index, ", best-value", BestModeSheetColumns);
}

workbook::Table SawTimeTable(const Comparison& comparison, size_t kerf_index) {
  return KerfSheet(comparison, kerf_index, ", saw time", SawTimeSheetColumns);
}

std::vector<workbook::Table> ComparisonTables(const Comparison& comparison) {
  std::vector<workbook::Table> tables;
  for (size_t k = 0; k < comparison.summaries.size(); ++k) {
    tables.push_back(KerfTable(comparison, k));
    if (comparison.best) tables.push_back(BestModeTable(comparison, k));
    tables.push_back(SawTimeTable(comparison, k));
  }
  return tables;
}

std::filesystem::path WriteComparisonWorkbook(const Comparison& comparison,
                                              const std::filesystem::path& out_dir) {
  workbook::Workbook book(out_dir / "compare.xlsx");
  for (const workbook::Table& table : ComparisonTables(comparison)) {
    workbook::WriteTable(book, table);
  }
  report::WriteOutputFile(book.path(), book.Close());
  return book.path();
}

}  // namespace millplan::compare
