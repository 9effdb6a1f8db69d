// The yard's files as named on the command line: each read whole and read as
// a production file when its text begins with "<" (past a byte-order mark and
// blanks), else as a per-log table. Errors name the file (LogFileError, or
// text::InputFileError for a file that is missing or cannot be read).
#pragma once

#include <string>
#include <vector>

#include "harvest/yard_log.h"

namespace millplan::harvest {

struct YardFiles {
  std::vector<YardLog> logs;  // file by file, in each file's order
  int stems = 0;              // of the production files
  int felled_without_logs = 0;
};

YardFiles ReadYardFiles(const std::vector<std::string>& paths, const ReadLimits& limits = {});

// Whether `bytes` look like XML: "<" first, past a byte-order mark and blanks.
bool LooksLikeXml(std::string_view bytes);

}  // namespace millplan::harvest
