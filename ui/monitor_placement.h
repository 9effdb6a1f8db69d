// Where the settings window goes when the host names a monitor.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>

namespace millplan {

// The top left corner that centres a window of the given outer size on
// monitor `index`, halves truncated toward zero. Nothing when there are fewer
// than two monitors (the window keeps its place) or when the index names no
// monitor (the window keeps its place as well, rather than failing).
std::optional<QPoint> CentreOnMonitor(const QList<QRect>& monitors, int32_t index, QSize window);

// The geometry of every screen, in the system's order.
QList<QRect> MonitorRects();

}  // namespace millplan
