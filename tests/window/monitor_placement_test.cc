#include "ui/monitor_placement.h"

#include <gtest/gtest.h>

namespace millplan {
namespace {

TEST(MonitorPlacementTest, CentresOnTheNamedMonitorOnlyWhenThereAreTwoOrMore) {
  const QRect primary(0, 0, 1920, 1080);
  const QRect right(1920, 0, 1280, 1024);
  const QRect left_of_primary(-1281, -7, 1281, 1025);
  static const struct {
    const char* name;
    QList<QRect> monitors;
    int32_t index;
    QSize window;
    std::optional<QPoint> expected;
  } cases[] = {
      {"one monitor, index 0", {primary}, 0, {406, 301}, std::nullopt},
      {"one monitor, index 1", {primary}, 1, {406, 301}, std::nullopt},
      {"second of two", {primary, right}, 1, {406, 301}, QPoint(1920 + 640 - 203, 512 - 150)},
      {"first of two", {primary, right}, 0, {402, 310}, QPoint(960 - 201, 540 - 155)},
      {"odd sizes truncate their halves",
       {primary, left_of_primary},
       1,
       {401, 311},
       QPoint(-1281 + 640 - 200, -7 + 512 - 155)},
      {"index past the list", {primary, right}, 2, {406, 301}, std::nullopt},
      {"negative index", {primary, right}, -1, {406, 301}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CentreOnMonitor(c.monitors, c.index, c.window), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace millplan
