#include "ui/monitor_placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace millplan {

std::optional<QPoint> CentreOnMonitor(const QList<QRect>& monitors, int32_t index, QSize window) {
  if (monitors.size() < 2) return std::nullopt;
  if (index < 0 || index >= monitors.size()) return std::nullopt;
  const QRect& monitor = monitors[index];
  return QPoint(monitor.left() + monitor.width() / 2 - window.width() / 2,
                monitor.top() + monitor.height() / 2 - window.height() / 2);
}

QList<QRect> MonitorRects() {
  QList<QRect> rects;
  for (const QScreen* screen : QGuiApplication::screens()) rects.append(screen->geometry());
  return rects;
}

}  // namespace millplan
