// The maker's emblem in the window's top right corner: a white "Z"-like
// stroke in a white ring on an olive square, drawn with the pens, brush and
// lines below on a 124 x 124 surface, inside the square (3, 3)-(123, 123).
#pragma once

class QPainter;
class QIcon;

namespace millplan {

inline constexpr int kEmblemSize = 124;

void PaintEmblem(QPainter& painter);

// The emblem as the window's icon.
QIcon EmblemIcon();

}  // namespace millplan
