/*
 * Sets the flag to true before binding it, so leaving both spellings out means on.
 */
#include "cli/commands.h"

namespace millplan::cli {

void AddWorkbookFlag(CLI::App& command, bool& workbook) {
  workbook = true;
  command.add_flag("--xlsx,!--no-xlsx", workbook,
                   "Write the tables also as an .xlsx workbook (default); --no-xlsx: only CSV "
                   "and HTML");
}

}  // namespace millplan::cli
