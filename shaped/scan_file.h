// A scan file: the shaped logs of a log scanner, CSV, one record a line,
// millimetres and degrees:
//
//   log,ID,LENGTH
//   ellipse,Z,MAJOR,MINOR,ANGLE,X,Y
//   outline,Z,X1,Y1,X2,Y2,...
//
// Each log's sections follow its `log` line, z from its butt, rising, the
// first at 0 and the last at its length; an `ellipse` gives the section's
// figures under bark (the angle of the major axis from x toward y, the centre
// in the scanner's frame), an `outline` its points under bark (at least 8,
// evenly around it), fitted as an ellipse by their moments. Centres are then
// taken off the axis through the end centres. Blank lines and lines starting
// with '#' are skipped; LF or CRLF.
//
// Refused with the file, the line and the field named, before any log is
// kept: an unknown record, a field that is no plain decimal or outside its
// bounds (a length of 0 to 100 m, diameters of 0 to 3 m, the minor no more
// than the major, an angle within a turn either way, a centre within 3 m),
// sections that do not rise, do not start at 0 or end at the length, fewer
// than two, more than 1000 a log, an outline with too few points, an id
// empty, over 60 bytes, not printable or given twice, quotes or semicolons,
// a file without logs or past ReadLimits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harvest/yard_log.h"
#include "shaped/log_shape.h"

namespace millplan::shaped {

// Thrown as harvest::LogFileError.
std::vector<ShapedLog> ReadScanFile(std::string_view bytes, const std::string& file,
                                    const harvest::ReadLimits& limits = {});

}  // namespace millplan::shaped
