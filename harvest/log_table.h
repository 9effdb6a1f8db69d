// A per-log table as log scanners export it: CSV, one log a line,
// `id,length,top_ub,butt_ub[,profile]` in millimetres, under bark. The profile
// is one field of `z:d` pairs separated by blanks ("0:312 1000:301 ..."), z
// from the log's butt. A first line of column names (any order and case;
// `species` and `product` may be added) is the header; without one the fields
// come in the order above. CSV as spreadsheets save it (text/csv.h): a
// byte-order mark, quoted fields, LF, CRLF or CR line ends, blank lines
// skipped, and semicolons between fields with decimal commas when the first
// line holds a semicolon.
//
// Refused with the file, the line and the column named: a field that is no
// plain decimal or lies outside its bounds (a length of 0 to 100 m, a diameter
// of 0 to 3 m), an id given twice or empty, profile positions that do not rise
// or leave the log, a quote never closed, a semicolon in a comma-separated
// file, a column unknown or twice, a file without logs or past ReadLimits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harvest/yard_log.h"

namespace millplan::harvest {

std::vector<YardLog> ReadLogTable(std::string_view bytes, const std::string& file,
                                  const ReadLimits& limits = {});

}  // namespace millplan::harvest
