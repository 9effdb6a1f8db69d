#include "report/render_report.h"

#include <fstream>
#include <stdexcept>

#include "report/log_view_3d.h"
#include "report/report_index.h"
#include "report/report_workbook.h"
#include "report/scheme_svg.h"

namespace millplan::report {
namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

OptionDrawings WriteOptionDrawings(Method method, const DiameterJob& job,
                                   const OptionReport& option, const SizePalette& palette,
                                   const std::filesystem::path& out_dir) {
  const OptionDrawings drawings{out_dir / option.picture, out_dir / View3dFileName(option.picture)};
  WriteFile(drawings.picture, SchemeSvg(method, job, option, palette));
  WriteFile(drawings.view_3d, LogView3dSvg(method, job, option, palette));
  return drawings;
}

RenderedFiles WriteReport(const TaskReport& report, const std::filesystem::path& out_dir) {
  std::filesystem::create_directories(out_dir);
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
  WriteFile(files.index, IndexHtml(report));
  return files;
}

RenderedFiles RenderTask(const std::string& db_path, int32_t nn_task, Method method,
                         const std::filesystem::path& out_dir, bool with_workbook,
                         const sawtime::MachineSettings& machine, const std::string& currency) {
  TaskReport report = MakeTaskReport(LoadTaskSchemes(db_path, nn_task, method),
                                     ReadCheckRules(db_path, nn_task, method), machine);
  report.currency = currency;
  RenderedFiles files = WriteReport(report, out_dir);
  if (with_workbook) files.workbook = WriteReportWorkbook(report, out_dir);
  return files;
}

}  // namespace millplan::report
