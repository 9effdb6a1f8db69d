#include "compare/comparison_table.h"

#include <algorithm>
#include <map>

#include "report/text_format.h"

namespace millplan::compare {
namespace {

using report::Fixed;

std::vector<int32_t> KerfsInOrder(const std::vector<Column>& columns) {
  std::vector<int32_t> kerfs;
  for (const Column& column : columns) {
    if (std::find(kerfs.begin(), kerfs.end(), column.kerf) == kerfs.end()) {
      kerfs.push_back(column.kerf);
    }
  }
  return kerfs;
}

// The best option (`vers` 0) of the diameter, if the column found one.
const report::SchemeOption* BestOption(const report::TaskSchemes& schemes, int32_t d_main) {
  for (const report::DiameterSchemes& diameter : schemes.diameters) {
    if (diameter.job.d_main != d_main) continue;
    if (diameter.options.empty() || diameter.options.front().vers != 0) return nullptr;
    return &diameter.options.front();
  }
  return nullptr;
}

report::SizePalette PaletteOfBestOptions(const std::vector<DiameterComparison>& diameters) {
  std::map<int32_t, SizeItem> sizes;
  for (const DiameterComparison& diameter : diameters) {
    for (const Cell& cell : diameter.cells) {
      if (!cell.best) continue;
      for (const report::PlacedBoard& board : cell.best->option.boards) {
        sizes[board.size.nn] = board.size;
      }
    }
  }
  std::vector<SizeItem> used;
  for (const auto& [nn, size] : sizes) used.push_back(size);
  return report::MakeSizePalette(used);
}

std::optional<double> ValueOf(const Cell& cell) {
  if (!cell.best) return std::nullopt;
  return cell.best->measures.value;
}

void RankDiameter(const std::vector<KerfSummary>& summaries, DiameterComparison& diameter) {
  for (const KerfSummary& summary : summaries) {
    std::vector<std::optional<double>> values;
    for (const size_t column : summary.columns) values.push_back(ValueOf(diameter.cells[column]));
    Ranking ranking = RankValues(values);
    if (ranking.winner) ranking.winner = summary.columns[*ranking.winner];
    if (ranking.runner_up) ranking.runner_up = summary.columns[*ranking.runner_up];
    diameter.rankings.push_back(ranking);
  }
}

void Summarise(const std::vector<DiameterComparison>& diameters, size_t kerf_index,
               KerfSummary& summary) {
  summary.totals.assign(summary.columns.size(), 0.0);
  summary.best_totals.assign(summary.columns.size(), 0.0);
  for (const DiameterComparison& diameter : diameters) {
    for (size_t i = 0; i < summary.columns.size(); ++i) {
      const Cell& cell = diameter.cells[summary.columns[i]];
      summary.totals[i] += ValueOf(cell).value_or(0.0);
      summary.best_totals[i] += cell.best_mode_value.value_or(0.0);
    }
    const Ranking& ranking = diameter.rankings[kerf_index];
    if (!ranking.winner) continue;
    summary.chosen_total += *ValueOf(diameter.cells[*ranking.winner]);
    const int32_t d_main = diameter.job.d_main;
    if (!summary.ranges.empty() && summary.ranges.back().column == *ranking.winner &&
        summary.ranges.back().d_to + 10 == d_main) {
      summary.ranges.back().d_to = d_main;
      ++summary.ranges.back().diameters;
    } else {
      summary.ranges.push_back({*ranking.winner, d_main, d_main, 1});
    }
  }
  std::vector<std::optional<double>> totals(summary.totals.begin(), summary.totals.end());
  if (const std::optional<size_t> best = RankValues(totals).winner) {
    summary.best_single = summary.columns[*best];
    summary.best_single_total = summary.totals[*best];
  }
}

std::string RangeText(const WinRange& range) {
  if (range.d_from == range.d_to) return std::to_string(range.d_from);
  return std::to_string(range.d_from) + "–" + std::to_string(range.d_to);
}

std::string Percent(double part, double whole) {
  if (whole == 0.0) return "";
  const double percent = 100.0 * part / whole;
  return " (" + std::string(percent >= 0.0 ? "+" : "") + Fixed(percent, 1) + " %)";
}

std::string Signed(double v, int digits) { return (v >= 0.0 ? "+" : "") + Fixed(v, digits); }

void KerfLines(const Comparison& comparison, size_t kerf_index, bool several,
               std::vector<std::string>& lines) {
  const KerfSummary& summary = comparison.summaries[kerf_index];
  const std::string prefix = several ? "Kerf " + std::to_string(summary.kerf) + " mm: " : "";
  const int32_t count = static_cast<int32_t>(comparison.diameters.size());
  for (const size_t column : summary.columns) {
    std::string ranges;
    int32_t won = 0;
    for (const WinRange& range : summary.ranges) {
      if (range.column != column) continue;
      ranges += (won > 0 ? ", " : "") + RangeText(range);
      won += range.diameters;
    }
    if (won == 0) continue;
    int32_t tied = 0;
    for (const DiameterComparison& diameter : comparison.diameters) {
      const Ranking& ranking = diameter.rankings[kerf_index];
      if (ranking.winner == column && ranking.tie) ++tied;
    }
    // A tie goes to the variant listed first: it is counted apart from the outright wins.
    const std::string name = prefix + VariantName(comparison.columns[column].variant);
    const std::string of = " of " + std::to_string(count) + " diameters";
    std::string line;
    if (tied == 0) {
      line = name + " wins " + std::to_string(won) + of;
    } else if (tied == won) {
      line = name + " ties for the best at " + std::to_string(won) + of + ", listed first";
    } else {
      line = name + " wins " + std::to_string(won - tied) + of + " and ties for the best at " +
             std::to_string(tied) + " more, listed first";
    }
    lines.push_back(line + ": " + ranges + " mm");
  }
  int32_t unwon = count;
  for (const WinRange& range : summary.ranges) unwon -= range.diameters;
  if (unwon > 0) {
    lines.push_back(prefix + "no variant found an option at " + std::to_string(unwon) +
                    " diameter(s)");
  }
  if (!summary.best_single) return;
  const double gain = summary.chosen_total - summary.best_single_total;
  lines.push_back(prefix + "choosing the variant per diameter gives " +
                  Fixed(summary.chosen_total, 3) + " over the " + std::to_string(count) +
                  " diameters (one log each); the best single variant, " +
                  VariantName(comparison.columns[*summary.best_single].variant) + ", gives " +
                  Fixed(summary.best_single_total, 3) + ": " + Signed(gain, 3) +
                  Percent(gain, summary.best_single_total));
}

// Per kerf and variant what the best-value mode adds to the rules' total.
void BestModeLines(const Comparison& comparison, std::vector<std::string>& lines) {
  for (const KerfSummary& summary : comparison.summaries) {
    std::string line = "Best-value mode";
    if (comparison.summaries.size() > 1) line += ", kerf " + std::to_string(summary.kerf) + " mm";
    line += " (not the rules' rows):";
    for (size_t i = 0; i < summary.columns.size(); ++i) {
      const double gain = summary.best_totals[i] - summary.totals[i];
      line += std::string(i == 0 ? " " : "; ") +
              VariantName(comparison.columns[summary.columns[i]].variant) + " " +
              Fixed(summary.best_totals[i], 3) + ", " + Signed(gain, 3) +
              Percent(gain, summary.totals[i]);
    }
    lines.push_back(line + " against the rules");
  }
}

}  // namespace

Ranking RankValues(const std::vector<std::optional<double>>& values) {
  Ranking ranking;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!values[i]) continue;
    if (!ranking.winner || *values[i] > *values[*ranking.winner] + kValueTolerance) {
      ranking.runner_up = ranking.winner;
      ranking.winner = i;
    } else if (!ranking.runner_up || *values[i] > *values[*ranking.runner_up] + kValueTolerance) {
      ranking.runner_up = i;
    }
  }
  if (ranking.winner && ranking.runner_up) {
    const double gain = *values[*ranking.winner] - *values[*ranking.runner_up];
    ranking.tie = gain <= kValueTolerance;
    ranking.gain = ranking.tie ? 0.0 : gain;
  }
  return ranking;
}

