#include "ui/program_entry.h"

#include <QApplication>

#include <memory>

#include "ui/plan_form.h"
#include "ui/qt_desktop.h"

namespace millplan {
namespace {

class QtLaunchPlatform : public LaunchPlatform {
 public:
  QtLaunchPlatform(int& argc, char** argv) : argc_(argc), argv_(argv) {}

  void StartApplication() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
  Desktop& desktop() override { return desktop_; }
  void RunWindow(PlanForm& window) override {
    window.show();
    QApplication::exec();
  }

 private:
  int& argc_;  // QApplication keeps a reference to the count
  char** argv_;
  QtDesktop desktop_;
  std::unique_ptr<QApplication> application_;
};

}  // namespace

int RunProgram(const ProgramVariant& variant, int argc, char** argv, const WindowSetup& setup) {
  try {
    const std::vector<std::string> args(argv, argv + argc);
    QtLaunchPlatform platform(argc, argv);
    RunLaunchSequence(variant, args, DefaultLaunchSettings(), platform, setup);
  } catch (...) {
    // Nothing is expected to reach here; the program ends quietly rather than abort.
  }
  return 0;
}

}  // namespace millplan
