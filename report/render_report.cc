#include "report/render_report.h"

#include "report/log_view_3d.h"
#include "report/output_file.h"
#include "report/report_index.h"
#include "report/report_workbook.h"
#include "report/scheme_svg.h"

namespace millplan::report {

OptionDrawings WriteOptionDrawings(Method method, const DiameterJob& job,
                                   const OptionReport& option, const SizePalette& palette,
                                   const std::filesystem::path& out_dir) {
  const OptionDrawings drawings{out_dir / option.picture, out_dir / View3dFileName(option.picture)};
  WriteOutputFile(drawings.picture, SchemeSvg(method, job, option, palette));
  WriteOutputFile(drawings.view_3d, LogView3dSvg(method, job, option, palette));
  return drawings;
}

RenderedFiles WriteReport(const TaskReport& report, const std::filesystem::path& out_dir) {
  MakeOutputFolder(out_dir);
  RenderedFiles files;
  for (const DiameterReport& diameter : report.diameters) {
    for (const OptionReport& option : diameter.options) {
      const OptionDrawings drawings =
          WriteOptionDrawings(report.method, diameter.job, option, report.palette, out_dir);
      files.pictures.push_back(drawings.picture);
      files.views_3d.push_back(drawings.view_3d);
    }
  }
  files.index = out_dir / "index.html";
  WriteOutputFile(files.index, IndexHtml(report));
  return files;
}

RenderedFiles RenderTask(const std::string& db_path, int32_t nn_task, Method method,
                         const std::filesystem::path& out_dir, bool with_workbook,
                         const sawtime::MachineSettings& machine, const std::string& currency) {
  const TaskSchemes schemes = LoadTaskSchemes(db_path, nn_task, method);
  TaskReport report = MakeTaskReport(schemes, RulesOfRows(db_path, schemes), machine);
  report.currency = currency;
  RenderedFiles files = WriteReport(report, out_dir);
  files.source_note = schemes.source_note;
  if (with_workbook) files.workbook = WriteReportWorkbook(report, out_dir);
  return files;
}

}  // namespace millplan::report