std::string DrawingFileName(const Column& column, int32_t d_main) {
  return ColumnSlug(column) + "_d" + std::to_string(d_main) + ".svg";
}

Comparison Compare(const ComparisonRun& run, const sawtime::MachineSettings& machine) {
  Comparison comparison;
  comparison.machine = machine;
  comparison.task = run.context.task;
  comparison.d_start = run.context.d_start;
  comparison.d_fin = run.context.d_fin;
  comparison.depth = run.context.depth;
  comparison.best = run.best;
  std::vector<report::TaskSchemes> schemes;
  std::vector<report::TaskSchemes> best_schemes;
  for (const ColumnRows& column : run.columns) {
    comparison.columns.push_back(column.column);
    comparison.failures += static_cast<int32_t>(column.failures.size());
    schemes.push_back(report::GroupTaskSchemes(MethodOf(column.column.variant), run.context,
                                               run.context.sizes, column.rows));
    best_schemes.push_back(report::GroupTaskSchemes(MethodOf(column.column.variant), run.context,
                                                    run.context.sizes, column.best_rows));
  }
  comparison.kerfs = KerfsInOrder(comparison.columns);
  for (const int32_t kerf : comparison.kerfs) {
    KerfSummary& summary = comparison.summaries.emplace_back();
    summary.kerf = kerf;
    for (size_t c = 0; c < comparison.columns.size(); ++c) {
      if (comparison.columns[c].kerf == kerf) summary.columns.push_back(c);
    }
  }

  for (const int32_t d_main : run.diameters) {
    DiameterComparison& diameter = comparison.diameters.emplace_back();
    diameter.job = MakeDiameterJob(run.context, d_main).value_or(DiameterJob{});
    for (size_t c = 0; c < run.columns.size(); ++c) {
      Cell& cell = diameter.cells.emplace_back();
      const auto failure = run.columns[c].failures.find(d_main);
      if (failure != run.columns[c].failures.end()) cell.failure = failure->second;
      if (const report::SchemeOption* option = BestOption(schemes[c], d_main)) {
        const Column& column = comparison.columns[c];
        const report::OptionMeasures measures =
            report::MeasureOption(*option, diameter.job, comparison.task);
        cell.best = report::OptionReport{
            *option, measures,
            report::CheckOptionFully(*option, diameter.job, ColumnRules(column, run.context.sizes)),
            DrawingFileName(column, d_main),
            report::SawTimeOf(MethodOf(column.variant), *option, diameter.job, column.kerf, machine,
                              measures.value)};
      }
      if (const report::SchemeOption* option = BestOption(best_schemes[c], d_main)) {
        cell.best_mode_value = report::MeasureOption(*option, diameter.job, comparison.task).value;
      }
      const auto bound = run.columns[c].best_bounds.find(d_main);
      if (bound != run.columns[c].best_bounds.end()) cell.best_mode_bound = bound->second;
    }
    RankDiameter(comparison.summaries, diameter);
  }
  for (size_t k = 0; k < comparison.summaries.size(); ++k) {
    Summarise(comparison.diameters, k, comparison.summaries[k]);
  }
  comparison.palette = PaletteOfBestOptions(comparison.diameters);
  return comparison;
}

std::vector<std::string> SummaryLines(const Comparison& comparison) {
  std::vector<std::string> lines;
  const bool several = comparison.summaries.size() > 1;
  for (size_t k = 0; k < comparison.summaries.size(); ++k) KerfLines(comparison, k, several, lines);
  if (several) {
    const KerfSummary& reference = comparison.summaries.front();
    std::string line = "Saw kerf, choosing per diameter: " + std::to_string(reference.kerf) +
                       " mm gives " + Fixed(reference.chosen_total, 3);
    for (size_t k = 1; k < comparison.summaries.size(); ++k) {
      const KerfSummary& summary = comparison.summaries[k];
      const double change = summary.chosen_total - reference.chosen_total;
      line += "; " + std::to_string(summary.kerf) + " mm " + Fixed(summary.chosen_total, 3) + ", " +
              Signed(change, 3) + Percent(change, reference.chosen_total);
    }
    lines.push_back(line + " against " + std::to_string(reference.kerf) + " mm");
  }
  if (comparison.best) BestModeLines(comparison, lines);
  if (comparison.failures > 0) {
    lines.push_back(std::to_string(comparison.failures) +
                    " diameter run(s) failed and count as no option; see the table");
  }
  return lines;
}

}  // namespace millplan::compare
