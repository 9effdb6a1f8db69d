// Writes a task's report into a folder: one drawing per diameter and option
// and the index.html that shows them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "report/task_report.h"

namespace millplan::report {

struct RenderedFiles {
  std::filesystem::path index;
  std::vector<std::filesystem::path> pictures;  // by diameter, then `vers`
  std::vector<std::filesystem::path> views_3d;  // the 3-D view beside each picture
  std::filesystem::path workbook;               // options.xlsx; empty when not asked for
  std::optional<std::string> source_note;       // TaskSchemes::source_note of the rows drawn
};

struct OptionDrawings {
  std::filesystem::path picture;  // the end view, out_dir / option.picture
  std::filesystem::path view_3d;  // beside it, View3dFileName(option.picture)
};

// Writes both drawings of one option into out_dir, replacing earlier ones of
// the same names. Failures to write are thrown as OutputError
// (report/output_file.h).
OptionDrawings WriteOptionDrawings(Method method, const DiameterJob& job,
                                   const OptionReport& option, const SizePalette& palette,
                                   const std::filesystem::path& out_dir);

// Creates out_dir when missing and writes the drawings of every option and the index, replacing
// earlier ones of the same names. Failures to write are thrown as OutputError
// (report/output_file.h).
RenderedFiles WriteReport(const TaskReport& report, const std::filesystem::path& out_dir);

// Loads the task's schemes from the database file and writes their report,
// each option timed on `machine`, with its workbook (report_workbook.h) when
// with_workbook, the headers of value naming `currency` when one is given.
RenderedFiles RenderTask(
    const std::string& db_path, int32_t nn_task, Method method,
    const std::filesystem::path& out_dir, bool with_workbook = false,
    const sawtime::MachineSettings& machine = sawtime::DefaultMachineSettings(),
    const std::string& currency = "");

}  // namespace millplan::report
