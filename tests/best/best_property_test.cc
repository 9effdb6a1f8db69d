// The promises of the best-value mode on generated tasks of all four
// variants: at every diameter its best option is worth at least the rules'
// best option that passes the full check; a larger log never earns less than a smaller one unless
// the smaller log's best option fails a test of the larger log (a sapwood circle or large end that
// does not grow, a core that grows into it); and every option of the best-value mode passes the
// full check. Band saws: the bound is at least every sound option found, the rules' own among them
// (the bound's sums in another order aside), and how often the rules' best reaches it is printed.
// The rules' options that fail the check are counted and the first of each kind printed. A failure
// prints its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "best/best_search.h"
#include "best/best_selection.h"
#include "launch/cutting_database.h"
#include "launch/program_variant.h"
#include "layered/layered_search.h"
#include "report/option_measures.h"
#include "tests/support/seeded_choices.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

// Small random tasks with a run of consecutive diameters, reproducible from
// their seed alone.
class TaskGenerator : public testing::SeededChoices {
 public:
  using SeededChoices::SeededChoices;

  nlohmann::json Task(int32_t nn) {
    nlohmann::json task = {
        {"nn", nn}, {"l", Pick<int32_t>({3000, 4000, 6000})}, {"dh", 0}, {"dw", 0}, {"dl", 0}};
    if (Chance(25)) task["dl"] = Between(0, 50);
    task["checked_zabolon"] = Chance(30);
    task["percent_zabolon"] = Between(75, 95);
    task["checked_nuclear"] = Chance(30);
    task["percent_nuclear"] = Between(10, 35);
    nlohmann::json sizes = nlohmann::json::array();
    const int32_t size_count = Between(2, 6);
    for (int32_t i = 0; i < size_count; ++i) {
      sizes.push_back({{"h", Pick<int32_t>({19, 22, 25, 32, 40, 50})},
                       {"w", Pick<int32_t>({75, 100, 125, 150})},
                       {"l", Pick<int32_t>({2000, 3000, 4000, 6000})},
                       {"stoim", Between(1000, 2000) / 1000.0},
                       {"q", Chance(10)}});
    }
    task["sizes"] = sizes;
    const int32_t taper = Pick<int32_t>({0, 20, 54});
    nlohmann::json diameters = nlohmann::json::array();
    for (int32_t d = 140; d <= 200; d += 10) {
      nlohmann::json row = {{"d_main", d}, {"d_ext", d + taper}, {"v", 0}};
      // A diameter of its own sapwood or core: the limits that can refuse a carried option.
      if (Chance(12)) row["mm_zabolon"] = d - Between(0, 30);
      if (Chance(12)) row["mm_nuclear"] = Between(10, d / 3);
      diameters.push_back(row);
    }
    task["diameters"] = diameters;
    return task;
  }
};

struct VariantCase {
  const char* name;
  const ProgramVariant& program;
  bool flag;  // lafet or board_center
  uint64_t first_seed;
};

// Where a failure lies: the task's seed, the diameter and its log.
std::string Where(uint64_t seed, const VariantCase& v, const DiameterJob& job) {
  return std::string(v.name) + " task of seed " + std::to_string(seed) + ", diameter " +
         std::to_string(job.d_main) + " (d_ext " + std::to_string(job.d_ext) + ", sapwood " +
         std::to_string(job.sapwood_diameter) + ", core " + std::to_string(job.core_diameter) +
         ", length " + std::to_string(job.l) + ")";
}

const char* KindName(report::FindingKind kind) {
  switch (kind) {
    case report::FindingKind::kOutsideLog:
      return "outside the large end";
    case report::FindingKind::kOverlap:
      return "overlap";
    case report::FindingKind::kOutsideSection:
      return "outside the section";
    case report::FindingKind::kIntoCore:
      return "into the core";
    case report::FindingKind::kKerfGap:
      return "closer than the kerf";
  }
  return "?";
}

const char* SourceName(best::Source source) {
  return source == best::Source::kRules     ? "the rules"
         : source == best::Source::kWider   ? "the wider search"
         : source == best::Source::kLayered ? "the layered search"
                                            : "carried";
}

