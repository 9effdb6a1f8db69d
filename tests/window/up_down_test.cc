#include "ui/up_down.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace millplan {
namespace {

TEST(UpDownTest, ClicksStepWithinTheRangeAndAlwaysReport) {
  UpDown spin(100, 700, 10, 690, nullptr);
  QSignalSpy clicks(&spin, &UpDown::Clicked);
  spin.ClickUp();
  EXPECT_EQ(spin.position(), 700);
  spin.ClickUp();
  EXPECT_EQ(spin.position(), 700);
  spin.ClickDown();
  EXPECT_EQ(spin.position(), 690);
  EXPECT_EQ(clicks.count(), 3);
}

TEST(UpDownTest, PositionFromCodeStaysInRangeAndReportsNothing) {
  UpDown spin(1, 25, 1, 10, nullptr);
  QSignalSpy clicks(&spin, &UpDown::Clicked);
  spin.SetPosition(99);
  EXPECT_EQ(spin.position(), 25);
  spin.SetPosition(-3);
  EXPECT_EQ(spin.position(), 1);
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(UpDown(0, 15, 1, 40, nullptr).position(), 15);
}

}  // namespace
}  // namespace millplan
