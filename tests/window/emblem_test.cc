/*
 * Paints the emblem into an image in memory and compares single pixels with exact colours.
 */
#include "ui/emblem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace millplan {
namespace {

TEST(EmblemTest, DrawsTheSquareRingStrokeAndGreyLines) {
  QImage image(kEmblemSize, kEmblemSize, QImage::Format_ARGB32);
  // A new QImage has undefined contents; clearing it lets the points outside the square be
  // compared with transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PaintEmblem(painter);
  // Painting must be finished before the pixels are read.
  painter.end();

  const QColor olive(75, 83, 32), white(Qt::white), grey(180, 180, 180);
  // Neighbouring points pin the edges: (3, 3) is olive and (2, 2) still clear, while x = 123 is
  // already outside.
  static const struct {
    const char* name;
    QPoint at;
    QColor colour;
  } cases[] = {
      {"square's first pixel", {3, 3}, olive},
      {"outside the square", {2, 2}, QColor(Qt::transparent)},
      {"square's right edge is exclusive", {123, 60}, QColor(Qt::transparent)},
      {"inside the ring", {30, 60}, olive},
      {"ring at the left", {9, 63}, white},
      {"grey line stops short of its end", {7, 63}, white},
      {"stroke's middle point", {61, 60}, white},
      {"stroke along the top", {75, 23}, white},
      {"stroke along the bottom", {52, 103}, white},
      {"grey line left of the ring", {7, 50}, grey},
      {"grey line on the ring's top", {50, 9}, grey},
      {"dark touch under the stroke", {106, 106}, olive},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(image.pixelColor(c.at), c.colour) << c.name;
  }
}

}  // namespace
}  // namespace millplan
