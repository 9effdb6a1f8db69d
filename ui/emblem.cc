#include "ui/emblem.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace millplan {
namespace {

const QColor kOlive(75, 83, 32);

// Pens keep round ends and joins, as wide pens on the classic desktop do.
QPen Pen(const QColor& colour, int width) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A one-pixel line leaves out its end point, as the classic line drawing does.
// Every such line of the emblem runs along an axis.
void Hairline(QPainter& painter, QPoint from, QPoint to) {
  const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                    (to.y() > from.y()) - (to.y() < from.y()));
  painter.drawLine(from, to - step);
}

}  // namespace

void PaintEmblem(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);

  // 1: the square; its right and bottom edges are exclusive.
  painter.fillRect(QRect(QPoint(3, 3), QPoint(122, 122)), kOlive);

  // 2: the ring, filled with the square's brush.
  painter.setBrush(kOlive);
  painter.setPen(Pen(Qt::white, 4));
  painter.drawEllipse(QRect(QPoint(8, 8), QPoint(117, 117)));

  // 3: the stroke, its points derived from the square's edges with integer
  // halves and thirds truncated.
  const int l = 3, t = 3, r = 123, b = 123;
  const QPoint p1(l + 19, t + 23), p2(l + 44, t + 21), p3(r - 19, t + 19), p4(r / 2, b / 2 - 1),
      p5(l + 19, b - 19);
  const QPoint tail[] = {p5, QPoint(r / 3, b - 20),
                         QPoint(static_cast<int>(r / 1.5 - 5 - 14), b - 20),
                         QPoint(r - 19, b - 23)};
  painter.setPen(Pen(Qt::white, 12));
  painter.drawLine(p1, p2);
  painter.drawLine(p2, p3);
  painter.drawLine(p3, p4);
  painter.drawLine(p4, p5);
  painter.drawPolyline(tail, 4);

  // 4-8: light and dark touches along the stroke and the ring.
  painter.setPen(Pen(QColor(220, 220, 220), 2));
  painter.drawLine(22, 30, 29, 30);
  painter.setPen(Pen(QColor(200, 200, 200), 2));
  painter.drawLine(30, 28, 44, 28);
  painter.setPen(Pen(kOlive, 2));
  painter.drawLine(99, 106, 113, 106);
  painter.setPen(Pen(QColor(200, 200, 200), 2));
  painter.drawLine(52, 97, 79, 97);
  painter.setPen(Pen(QColor(180, 180, 180), 2));
  painter.drawLine(8, 8, 8, 23);

  // 9: one-pixel lines in the same grey.
  painter.setPen(Pen(QColor(180, 180, 180), 1));
  static const struct {
    QPoint from, to;
  } hairlines[] = {{{7, 43}, {7, 63}},     {{39, 108}, {61, 108}}, {{59, 118}, {81, 118}},
                   {{118, 33}, {118, 63}}, {{117, 43}, {117, 73}}, {{23, 9}, {61, 9}},
                   {{43, 8}, {78, 8}}};
  for (const auto& line : hairlines) Hairline(painter, line.from, line.to);

  painter.restore();
}

QIcon EmblemIcon() {
  QPixmap picture(kEmblemSize, kEmblemSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  PaintEmblem(painter);
  painter.end();
  return QIcon(picture.copy(3, 3, 120, 120));
}

}  // namespace millplan