void CheckGeneratedTasks(const VariantCase& v, int32_t tasks) {
  testing::TempDatabase database;
  database.db().exec("pragma synchronous = off");   // hundreds of imports, nothing to keep
  std::map<report::FindingKind, int32_t> refusals;  // why a larger log earns less
  std::map<report::FindingKind, int32_t> unsound;   // the rules' own options failing the check
  int32_t exact_options = 0;
  int32_t reaching = 0;  // band saws: diameters whose rules' best reaches the family's bound
  for (uint64_t seed = v.first_seed; seed < v.first_seed + static_cast<uint64_t>(tasks); ++seed) {
    TaskGenerator generator(seed);
    const int nn =
        database.ImportTask(generator.Task(static_cast<int32_t>(seed % 100000) + 1).dump());
    TaskContext context = testing::LoadRunContext(database.path(), v.program, nn);
    const Method method = v.program.method;
    context.depth = ContextDepth(method, generator.Between(1, 3));
    context.w_cutt = generator.Pick<double>({0, 2, 3, 4.5});
    context.lafet = method == Method::kBand && v.flag;
    context.board_center = method == Method::kRadial && v.flag;
    if (context.lafet) context.lafet_sizes = context.database->ReadLafetSizes(nn);
    std::vector<DiameterJob> jobs;
    for (int32_t d = 140; d <= 200; d += 10) jobs.push_back(*MakeDiameterJob(context, d));

    const best::BestModeRun run = best::RunBestMode(context, method, jobs, 1);
    ASSERT_TRUE(run.failures.empty())
        << v.name << " task of seed " << seed << ": " << run.failures.begin()->second;
    const report::CheckRules rules = best::RunRules(method, context);
    const best::SearchRows exact_rows =
        best::RunBestSearches(context, method, jobs, best::OptionsSetting(method, context), 1);
    // The rules' options that pass the full check, and what the others fail.
    std::map<int32_t, double> sound_exact;  // diameter -> value of the best sound option
    for (const best::DiameterCandidates& exact :
         best::GroupCandidates(method, context, jobs, exact_rows.rules, {})) {
      for (const report::SchemeOption& option : exact.rules) {
        ++exact_options;
        const std::vector<report::Finding> found =
            report::CheckOptionFully(option, exact.job, rules);
        if (!found.empty()) {
          if (unsound.count(found[0].kind) == 0) {
            std::cout << Where(seed, v, exact.job) << ", the rules' option " << option.vers << ": "
                      << report::DescribeFinding(found[0]) << "\n";
          }
          ++unsound[found[0].kind];
          continue;
        }
        double& best_sound = sound_exact[exact.job.d_main];
        best_sound =
            std::max(best_sound, report::MeasureOption(option, exact.job, context.task).value);
      }
    }
    for (size_t i = 0; i < run.diameters.size(); ++i) {
      const best::BestDiameter& here = run.diameters[i];
      const double value = here.options.empty() ? 0.0 : here.options.front().value;
      ASSERT_GE(value, sound_exact[here.job.d_main]) << Where(seed, v, here.job);
      if (method == Method::kBand) {
        ASSERT_GE(here.bound, value) << Where(seed, v, here.job);
        const layered::LayeredTask layers{here.job, context.sizes, context.task, context.w_cutt};
        // The rules' patterns are bands with columns; rounding aside, none earns
        // more. Lafet blocks are not: their boards are held to a shorter length's section.
        const double family = layered::LayeredBound(layers);
        if (!context.lafet) {
          ASSERT_LE(sound_exact[here.job.d_main], family * (1 + 1e-9)) << Where(seed, v, here.job);
        }
        if (sound_exact[here.job.d_main] >= family * (1 - 1e-9)) ++reaching;
      }
      for (const best::BestOption& option : here.options) {
        const std::vector<report::Finding> found =
            report::CheckOptionFully(option.scheme, here.job, rules);
        ASSERT_TRUE(found.empty())
            << Where(seed, v, here.job) << ", best option " << option.scheme.vers << " from "
            << SourceName(option.source) << " at " << option.from_d_main << ": "
            << report::DescribeFinding(found[0]);
      }
      for (size_t j = 0; j < i; ++j) {
        const best::BestDiameter& below = run.diameters[j];
        if (below.options.empty() || value >= below.options.front().value) continue;
        // Earning less is only allowed where the smaller log's best does not fit this one.
        const std::vector<report::Finding> refused =
            report::CheckOptionFully(below.options.front().scheme, here.job, rules);
        ASSERT_FALSE(refused.empty())
            << Where(seed, v, here.job) << " earns " << value << ", less than diameter "
            << below.job.d_main << " (" << below.options.front().value
            << "), whose best option fits it";
        ++refusals[refused.front().kind];
      }
    }
  }
  std::cout << v.name << ": a larger log earned less, refused by finding kind:";
  for (const auto& [kind, count] : refusals) {
    std::cout << " " << KindName(kind) << " x" << count;
  }
  std::cout << "; the rules' options failing the check, of " << exact_options << ", by kind:";
  for (const auto& [kind, count] : unsound) std::cout << " " << KindName(kind) << " x" << count;
  if (v.program.method == Method::kBand) {
    std::cout << "; diameters whose rules' best reaches the family's bound: " << reaching;
  }
  std::cout << "\n";
}

class BestPropertyTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(BestPropertyTest, NeverBelowTheRulesNeverLowerForALargerLogAndEveryOptionSound) {
  CheckGeneratedTasks(GetParam(), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, BestPropertyTest,
    ::testing::Values(VariantCase{"band", BandVariant(), false, 1000},
                      VariantCase{"band_lafet", BandVariant(), true, 2000},
                      VariantCase{"radial", RadialVariant(), false, 3000},
                      VariantCase{"radial_centre", RadialVariant(), true, 4000}),
    [](const ::testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace millplan
