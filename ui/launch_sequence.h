// The launch sequence both programs run at process entry: check the start,
// take the single-instance guard, build the task context and show the window
// until it closes. A start that does not match ends silently; a task without
// sizes and every error after the start was accepted are shown in a box.
// Nothing leaves the sequence as an exception.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "launch/program_variant.h"

namespace millplan {

class Desktop;
class PlanForm;

// Texts of the boxes the launch may show.
inline constexpr char kNoSizesText[] = "Нет размеров для задачи.\nОптимизация будет завершена.";
inline constexpr char kDatabaseErrorPrefix[] = "Ошибка базы данных: ";
inline constexpr char kGeneralErrorPrefix[] = "Общая ошибка: ";
inline constexpr char kGuardErrorPrefix[] =
    "Защиту от второго запуска оптимизатора создать нельзя: ";

// How a launch ended; the process's exit code is 0 whatever it says.
enum class LaunchOutcome {
  kRefused,        // arguments, guard, token or task number: ended without a word
  kNoSizes,        // the "no sizes" box was shown
  kDatabaseError,  // a database error was shown
  kGeneralError,   // any other error was shown
  kGuardError,     // the single-instance guard could not be made; the box says why
  kWindowClosed,   // the window ran and was closed
};

// What a launch compares with and opens. The defaults are the build settings
// and millstock.db in the working directory.
struct LaunchSettings {
  std::string guard_name;
  std::string guard_folder;
  std::string launch_token;
  std::string db_path;
};
LaunchSettings DefaultLaunchSettings();

// The parts of the sequence that need the windowing system.
class LaunchPlatform {
 public:
  virtual ~LaunchPlatform() = default;
  // Creates the application object; called once, after the start was accepted.
  virtual void StartApplication() = 0;
  // Boxes and the browser; used only after StartApplication.
  virtual Desktop& desktop() = 0;
  // Shows the window and runs the event loop until the window closes.
  virtual void RunWindow(PlanForm& window) = 0;
};

// Called with the new window before it is shown: where a program attaches its Run command.
using WindowSetup = std::function<void(PlanForm& window)>;

// The sequence for the command line `args` (the program name first, then
// monitor index, task number and launch token).
LaunchOutcome RunLaunchSequence(const ProgramVariant& variant, const std::vector<std::string>& args,
                                const LaunchSettings& settings, LaunchPlatform& platform,
                                const WindowSetup& setup = {});

}  // namespace millplan
