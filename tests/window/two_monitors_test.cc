// The window on a desktop with two monitors: its own binary, because the
// screens are fixed when the application starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <memory>

#include "launch/task_loader.h"
#include "tests/support/temp_database.h"
#include "tests/window/recording_desktop.h"
#include "ui/plan_form.h"

namespace millplan {
namespace {

TEST(TwoMonitorsTest, ActivationCentresOnTheNamedMonitorAndSkipsAnUnknownOne) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  static const struct {
    const ProgramVariant* variant;
    int32_t index;
    QPoint expected;
  } cases[] = {
      {&BandVariant(), 1, QPoint(1920 + 1280 / 2 - 406 / 2, 1024 / 2 - 301 / 2)},
      {&RadialVariant(), 0, QPoint(1920 / 2 - 402 / 2, 1080 / 2 - 310 / 2)},
      {&BandVariant(), 2, QPoint(37, 41)},  // no such monitor: stays
      {&RadialVariant(), -1, QPoint(37, 41)},
  };
  for (const auto& c : cases) {
    testing::TempDatabase database;
    const int nn = database.ImportTask(testing::SmallTaskJson(3));
    TaskContext context = LoadTaskContext(*c.variant, c.index, nn, database.path(), 2);
    testing::RecordingDesktop desktop;
    PlanForm window(*c.variant, context, desktop);
    window.move(37, 41);
    window.FormActivate();
    EXPECT_EQ(window.pos(), c.expected) << c.index;
    // The activation goes on after the placement, whatever the index.
    EXPECT_EQ(context.d_start, 200) << c.index;
  }
}

}  // namespace
}  // namespace millplan

int main(int argc, char** argv) {
  QTemporaryFile screens;
  if (!screens.open()) return 1;
  screens.write(R"({"screens": [
      {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080},
      {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024}]})");
  screens.flush();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
