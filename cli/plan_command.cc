// `millplan plan DB TASK --logs LOGS.csv --order ORDER.csv`: the production
// plan for the logs in the yard and an order, from the task's options in
// `moving`; with `--costing` what each order line costs, with `--what-if`
// the plan with a new order beside it. Exit code 0 when the order is filled,
// 3 when it cannot be (the plan then fills as much as it can; with
// `--what-if`, when the combined order cannot be), 2 when an input file is
// missing, unreadable or refused, 1 on other failures.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "cli/best_progress.h"
#include "cli/commands.h"
#include "cli/out_option.h"
#include "cli/saw_arguments.h"
#include "harvest/log_files.h"
#include "harvest/yard_log.h"
#include "launch/task_loader.h"
#include "plan/pattern_generation.h"
#include "plan/plan_costing.h"
#include "plan/plan_inputs.h"
#include "plan/plan_report.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"
#include "plan/plan_what_if.h"
#include "plan/plan_workbook.h"
#include "plan/task_options.h"
#include "plan/task_patterns.h"
#include "plan/yard_plan.h"
#include "report/output_file.h"
#include "report/task_report.h"
#include "report/task_schemes.h"
#include "report/text_format.h"
#include "text/input_file.h"
#include "yard/yard_run.h"

namespace millplan::cli {
namespace {

constexpr int kExitShort = 3;
constexpr int kExitRefused = 2;

struct PlanOptions {
  std::string db_path;
  int32_t nn_task = 0;
  std::string logs_path;
  std::string order_path;
  std::string objective = "value";
  std::string out_dir;
  double time_limit = 60.0;
  bool costing = false;
  std::string what_if_path;
  std::string best;    // band or radial: plan from that method's best-value options
  std::string method;  // band or radial: whose rows are in moving, for the saw time
  std::optional<double> shift_hours;
  double surplus_price = 1.0;
  std::optional<int32_t> shifts;
  SawArguments saw;
  bool workbook = true;                 // plan.xlsx beside plan.csv
  std::string currency;                 // --currency: named in the headers of value
  std::vector<std::string> yard_paths;  // --yard: the real yard's files in place of --logs
  bool generate = false;                // --generate: patterns made for the order
  int32_t generate_rounds = 30;         // --generate-rounds: the most rounds of it
  bool write_patterns = false;          // --write-patterns: the generated patterns' rows to --out
};

// A combination of options that cannot be planned; exit code 2.
struct PlanUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The saw the options are timed on, when the plan weighs saw time or is
// told the method: --method, or the method of --best.
std::optional<plan::SawTiming> TimingOf(const PlanOptions& options) {
  if (!options.best.empty() && !options.method.empty() && options.best != options.method) {
    throw PlanUsageError("--method " + options.method + " and --best " + options.best +
                         " name different methods");
  }
  if (options.shifts && !options.shift_hours) {
    throw PlanUsageError("--shifts needs --shift-hours, the length of a shift");
  }
  const std::string method = options.best.empty() ? options.method : options.best;
  if (method.empty()) {
    if (options.shift_hours || options.objective == "value-per-hour") {
      const std::string option =
          options.shift_hours ? "--shift-hours" : "--objective value-per-hour";
      throw PlanUsageError(option +
                           " needs the saw time: name the method of the rows in moving with "
                           "--method band|radial");
    }
    return std::nullopt;
  }
  return plan::SawTiming{method == "band" ? Method::kBand : Method::kRadial,
                         MachineSettingsOf(options.saw)};
}

// --logs or --yard, and what --yard plans with.
void CheckYardSource(const PlanOptions& options) {
  if (options.logs_path.empty() == options.yard_paths.empty()) {
    throw PlanUsageError("name the yard with --logs LOGS.csv or with --yard FILE..., one of them");
  }
  if (options.yard_paths.empty()) return;
  if (options.method.empty() && options.best.empty()) {
    throw PlanUsageError(
        "--yard needs --method band|radial: where the boards of the rows in "
        "moving lie on the real logs");
  }
}

// What the real logs lose against the same logs as the task describes them.
std::string WhatTheRealLogsLose(const plan::TaskOptions& task, const yard::YardRun& run,
                                const plan::PlanProblem& real, const plan::PlanSummary& summary,
                                const plan::SolverSettings& settings) {
  plan::PlanProblem ideal =
      plan::MakePlanProblem(task, plan::YardOfClasses(run.recovery), real.order, real.objective);
  ideal.saw_hours = real.saw_hours;
  ideal.shift_count = real.shift_count;
  ideal.setup_seconds = real.setup_seconds;
  const plan::PlanSummary on_ideal =
      plan::SummarisePlan(ideal, plan::SolvePlan(ideal, settings).logs);
  const double lost = on_ideal.worth(real.objective) - summary.worth(real.objective);
  std::ostringstream said;
  said << "On the yard's real logs: " << plan::WorthName(real.objective) << " "
       << report::Fixed(summary.worth(real.objective), 3) << ", " << summary.boards_short
       << " boards short; on the same logs as the task's ideal logs: "
       << report::Fixed(on_ideal.worth(real.objective), 3) << ", " << on_ideal.boards_short
       << " boards short. ";
  const double ideal_worth = on_ideal.worth(real.objective);
  const std::string share =
      ideal_worth > 0 ? " (" + report::Fixed(100 * std::abs(lost) / ideal_worth, 1) + " %)" : "";
  if (lost >= 0) {
    said << "The real logs lose " << report::Fixed(lost, 3) << share;
  } else {
    // Fewer boards can be worth more where the order holds a size to a
    // maximum: the ideal logs must leave options that overfill it unsawn.
    said << "The real logs give " << report::Fixed(-lost, 3) << share
         << " more: the boards they lose or cut to other sizes are of sizes the order holds to "
            "a maximum, which the plan on the ideal logs keeps to with less valuable options";
  }
  return said.str();
}

plan::Objective ObjectiveNamed(const std::string& name) {
  if (name == "logs") return plan::Objective::kLogs;
  if (name == "profit") return plan::Objective::kProfit;
  if (name == "value-per-hour") return plan::Objective::kValuePerHour;
  return plan::Objective::kValue;
}

// Costing solves the plan up to twice per order line, within what is left of
// the time limit: it says so first, then shows a bar on a terminal, else a line per
// order line, marking the costs a stopped solve leaves as estimates.
plan::CostingProgress ShowCostingProgress(size_t lines, double time_limit) {
  std::cerr << "Costing the order: " << lines << " lines, up to 2 solves each";
  if (time_limit > 0) std::cerr << ", within what is left of the " << time_limit << " s limit";
  std::cerr << "\n";
  const bool terminal = isatty(STDERR_FILENO) != 0;
  return [terminal](size_t done, size_t total, const plan::LineCost& line) {
    if (!terminal) {
      std::cerr << "costing: " << plan::CostingProgressText(done, total, line) << "\n";
      return;
    }
    constexpr size_t kWidth = 30;
    const size_t filled = total > 0 ? kWidth * done / total : kWidth;
    std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] "
              << plan::CostingProgressText(done, total, line) << "\033[K"
              << (done == total ? "\n" : "") << std::flush;
  };
}

// The whole file, or text::InputFileError (exit code 2, as everywhere).
std::istringstream OpenInput(const std::string& path) {
  return std::istringstream(text::ReadInputFile(path));
}

// Without the rows' method the plan cannot draw its options, and drawings
// already in the folder may be another run's: the page links none.
void NoteNoDrawings(const PlanOptions& options) {
  std::cerr << "millplan plan: no drawings of the options: the method of task " << options.nn_task
            << "'s rows in moving is not known (no record of the run that "
            << "wrote them); name it with --method band|radial to draw them\n";
}

// The method whose search makes patterns for --generate: the rows' (--method,
// --best, or the record of the run that wrote them).
Method GenerationMethod(const std::optional<plan::SawTiming>& timing,
                        const plan::TaskOptions& task) {
  if (timing) return timing->method;
  if (task.drawings) return task.drawings->method;
  throw PlanUsageError(
      "--generate needs the method whose search makes the patterns: name it "
      "with --method band|radial");
}

// The rounds of --generate before the plan: they may take half of what is left
// of the time limit, the integer plan and every later solve the rest. A round
// begun before that ends with its search.
plan::GenerationLimits GenerationLimitsOf(const PlanOptions& options,
                                          const plan::SolverSettings& settings) {
  plan::GenerationLimits limits;
  limits.most_rounds = options.generate_rounds;
  if (settings.deadline) {
    const auto now = plan::SolverSettings::Clock::now();
    limits.deadline = now + (std::max(*settings.deadline, now) - now) / 2;
  }
  return limits;
}

// The generated patterns' rows, in moving's columns, to patterns.csv in the
// output folder: moving keeps the rows of the runs it records.
std::filesystem::path WritePatternRows(const plan::GeneratedPatterns& generated, int32_t nn_task,
                                       const std::string& out_dir) {
  report::MakeOutputFolder(out_dir);
  const std::filesystem::path path = std::filesystem::path(out_dir) / "patterns.csv";
  std::ostringstream csv;
  csv << "nn_task,nn_mov,d_main,topx,leftx,turn,vers\n";
  for (const auto& [d_main, schemes] : generated.schemes) {
    for (const report::SchemeOption& scheme : schemes) {
      for (const report::PlacedBoard& board : scheme.boards) {
        csv << nn_task << "," << board.row.nn_mov << "," << board.row.d_main << ","
            << board.row.topx << "," << board.row.leftx << "," << (board.row.turn ? 1 : 0) << ","
            << board.row.vers << "\n";
      }
    }
  }
  report::WriteOutputFile(path, csv.str());
  return path;
}

int RunPlan(const PlanOptions& options) {
  const plan::Objective objective = ObjectiveNamed(options.objective);
  CheckYardSource(options);
  if (options.generate && !options.yard_paths.empty()) {
    throw PlanUsageError(
        "--generate plans on the task's logs (--logs): patterns made for the "
        "real yard's logs would need each class's logs searched");
  }
  if (options.write_patterns && (!options.generate || options.out_dir.empty())) {
    throw PlanUsageError(
        "--write-patterns writes the patterns --generate makes into the --out "
        "folder: give both");
  }
  const std::optional<plan::SawTiming> timing = TimingOf(options);
  // The files first: one that cannot be read is refused before any work.
  std::istringstream logs_in =
      options.logs_path.empty() ? std::istringstream() : OpenInput(options.logs_path);
  std::istringstream order_in = OpenInput(options.order_path);
  std::istringstream new_order_in =
      options.what_if_path.empty() ? std::istringstream() : OpenInput(options.what_if_path);
  std::optional<harvest::YardFiles> yard_files;
  if (!options.yard_paths.empty()) yard_files = harvest::ReadYardFiles(options.yard_paths);
  const plan::TaskOptions task =
      options.best.empty() ? plan::LoadTaskOptions(options.db_path, options.nn_task, timing)
                           : plan::BestTaskOptions(options.db_path, options.nn_task, timing->method,
                                                   LogicalProcessorCount(), timing->machine,
                                                   BestSearchProgress(std::cout, std::cerr,
                                                                      isatty(STDERR_FILENO) != 0));
  if (!options.best.empty()) {
    std::cout << "Planned from the best-value options of the " << options.best
              << " method (searched now with the stored settings), not the rows in moving\n";
  }
  if (task.source_note) std::cerr << "millplan plan: note: " << *task.source_note << "\n";
  if (task.classes_note) std::cout << "Diameter classes: " << *task.classes_note << ".\n";
  if (task.diameters.empty()) {
    std::cerr << "millplan plan: task " << options.nn_task
              << " has no options in moving; run the optimiser first\n";
    return kExitRefused;
  }
  std::optional<yard::YardRun> real_yard;
  if (!options.yard_paths.empty()) {
    // The yard is sawn with the options the plan drew (with --best those just searched), else with
    // the rows.
    real_yard = yard::SawYard(
        options.db_path, options.nn_task,
        task.drawings ? yard::SchemesOfReport(*task.drawings)
                      : report::LoadTaskSchemes(options.db_path, options.nn_task, timing->method),
        std::move(*yard_files), options.yard_paths);
    std::cout << "Planned on the real yard: " << real_yard->report.logs_read << " logs read, "
              << real_yard->classed.classed() << " classed, " << real_yard->classed.kept_apart()
              << " kept apart (millplan yard shows them); each option's boards as they come off "
                 "its class's logs\n";
    if (real_yard->recovery.classes.empty()) {
      throw PlanUsageError(
          "no log of the yard falls into a class with options to saw: nothing "
          "to plan (millplan yard shows where they went)");
    }
  }
  const plan::Yard yard = real_yard ? plan::YardOfClasses(real_yard->recovery)
                                    : plan::ReadYard(logs_in, options.logs_path, task.ForYard());
  std::vector<plan::OrderedSize> order = plan::ReadOrder(order_in, options.order_path, task.sizes);
  std::vector<plan::OrderedSize> new_order;
  if (!options.what_if_path.empty()) {
    new_order = plan::ReadOrder(new_order_in, options.what_if_path, task.sizes);
  }
  plan::PlanProblem problem =
      real_yard ? plan::RealYardProblem(task, real_yard->recovery, std::move(order), objective)
                : plan::MakePlanProblem(task, yard, std::move(order), objective);
  problem.surplus_price = options.surplus_price;
  std::optional<plan::Shifts> shifts;
  if (options.shift_hours) {
    shifts = plan::Shifts{*options.shift_hours, options.shifts.value_or(1)};
    problem.saw_hours = shifts->available();
    problem.shift_count = shifts->count;
    if (timing) problem.setup_seconds = timing->machine.For(timing->method).setup_seconds;
  }

  // --time-limit is for every solve of the command together: the plan, which
  // every later figure starts from, may take half of it when more solves
  // follow; each later solve an equal share of what is left with those still
  // to come.
  const plan::SolverSettings settings = plan::SolverSettings::WithinSeconds(options.time_limit);
  std::optional<plan::GeneratedPatterns> generated;
  std::unique_ptr<plan::TaskPatterns> patterns;
  if (options.generate) {
    patterns = std::make_unique<plan::TaskPatterns>(options.db_path, options.nn_task,
                                                    GenerationMethod(timing, task), timing,
                                                    LogicalProcessorCount(), !options.best.empty());
    generated = plan::GeneratePatterns(problem, patterns->AsSearch(),
                                       GenerationLimitsOf(options, settings));
    problem = generated->problem;
  }
  const int32_t to_fill_solves = shifts ? 1 : 0;
  const int32_t costing_solves =
      options.costing ? 2 * static_cast<int32_t>(problem.order.size()) + (shifts ? 1 : 0) : 0;
  const int32_t what_if_solves = options.what_if_path.empty() ? 0 : 1 + (shifts ? 2 : 0);
  const int32_t ideal_yard_solves = real_yard ? 1 : 0;  // the same logs as ideal ones
  const bool more_follow = to_fill_solves + ideal_yard_solves + costing_solves + what_if_solves > 0;
  const plan::PlanSolution solution = plan::SolvePlan(problem, settings.Then(more_follow ? 1 : 0));
  const plan::PlanSummary summary =
      real_yard ? plan::MergeKinds(plan::SummarisePlan(problem, solution.logs))
                : plan::SummarisePlan(problem, solution.logs);
  plan::PlanHeading heading{options.nn_task, objective, task.picture_prefix};
  heading.timed = timing.has_value();
  heading.shifts = shifts;
  if (shifts) heading.sequence = plan::SequenceRun(problem, solution.logs);
  heading.currency = options.currency;
  // Measured diameters into their classes, and the logs no option saws.
  for (const std::string& line : plan::YardClassingText(yard)) {
    std::cout << line << "\n";
    heading.notes.push_back(line);
  }
  // The terminal's tables keep their columns in place whatever the currency.
  const auto in_currency = [&options](const std::string& text) {
    return report::InCurrency(text, options.currency, true);
  };
  if (shifts && !summary.filled()) {
    heading.to_fill = plan::FewestHoursToFill(
        problem, settings.Then(ideal_yard_solves + costing_solves + what_if_solves));
  }
  if (generated) {
    heading.notes.push_back(
        plan::GenerationText(*generated, summary, objective, patterns->refused()));
  } else if (!summary.filled()) {
    if (const std::string missing = plan::SizesInNoOptionText(problem); !missing.empty()) {
      heading.notes.push_back(missing);
    }
  }
  std::cout << in_currency(plan::PlanText(heading, summary, solution));
  for (const std::string& note : heading.notes) std::cout << "\n" << in_currency(note) << "\n";
  if (real_yard) {
    heading.notes.push_back(WhatTheRealLogsLose(task, *real_yard, problem, summary,
                                                settings.Then(costing_solves + what_if_solves)));
    std::cout << "\n" << in_currency(heading.notes.back()) << "\n";
  }

  plan::PlanQuestions questions;
  std::optional<plan::OrderCosting> costing;
  if (options.costing) {
    costing = plan::CostOrder(problem, solution, settings.Then(what_if_solves),
                              ShowCostingProgress(problem.order.size(), options.time_limit));
    questions.costing = &*costing;
    std::cout << "\n" << in_currency(plan::CostingText(objective, *costing));
  }
  std::optional<plan::WhatIf> what_if;
  if (!options.what_if_path.empty()) {
    what_if = plan::WeighNewOrder(problem, solution, new_order, settings);
    if (real_yard) what_if = plan::MergeKinds(std::move(*what_if), problem, solution.logs);
    questions.what_if = &*what_if;
    questions.new_order = options.what_if_path;
    std::cout << "\n"
              << in_currency(plan::WhatIfText(objective, summary, *what_if, options.what_if_path,
                                              shifts ? shifts->hours : 0.0));
  }
  if (!options.out_dir.empty()) {
    const std::filesystem::path page =
        plan::WritePlanFiles(heading, summary, solution, options.out_dir, questions);
    if (options.workbook) plan::WritePlanWorkbook(heading, summary, options.out_dir, questions);
    std::cout << "Plan: " << std::filesystem::absolute(page).lexically_normal().string() << "\n";
    if (task.drawings) {
      plan::WriteSawnDrawings(*task.drawings, task.picture_prefix, summary, options.out_dir);
    } else {
      NoteNoDrawings(options);
    }
    if (generated && !task.picture_prefix.empty()) {
      plan::WriteSawnDrawings(
          report::MakeTaskReport(patterns->SchemesOf(generated->schemes), patterns->Rules(),
                                 timing ? timing->machine : sawtime::DefaultMachineSettings()),
          task.picture_prefix, summary, options.out_dir);
    }
    if (generated && options.write_patterns) {
      std::cout << "Generated patterns' rows: "
                << WritePatternRows(*generated, options.nn_task, options.out_dir).string() << "\n";
    }
  }
  const bool filled = what_if ? what_if->summary.filled() : summary.filled();
  return filled ? 0 : kExitShort;
}

}  // namespace

void AddPlanCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<PlanOptions>();
  CLI::App* plan = app.add_subcommand(
      "plan",
      "Plan how many logs of each diameter to saw with which option to fill an order, "
      "from the options in moving (a mixed-integer program solved by CBC)");
  plan->add_option("DB", options->db_path, "Database file")->required()->check(CLI::ExistingFile);
  plan->add_option("TASK", options->nn_task, "Task number")->required();
  plan->add_option("--logs", options->logs_path,
                   "Logs in the yard: CSV lines d_main,count[,cost] (cost: the price of a log)")
      ->check(CLI::ExistingFile);
  plan->add_option("--yard", options->yard_paths,
                   "The real yard in place of --logs: harvesters' production files or log "
                   "tables, as millplan yard reads them; each option's boards as they come off "
                   "its class's real logs (needs --method or --best)")
      ->check(CLI::ExistingFile);
  plan->add_option("--order", options->order_path, "The order: CSV lines h,w,l,min[,max] in boards")
      ->required()
      ->check(CLI::ExistingFile);
  plan->add_option("--objective", options->objective,
                   "value: the most value; logs: the fewest logs that fill the order, then the "
                   "most value; profit: the most value less the price of the logs sawn; "
                   "value-per-hour: the most value per saw-hour, then the most value at that "
                   "rate (needs --method)")
      ->capture_default_str()
      ->check(CLI::IsMember({"value", "logs", "profit", "value-per-hour"}));
  plan->add_option("--method", options->method,
                   "The method whose rows are in moving (band or radial): the options are timed "
                   "on its saw and drawn as its; refused when the record of the run that wrote "
                   "the rows names the other")
      ->check(CLI::IsMember({"band", "radial"}));
  plan->add_option("--shift-hours", options->shift_hours,
                   "Hours of saw time in a shift (0-24): the plan keeps its saw time within "
                   "the shifts and shows its totals per shift (needs --method)")
      ->check(CLI::Validator(
          [](std::string& text) {
            double hours = -1;
            return CLI::detail::lexical_cast(text, hours) && hours > 0 && hours <= 24
                       ? std::string()
                       : "must be above 0 and at most 24 hours, not " + text;
          },
          "HOURS"));
  plan->add_option("--surplus-price", options->surplus_price,
                   "What boards beyond an order line's min sell for to stock, as a factor of "
                   "their list price (0-1), for the lines whose order gives no surplus_price; "
                   "1: at list price")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1.0));
  plan->add_option("--shifts", options->shifts, "Shifts of --shift-hours each (default 1)")
      ->check(CLI::Range(1, 10000));
  AddSawArguments(*plan, options->saw);
  plan->add_flag("--costing", options->costing,
                 "Also cost each order line: the value the plan gives up for its minimum, and "
                 "what one board more would cost (two more solves per line)");
  plan->add_option("--what-if", options->what_if_path,
                   "A new order (CSV as --order): the plan with it taken too, beside the plan")
      ->check(CLI::ExistingFile);
  AddOutOption(*plan, options->out_dir,
               "Folder for plan.csv, plan.html, plan.xlsx and the drawings of the options "
               "sawn, which the plan draws itself (the rows' method: --method, or the record "
               "of the run that wrote them)");
  AddWorkbookFlag(*plan, options->workbook);
  AddCurrencyOption(*plan, options->currency);
  plan->add_option("--time-limit", options->time_limit,
                   "Seconds all the solves of the command take in all (--generate's rounds up to "
                   "half of it first): the plan up to half of "
                   "the time when more solves follow (--costing, --what-if, --shift-hours), each "
                   "later solve an equal share of what is left; 0: no limit. A solve it stops "
                   "gives the best plan found, shown with its gap, and costs as estimates with "
                   "the most they may be off")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](std::string& text) {
            // CLI11's own range check would print the largest double as its bound.
            double seconds = -1;
            return CLI::detail::lexical_cast(text, seconds) && seconds >= 0
                       ? std::string()
                       : "must be 0 or more seconds, not " + text;
          },
          "SECONDS >= 0"));
  plan->add_option("--best", options->best,
                   "Plan from the best-value options of METHOD (band or radial), searched now "
                   "with the stored settings, in place of the rows in moving")
      ->check(CLI::IsMember({"band", "radial"}));
  plan->add_flag("--generate", options->generate,
                 "Make sawing patterns for the order (column generation): the relaxation's "
                 "dual prices priced into each diameter's search, until no pattern pays; "
                 "then the plan over all, beside the relaxation's bound");
  plan->add_option("--generate-rounds", options->generate_rounds, "The most rounds of --generate")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000));
  plan->add_flag("--write-patterns", options->write_patterns,
                 "With --generate and --out: the generated patterns' rows, in moving's columns, "
                 "to patterns.csv in the output folder (moving is not changed)");
  plan->callback([options, &exit_code] {
    try {
      exit_code = RunPlan(*options);
    } catch (const PlanUsageError& e) {
      std::cerr << "millplan plan: " << e.what() << "\n";
      exit_code = kExitRefused;
    } catch (const sawtime::SettingError& e) {
      std::cerr << "millplan plan: " << e.what() << "\n";
      exit_code = kExitRefused;
    } catch (const plan::InputError& e) {
      std::cerr << "millplan plan: " << e.what() << "\n";
      exit_code = kExitRefused;
    } catch (const report::ReportError& e) {
      std::cerr << "millplan plan: " << e.what() << "\n";
      exit_code = kExitRefused;
    } catch (const harvest::LogFileError& e) {
      std::cerr << "millplan plan: " << e.what() << "\n";
      exit_code = kExitRefused;
    }  // everything else: the one handler of main()
  });
}

}  // namespace millplan::cli
