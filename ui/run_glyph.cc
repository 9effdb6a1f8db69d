#include "ui/run_glyph.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace millplan {

QIcon RunGlyph() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(0, 100, 0), 1));
  painter.setBrush(QColor(40, 170, 60));
  // A shaft and an arrow head, like the classic "go" glyph.
  const QPolygon arrow({{1, 6}, {8, 6}, {8, 2}, {14, 8}, {8, 14}, {8, 10}, {1, 10}});
  painter.drawPolygon(arrow);
  painter.end();
  return QIcon(picture);
}

}  // namespace millplan
