#include "ui/launch_sequence.h"

#include <SQLiteCpp/Exception.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <optional>

#include "build_settings.h"
#include "launch/instance_guard.h"
#include "launch/launch_arguments.h"
#include "launch/task_loader.h"
#include "ui/desktop.h"
#include "ui/plan_form.h"

namespace millplan {
namespace {

constexpr char kDatabaseFile[] = "millstock.db";

// From the context onwards: the task's window, or the box that explains why not.
LaunchOutcome ShowTask(const ProgramVariant& variant, const LaunchArguments& arguments,
                       const std::string& db_path, LaunchPlatform& platform,
                       const WindowSetup& setup) {
  Desktop& desktop = platform.desktop();
  const auto show = [&](std::string text) {
    desktop.ShowBox({variant.program_name, std::move(text), BoxIcon::kError}, nullptr);
  };
  try {
    // Before the window exists a wait for the host's lock can only be told on
    // the error stream; the window's note takes over at Run.
    const std::chrono::milliseconds timeout = BusyTimeoutFromEnvironment();
    const auto waiting = [&variant, timeout] {
      std::cerr << variant.program_name << ": waiting for the database, another program holds "
                << "its lock (up to " << std::chrono::duration<double>(timeout).count() << " s)\n";
    };
    TaskContext context =
        LoadTaskContext(variant, arguments.monitor_index, arguments.nn_task, db_path,
                        LogicalProcessorCount(), timeout, SettingsCheck::kStored, waiting);
    if (!context.has_sizes()) {
      desktop.ShowBox({kAttentionCaption, kNoSizesText, BoxIcon::kError}, nullptr);
      return LaunchOutcome::kNoSizes;
    }
    PlanForm window(variant, context, desktop);
    if (setup) setup(window);
    platform.RunWindow(window);
    return LaunchOutcome::kWindowClosed;
  } catch (const SQLite::Exception& error) {  // DataError included
    show(kDatabaseErrorPrefix + std::string(error.what()));
    return LaunchOutcome::kDatabaseError;
  } catch (const std::exception& error) {
    show(kGeneralErrorPrefix + std::string(error.what()));
  } catch (...) {
    show(kGeneralErrorPrefix + std::string("unknown error"));
  }
  return LaunchOutcome::kGeneralError;
}

}  // namespace

LaunchSettings DefaultLaunchSettings() {
  return {build_settings::kGuardName, GuardFolder(), build_settings::kLaunchToken, kDatabaseFile};
}

LaunchOutcome RunLaunchSequence(const ProgramVariant& variant, const std::vector<std::string>& args,
                                const LaunchSettings& settings, LaunchPlatform& platform,
                                const WindowSetup& setup) {
  if (args.size() != 4) return LaunchOutcome::kRefused;
  // Held until the sequence returns; the system drops it if the process dies first.
  std::optional<InstanceGuard> guard;
  std::optional<std::string> guard_failure;
  try {
    guard = InstanceGuard::Acquire(settings.guard_name, settings.guard_folder);
    if (!guard) return LaunchOutcome::kRefused;  // another optimiser runs
  } catch (const GuardError& error) {
    guard_failure = error.what();  // told once the start is known to be the host's
  }
  if (!TokenMatches(args[3], settings.launch_token)) return LaunchOutcome::kRefused;
  const std::optional<int32_t> monitor_index = ParseInteger(args[1]);
  const std::optional<int32_t> nn_task = ParseInteger(args[2]);
  if (!monitor_index || !nn_task) return LaunchOutcome::kRefused;
  if (*nn_task == 0) return LaunchOutcome::kRefused;

  platform.StartApplication();
  if (guard_failure) {
    // Without the guard a second optimiser could run beside this one: refused, and said why.
    platform.desktop().ShowBox(
        {kAttentionCaption, kGuardErrorPrefix + *guard_failure, BoxIcon::kError}, nullptr);
    return LaunchOutcome::kGuardError;
  }
  return ShowTask(variant, {*monitor_index, *nn_task}, settings.db_path, platform, setup);
}

}  // namespace millplan
