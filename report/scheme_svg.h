// The drawing of one option as a standalone SVG document, to scale: the
// log's large-end circle (`d_ext`), its small-end sapwood circle and the core
// where there is one, every board as a rectangle with its size written on it
// when it fits, a legend of the sizes and circles, a 100 mm scale bar and a
// title with the diameter, the option's rank (`vers`) and its value.
//
// Boards the geometric check found are outlined in red. Board rectangles, and
// only they, carry class "board" and the row's `nn` in "data-nn".
#pragma once

#include <string>

#include "report/drawing_parts.h"
#include "report/task_report.h"

namespace millplan::report {

std::string SchemeSvg(Method method, const DiameterJob& job, const OptionReport& option,
                      const SizePalette& palette);

}  // namespace millplan::report
