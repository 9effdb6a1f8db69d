// The small picture on the Run button: a green arrow pointing right.
#pragma once

class QIcon;

namespace millplan {

QIcon RunGlyph();

}  // namespace millplan
