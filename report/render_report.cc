#include "report/render_report.h"

#include <fstream>
#include <stdexcept>

#include "report/report_index.h"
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

RenderedFiles WriteReport(const TaskReport& report, const std::filesystem::path& out_dir) {
  std::filesystem::create_directories(out_dir);
  RenderedFiles files;
  for (const DiameterReport& diameter : report.diameters) {
    for (const OptionReport& option : diameter.options) {
      files.pictures.push_back(out_dir / option.picture);
      WriteFile(files.pictures.back(),
                SchemeSvg(report.method, diameter.job, option, report.palette));
    }
  }
  files.index = out_dir / "index.html";
  WriteFile(files.index, IndexHtml(report));
  return files;
}

RenderedFiles RenderTask(const std::string& db_path, int32_t nn_task, Method method,
                         const std::filesystem::path& out_dir) {
  return WriteReport(MakeTaskReport(LoadTaskSchemes(db_path, nn_task, method)), out_dir);
}

}  // namespace millplan::report
